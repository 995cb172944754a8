/*
 * Connects the operator services to Qt's widgets and passes each large message's text, size and
 * sound flag to ExibeMensagemPadrao.
 */
#include "forms/form_services.h"

#include "forms/U_MensagemPadrao.h"
#include "platform/ui/widget_services.h"

namespace kovra::forms {

void installFormServices()
{
    ui::installWidgetServices();
    ui::setLargeMessageWindow([](const ui::LargeMessage& m) { ExibeMensagemPadrao(m.text, m.fontSize, m.errorSound); });
}

} // namespace kovra::forms
