/*
 * Receives many boxes in one step, either by running or undoing an export order or by reading a
 * storage warehouse's return file. The constructor hooks the export button's refresh into the
 * controller and connects both clicks. A click first checks that its button is enabled, then hands
 * the work to the engine functions along with callbacks for the header save, the box reader or the
 * progress display. The export action is stored when the button is refreshed, so the refresh must
 * follow each change in the item grid. Refusals end the click with a message.
 */
#include "reception/detail/batch_buttons_wiring.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/header_lookups_wiring.h"
#include "reception/header/reception_extras.h"
#include "reception/layout/reception_view_state.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>

namespace kovra::reception {

namespace {

const char* const kCaptionAdvertencia = ".:: Advertência ::.";

// The control that shows a header field the export checks name.
QWidget* ControleDoCampo(const DetailWidgets& w, const std::string& campo)
{
    // The comparison is exact, accents and case included, so these texts must stay identical to
    // the field names that arrive in the export result's foco.
    if (campo == "Código Almoxarifado")
        return w.dbAlmoxarifado;
    if (campo == "CODIGO_DESTINO")
        return w.dbDestino;
    // For an unknown name the caller still shows its warning and just leaves the focus where it
    // was.
    return nullptr;
}

// Cancelling and accepting without a selection both give an empty path, which the import takes as
// a quiet stop.
std::string DialogoArquivo(QWidget* dono)
{
    QFileDialog d(dono, QStringLiteral("Selecione o arquivo a ser importado"));
    d.setFileMode(QFileDialog::ExistingFile);
    d.setNameFilters({QStringLiteral("Arquivos Texto (*.txt)"), QStringLiteral("Todos (*.*)")});
    d.setDefaultSuffix(QStringLiteral("txt"));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().front().toStdString();
}

} // namespace

BatchButtonsWiring::BatchButtonsWiring(TF_Recepcao_Produto_Detalhe& janela) : janela_(janela)
{
    // The hook keeps a pointer to this object, so it may only be called while this object exists.
    janela.controle().hooks.AtualizaBotaoRecepcaoExportacao = [this] { AtualizaBotaoRecepcaoExportacao(); };
    const DetailWidgets& w = janela.widgets();
    btnRecepcionaExp = w.btnRecepcionaExp;
    btnImportacao = w.btnImportacao;
    // The import panel shows what the import is doing and how far it is.
    if (QWidget* painel = w.pnlImportacaoProdutosArmazenagem; painel->layout()) {
        // A panel without a layout gets neither control. Both pointers then stay null, which is
        // why the import tests them before each use.
        lbInformation = new QLabel(painel);
        lbInformation->setObjectName("lbInformation");
        painel->layout()->addWidget(lbInformation);
        ggProgresso = new QProgressBar(painel);
        ggProgresso->setObjectName("ggProgresso");
        // A range of 0 to 1 at value 0 draws an empty gauge; 0 to 0 would switch QProgressBar to
        // its moving busy display.
        ggProgresso->setRange(0, 1);
        ggProgresso->setValue(0);
        painel->layout()->addWidget(ggProgresso);
    }
    if (btnRecepcionaExp)
        ui::connectGuarded(btnRecepcionaExp, &QAbstractButton::clicked, this,
                           [this](bool) { btnRecepcionaExpClick(); });
    if (btnImportacao)
        ui::connectGuarded(btnImportacao, &QAbstractButton::clicked, this,
                           [this](bool) { btnRecepcaoProdutoArmazenagemClick(); });
}

void BatchButtonsWiring::AtualizaBotaoRecepcaoExportacao()
{
    // isVisibleTo asks whether the panel would show once the window does, so this also works
    // before the window is on screen. While the panel is hidden, the caption and the stored action
    // keep their last values.
    if (!btnRecepcionaExp || !janela_.widgets().pnlTopoProdutos->isVisibleTo(&janela_))
        return;
    // A closed query counts as an empty grid.
    const bool gradeComLinhas = janela_.Q_Item_Recepcao_Produto.active() && !janela_.Q_Item_Recepcao_Produto.isEmpty();
    const bool restam = janela_.cabecalho().extras.RestamCaixasPedidoExportacao();
    auto botao = EstadoBotaoRecepcaoExportacao(restam, gradeComLinhas);
    // Nothing received, boxes outstanding: the button receives. (Left as it was, it would still
    // offer "Desfazer Recepção" right after an undo.)
    if (!botao)
        botao = EstadoBotaoRecepcaoExportacao(false, false);
    btnRecepcionaExp->setText(QString::fromStdString(botao->caption));
    btnRecepcionaExp->setToolTip(QString::fromStdString(botao->hint));
    // The action depends on the grid rows alone: with 5 rows it is Desfazer even when boxes
    // remain, with none it is Recepcionar. The click runs this value, so it must change together
    // with the caption.
    acao_ = gradeComLinhas ? AcaoExportacao::Desfazer : AcaoExportacao::Recepcionar;
    // Off only while the order still has boxes outstanding after a reception.
    btnRecepcionaExp->setEnabled(botao->habilitado.value_or(true));
}

void BatchButtonsWiring::gravaCabecalho()
{
    db::Query* registro = janela_.MainTable;
    // Outside Edit and Insert there are no pending header changes to save.
    if (!registro || (registro->state() != db::DataSetState::Edit && registro->state() != db::DataSetState::Insert))
        return;
    janela_.Grava();
    // A save that ends in Browse would leave the header read-only, so editing is reopened for
    // whatever is written next.
    if (registro->state() == db::DataSetState::Browse)
        registro->edit();
}

void BatchButtonsWiring::atualizaJanela()
{
    ViewInputs in = EntradasDaTela(janela_.controle());
    // checkedId is -1 when no option is marked, and the value from EntradasDaTela then stands. An
    // id of 0 is a real choice and replaces it.
    if (janela_.grupoFormaEntrada->checkedId() >= 0)
        in.formaEntrada = janela_.grupoFormaEntrada->checkedId();
    AplicaEstadoTela(janela_, HabilitaAlmoxarifadoDestino(in));
    // The grid is reloaded before the button is refreshed, because the button's action is decided
    // by the rows found there.
    janela_.AtualizaItensRecepcao();
    AtualizaBotaoRecepcaoExportacao();
}

void BatchButtonsWiring::btnRecepcionaExpClick()
{
    // This method is public and can be called without a click, so the enabled state is tested here
    // too.
    if (!btnRecepcionaExp || !btnRecepcionaExp->isEnabled())
        return;
    ReceptionContext& ctx = janela_.controle().contexto;
    // The header save is passed as a callback, which leaves it to the engine whether and when to
    // save.
    const ResultadoExportacao r =
        RecepcionaExportacao(ctx, acao_, janela_.controle().permiteEnderecarCamara, [this] { gravaCabecalho(); });
    if (!r.executou) {
        // A named field means the operator can correct something: a warning is shown and the focus
        // goes to that control. Without a name the message is shown as an error.
        if (!r.foco.empty()) {
            ui::showWarning(r.mensagem, kCaptionAdvertencia);
            if (auto* w = ControleDoCampo(janela_.widgets(), r.foco); w && w->isEnabled())
                w->setFocus(Qt::OtherFocusReason);
        } else {
            ui::showError(r.mensagem);
        }
        return;
    }
    atualizaJanela();
}

void BatchButtonsWiring::btnRecepcaoProdutoArmazenagemClick()
{
    if (!btnImportacao || !btnImportacao->isEnabled())
        return;
    ReceptionContext& ctx = janela_.controle().contexto;
    if (const std::string erro = ValidaCabecalhoRetornoArmazenagem(ctx); !erro.empty()) {
        ui::showWarning(erro);
        return;
    }
    // The entity's storage warehouse (its own message) and the layout of its return file.
    auto& cabecalho = janela_.cabecalho();
    if (!cabecalho.AplicaArmazenagem(true, true))
        return;
    // The warehouse is looked up for its idArmazem, which selects the file layout below.
    const Armazenagem armazem =
        cabecalho.extras.localizaArmazenagem(true, janela_.grupoFormaEntrada->checkedId(), false);
    const LayoutRetorno layout = LayoutRetornoArmazenagem(*ctx.session, armazem.idArmazem);
    // The layout is checked before a file is asked for, so the operator doesn't choose one that
    // cannot be interpreted.
    if (const std::string erro = ValidaLayoutRetornoArmazenagem(layout); !erro.empty()) {
        ui::showWarning(erro);
        return;
    }
    const std::string caminho = escolheArquivo ? escolheArquivo(&janela_) : DialogoArquivo(&janela_);
    if (caminho.empty())
        return;

    auto progresso = [this](FaseImportacao fase, int linha, int total) {
        if (lbInformation)
            lbInformation->setText(fase == FaseImportacao::Verificando
                                       ? QStringLiteral("Verificando integridade da estrutura do arquivo...")
                                       : QStringLiteral("Importando os dados do arquivo..."));
        if (ggProgresso) {
            ggProgresso->setRange(0, std::max(total, 1));
            ggProgresso->setValue(linha);
        }
        // Painted now: the import runs on this thread, and no other event may run inside it.
        if (lbInformation)
            lbInformation->repaint();
        if (ggProgresso)
            ggProgresso->repaint();
    };
    // Each barcode goes the way a read one goes: the document-number rule and the box checks run
    // there, and a refused line shows its own message before the next line is read.
    auto processa = [this](const std::string& codigo) {
        if (janela_.ProcessaCodigoBarras)
            janela_.ProcessaCodigoBarras(codigo);
        // The result is true whether or not the box was accepted, so a refusal is not reported
        // back to the import.
        return true;
    };
    const ImportacaoRetorno r = ImportaRetornoArmazenagem(ctx, layout, caminho, {}, processa, progresso);
    // On failure the phase text is cleared, while the gauge keeps its last position. The
    // erroArquivo flag chooses between an error and a warning.
    if (!r.erro.empty()) {
        if (lbInformation)
            lbInformation->clear();
        if (r.erroArquivo)
            ui::showError(r.erro);
        else
            ui::showWarning(r.erro);
        return;
    }
    janela_.AtualizaItensRecepcao();
}

} // namespace kovra::reception
