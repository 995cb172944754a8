#pragma once
// The forms' side of the operator services, installed at start by the host, the library and the
// window tests: the Qt message boxes and the system's sound (ui::installWidgetServices), and the
// large message window (TF_MensagemPadrao) as the dialogs' large message.
namespace kovra::forms {

void installFormServices();

} // namespace kovra::forms
