#pragma once
// The detail window's two buttons that receive many boxes at once: the export order's
// "Recepcionar Produtos" / "Desfazer Recepção" (btnRecepcionaExp in pnlTopoProdutos) and the
// storage warehouse's return file "Recepcionar Produtos Armazenagem" (btnImportacao in
// pnlImportacaoProdutosArmazenagem, with lbInformation and the gauge ggProgresso). The engines are
// in reception_manual_entry.h; this connects them to the window's controls, its header save and its
// box reader.
#include "reception/weighing/reception_manual_entry.h"

#include <QObject>

#include <functional>
#include <string>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QWidget;

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe;

class BatchButtonsWiring : public QObject {
public:
    // Connects the two buttons and the export button's show step.
    explicit BatchButtonsWiring(TF_Recepcao_Produto_Detalhe& janela);

    // The open-file dialog "Selecione o arquivo a ser importado": the chosen path, empty when the
    // operator cancels. Unset: the system's file dialog.
    std::function<std::string(QWidget* dono)> escolheArquivo;

    // Caption, hint and enabled state of the export button by the boxes of the local export order
    // still to be received and the rows of the item grid (only while its panel shows). The action
    // the button runs is kept with it, never read back from the caption.
    void AtualizaBotaoRecepcaoExportacao();
    AcaoExportacao acaoExportacao() const { return acao_; }
    void btnRecepcionaExpClick();

    // The storage-return file: header, the warehouse's layout, the file chosen, its structure
    // checked whole, then every barcode read by the window's box reader, the gauge following.
    void btnRecepcaoProdutoArmazenagemClick();

    QAbstractButton* btnRecepcionaExp = nullptr;
    QAbstractButton* btnImportacao = nullptr;
    QLabel* lbInformation = nullptr;
    QProgressBar* ggProgresso = nullptr;

private:
    void gravaCabecalho();
    void atualizaJanela();
    TF_Recepcao_Produto_Detalhe& janela_;
    AcaoExportacao acao_ = AcaoExportacao::Recepcionar;
};

} // namespace kovra::reception
