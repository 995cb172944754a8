#pragma once
// The operator services' Qt implementations: the message boxes and the system's sound made the
// defaults of the dialog and sound services. The host and the library call it at start, the
// widget tests with their application object; engines that link no widget never do.
#include "platform/ui/dialogs.h"

#include <functional>

namespace kovra::ui {

void installWidgetServices();

// The window in which the Qt dialogs show a large message (the forms' own, which they install at
// start); null: a message box.
using LargeMessageWindow = std::function<void(const LargeMessage&)>;
void setLargeMessageWindow(LargeMessageWindow window);

} // namespace kovra::ui
