/*
 * Registers factories for the Qt services and routes large messages to an installed callback, else
 * to the base class.
 */
#include "platform/ui/widget_services.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/sound.h"

namespace kovra::ui {

namespace {
LargeMessageWindow& largeMessageWindow()
{
    static LargeMessageWindow window;
    return window;
}
} // namespace

void installWidgetServices()
{
    setDefaultDialogService([] { return std::make_unique<QtDialogs>(); });
    // Only the factory is stored; sound() builds the SystemSound when it finds no service in use.
    setDefaultSoundService([] { return std::make_unique<SystemSound>(); });
}

void setLargeMessageWindow(LargeMessageWindow window) { largeMessageWindow() = std::move(window); }

void QtDialogs::largeMessage(const LargeMessage& m)
{
    if (const auto& window = largeMessageWindow())
        window(m);
    else
        DialogService::largeMessage(m);
}

} // namespace kovra::ui
