#pragma once
// The scanned-box message: a refused box read shown in large red text together with what the box's
// barcode says (EAN, product, net weight, production date) and four quantities of the caller.
// PreparaMensagemExpedicao stores the barcode and the quantities for the next message only;
// ExibeMensagemExpedicao shows the window. The barcode is read with the box reader's layout rules.
#include "platform/db/session.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>

#include <array>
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

class TF_Mensagem_Expedicao : public QDialog {
    Q_OBJECT
public:
    explicit TF_Mensagem_Expedicao(QWidget* parent = nullptr);

    int ID = 0; // 1: a plain message
    QFrame* PanelMsg;
    QLabel* lblMensagem;
    QStatusBar* BarProduto;
    QStatusBar* BarQuantidade;
    std::array<QLabel*, 4> painelProduto{};
    std::array<QLabel*, 4> painelQuantidade{};

    void ExibeDados(const DadosMensagemExpedicao& dados);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

void PreparaMensagemExpedicao(const std::string& codigoBarras, const std::string& mascaraQuantidade, double qtdPedida,
                              double qtdExpedida, double qtdMinima, double qtdMaxima);
// Shows the message with the stored box and returns when the operator closes it; the stored box
// is cleared afterwards, so that a later message never shows an older box.
void ExibeMensagemExpedicao(const std::string& texto, int tamanhoFonte);

} // namespace kovra::reception
