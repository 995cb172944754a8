#pragma once
// The scanned-box message: a refused box read shown in large red text together with what the box's
// barcode says (EAN, product, net weight, production date) and four quantities of the caller.
// PreparaMensagemExpedicao stores the barcode and the quantities for the next message only;
// ExibeMensagemExpedicao shows it in the window the reception's windows install at start
// (TF_Mensagem_Expedicao, U_MensagemExpedicao.h); before they did, as the dialog service's large
// message with the error sound. The barcode is read with the box reader's layout rules.
#include "platform/db/session.h"

#include <array>
#include <functional>
#include <string>

namespace kovra::reception {

// What the message shows of a box: the texts of the two status bars.
struct DadosMensagemExpedicao {
    std::array<std::string, 4> produto;    // code (EAN), product, weight, date
    std::array<std::string, 4> quantidade; // ordered, shipped, minimum, maximum
};

// The stored state of one message.
struct EstadoMensagemExpedicao {
    std::string codigoBarras;
    std::string mascaraQuantidade;
    double qtdPedida = 0, qtdExpedida = 0, qtdMinima = 0, qtdMaxima = 0;
};

// The bar texts of a barcode (pure but for the layout, product and server-date lookups): an empty
// EAN shows no product, an unreadable weight 0, an unreadable date a blank one; weights without a
// decimals item have 3 decimals.
DadosMensagemExpedicao PreparaDadosMensagem(db::Session& session, const EstadoMensagemExpedicao& estado);

void PreparaMensagemExpedicao(const std::string& codigoBarras, const std::string& mascaraQuantidade, double qtdPedida,
                              double qtdExpedida, double qtdMinima, double qtdMaxima);
// Shows the message with the stored box and returns when the operator closes it; the stored box
// is cleared afterwards, so that a later message never shows an older box.
void ExibeMensagemExpedicao(const std::string& texto, int tamanhoFonte);

// The window that shows the message: its text, font size and the box stored for it.
using JanelaMensagemExpedicao =
    std::function<void(const std::string& texto, int tamanhoFonte, const EstadoMensagemExpedicao& caixa)>;
// Installs the window (null: the dialog service's large message); the windows' start does.
void setJanelaMensagemExpedicao(JanelaMensagemExpedicao janela);

} // namespace kovra::reception
