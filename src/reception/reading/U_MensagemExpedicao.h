#pragma once
// The scanned-box message's window: a refused box read shown in large red text together with what
// the box's barcode says and four quantities of the caller (the message and its stored box:
// scanned_box_message.h).
#include "reception/reading/scanned_box_message.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>

#include <array>
#include <string>

namespace kovra::reception {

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

// The window's side of ExibeMensagemExpedicao (scanned_box_message.h), which the reception's windows
// install at start: the message with what the stored box's barcode says, the error sound, and the
// window until the operator closes it.
void MostraMensagemExpedicao(const std::string& texto, int tamanhoFonte, const EstadoMensagemExpedicao& caixa);

} // namespace kovra::reception
