#pragma once
// The operator services' Qt implementations: the message boxes and the system's sound made the
// defaults of the dialog and sound services. The host and the library call it at start, the
// widget tests with their application object; engines that link no widget never do.
namespace kovra::ui {

void installWidgetServices();

} // namespace kovra::ui
