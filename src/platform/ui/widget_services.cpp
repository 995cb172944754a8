#include "platform/ui/widget_services.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/sound.h"

namespace kovra::ui {

void installWidgetServices()
{
    setDefaultDialogService([] { return std::make_unique<QtDialogs>(); });
    setDefaultSoundService([] { return std::make_unique<SystemSound>(); });
}

} // namespace kovra::ui
