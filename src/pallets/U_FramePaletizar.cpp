/*
 * Lists a product's pallets in a grid and turns the three buttons below it into pallet operations.
 * PrepararFrame comes first: it gives the company to the PalletFiller, then loads the list through
 * AtualizaGridPallet, which also serves later refreshes. The current row of Q_Pallet drives the
 * panel, since each scroll sets the buttons again and the click handlers read the pallet from that
 * row. Closing, labelling and choosing pallets are passed on to the filler, which shares the
 * panel's session and label runner.
 */
#include "pallets/U_FramePaletizar.h"

#include "common/U_KOVRA.h"
#include "pallets/U_EnderecamentoPallet.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kovra::pallets {

namespace {

// NULL counts as 0, so a row with no ETIQUETAS_PALLET cannot be closed and one with no RESTANTE
// counts as full.
double numero(const db::Field& f) { return f.isNull() ? 0.0 : f.asFloat(); }

} // namespace

TF_FramePaletizar::TF_FramePaletizar(QWidget* parent) : QFrame(parent)
{
    setObjectName("TF_FramePaletizar");
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    GroupBox1 = new QGroupBox(QString::fromUtf8("Paletização"), this);
    GroupBox1->setObjectName("GroupBox1");
    raiz->addWidget(GroupBox1);
    auto* caixa = new QVBoxLayout(GroupBox1);
    grbPallet = new ui::TDBGrid(GroupBox1);
    grbPallet->setObjectName("grbPallet");
    caixa->addWidget(grbPallet);
    pnlBottom = new QFrame(GroupBox1);
    pnlBottom->setObjectName("pnlBottom");
    auto* botoes = new QHBoxLayout(pnlBottom);
    botoes->setContentsMargins(0, 0, 0, 0);
    btnEncerrarPallet = new ui::TSpeedButton("btnEncerrarPallet", "F3 - Encerrar", pnlBottom);
    btnEnderecarPallet = new ui::TSpeedButton("btnEnderecarPallet", QString::fromUtf8("F7 - Endereçar"), pnlBottom);
    btnEtiquetaPallet = new ui::TSpeedButton("btnEtiquetaPallet", "F8 - Etiqueta", pnlBottom);
    // Nothing is listed yet, so all three start disabled; AtualizaBotoes decides once a list has
    // been loaded.
    for (auto* b : {btnEncerrarPallet, btnEnderecarPallet, btnEtiquetaPallet}) {
        b->setEnabled(false);
        botoes->addWidget(b);
    }
    caixa->addWidget(pnlBottom);

    Q_Pallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    Q_Pallet->setSqlText(SqlListaPallets());
    Q_Pallet->afterScroll = [this](db::Query&) { Q_PalletAfterScroll(); };

    DS_Pallet = std::make_unique<ui::DataSource>(nullptr, Q_Pallet.get());
    grbPallet->setDataSource(DS_Pallet.get());
    // Column widths from the first rows: the list is refreshed after every box.
    grbPallet->horizontalHeader()->setResizeContentsPrecision(30);

    // The handlers can throw, as EncerrarPallet does with SilentAbort, and Qt does not support
    // exceptions that leave a slot.
    ui::connectGuarded(btnEncerrarPallet, &QToolButton::clicked, this, [this](bool) { btnEncerrarPalletClick(); });
    ui::connectGuarded(btnEnderecarPallet, &QToolButton::clicked, this, [this](bool) { btnEnderecarPalletClick(); });
    ui::connectGuarded(btnEtiquetaPallet, &QToolButton::clicked, this, [this](bool) { btnEtiquetaPalletClick(); });
}

TF_FramePaletizar::~TF_FramePaletizar() = default;

void TF_FramePaletizar::setSessao(std::shared_ptr<db::Session> s)
{
    // The query takes its copy first because the next line moves `s` away. Both must get the same
    // session, so that the list reads where the filler writes.
    Q_Pallet->setSession(s);
    filler_.setSessao(std::move(s));
}

PalletFiller& TF_FramePaletizar::filler()
{
    // `runner` is a public field that the owner may set at any time, so it is copied on each
    // access. Code that needs the label runner has to come through here and not use filler_
    // directly.
    filler_.runner = runner;
    return filler_;
}

void TF_FramePaletizar::PrepararFrame(double codigo_empresa, double sequencial_produto_, double recepcao,
                                      double devolucao, double vId, const std::string& /*vOrigem*/)
{
    filler().Prepara(codigo_empresa);
    AtualizaGridPallet(sequencial_produto_, recepcao, devolucao, vId);
}

void TF_FramePaletizar::AtualizaGridPallet(double sequencial_produto_, double recepcao, double devolucao, double vId)
{
    recepcao_ = recepcao;
    devolucao_ = devolucao;
    // vId is one number with two meanings. With recepcao 1 and vId 500, idRecepcao_ is 500 and
    // idLote_ is 0; with recepcao 0 it is the other way round.
    idRecepcao_ = recepcao > 0 ? vId : 0;
    idLote_ = recepcao > 0 ? 0 : vId;
    // The grid follows once, when the list is open again (not on the close as well).
    DS_Pallet->setDataSet(nullptr);
    try {
        LigaFiltroPallets(*Q_Pallet, sequencial_produto_, recepcao_, idRecepcao_, devolucao_, idLote_);
        Q_Pallet->open();
    } catch (...) {
        // Without this, a failed open would leave the grid detached from its query for good.
        DS_Pallet->setDataSet(Q_Pallet.get());
        throw;
    }
    static const std::pair<const char*, const char*> titulos[] = {
        {"ID_PALLET", "Pallet"},  {"CAPACIDADE", "Cap."}, {"ETIQUETAS_PALLET", "Qntd"},
        {"RESTANTE", "Restante"}, {"CAMARA", "Câmara"},   {"ENDERECO", "Endereço"}};
    // Labels and visibility are set while the grid is still detached, so it finds them ready when
    // it is attached below. A column that the query does not return is skipped.
    for (const auto& [campo, titulo] : titulos)
        if (auto* f = Q_Pallet->findField(campo))
            f->displayLabel = titulo;
    for (const char* oculto : {"ORDEM", "SITUACAO"})
        if (auto* f = Q_Pallet->findField(oculto))
            f->visible = false;
    DS_Pallet->setDataSet(Q_Pallet.get());
    AtualizaBotoes();
}

// Does not touch the grid: a pallet opened here shows up only after the next AtualizaGridPallet.
double TF_FramePaletizar::RetornaPallet(double SequencialProduto, double CodigoAlmoxarifado, double id_recepcao_produto,
                                        double id_lote_devolucao)
{
    return filler().RetornaPallet(SequencialProduto, CodigoAlmoxarifado, id_recepcao_produto, id_lote_devolucao);
}

double TF_FramePaletizar::NovoPallet(double SequencialProduto, double CodigoAlmoxarifado, double id_recepcao_produto,
                                     double id_lote_devolucao, const std::string& Origem)
{
    return filler().NovoPallet(SequencialProduto, CodigoAlmoxarifado, id_recepcao_produto, id_lote_devolucao, Origem);
}

// The check and the question read the current row of Q_Pallet, while the close uses id_pallet.
// Callers must therefore pass the id of the current row, as btnEncerrarPalletClick does.
void TF_FramePaletizar::EncerrarPallet(double id_pallet, double codigo_empresa, const std::string& porta)
{
    if (!Q_Pallet->active() || Q_Pallet->isEmpty() || numero(Q_Pallet->fieldByName("ETIQUETAS_PALLET")) <= 0) {
        ui::showError("Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!");
        // Thrown, not returned, so that the caller's following steps stop too; the user has
        // already seen the message. Answering no to the question below is a plain return.
        throw SilentAbort();
    }
    if (ui::ask("Deseja encerrar o Pallet: " + Q_Pallet->fieldByName("ID_PALLET").asString() +
                " e emitir a etiqueta do mesmo?") != ui::mrYes)
        return;
    FechaPallet(id_pallet, codigo_empresa, porta);
}

void TF_FramePaletizar::FechaPallet(double id_pallet, double codigo_empresa, const std::string& porta)
{
    filler().FechaPallet(id_pallet, codigo_empresa, porta);
}

void TF_FramePaletizar::ImprimeEtiquetaPallet(double id_pallet, double codigo_empresa, const std::string& porta)
{
    filler().ImprimeEtiquetaPallet(id_pallet, codigo_empresa, porta);
}

// Reads another row by moving the shared cursor and putting it back, so the user's selection
// stays. With 3 rows, linha 0 or 4 gives false.
bool TF_FramePaletizar::PalletCompleto(int linha) const
{
    if (!Q_Pallet->active() || linha < 1 || linha > Q_Pallet->recordCount())
        return false;
    const int atual = Q_Pallet->recNo();
    Q_Pallet->moveTo(linha);
    const bool cheio = numero(Q_Pallet->fieldByName("RESTANTE")) <= 0;
    Q_Pallet->moveTo(atual);
    return cheio;
}

void TF_FramePaletizar::btnEncerrarPalletClick()
{
    // The id 0 stands for no row and goes no further, because EncerrarPallet refuses an empty list
    // before it uses the id.
    const double empresa = filler_.codigoEmpresa();
    EncerrarPallet(Q_Pallet->active() && !Q_Pallet->isEmpty() ? numero(Q_Pallet->fieldByName("ID_PALLET")) : 0, empresa,
                   porta_impressora);
}

void TF_FramePaletizar::btnEtiquetaPalletClick()
{
    // Repeats the condition that enables the button, since this public handler can also be called
    // without a click.
    if (Q_Pallet->active() && !Q_Pallet->isEmpty() && Q_Pallet->fieldByName("SITUACAO").asString() != "I") {
        const double empresa = filler_.codigoEmpresa();
        ImprimeEtiquetaPallet(numero(Q_Pallet->fieldByName("ID_PALLET")), empresa, porta_impressora);
    } else {
        ui::showError("Atenção! Somente é possível realizar a Impressão de Pallets Completos/Encerrados.");
    }
}

void TF_FramePaletizar::btnEnderecarPalletClick()
{
    // The unique_ptr deletes the window on return; a QObject then removes itself from its parent,
    // so the frame does not delete it again.
    auto janela = std::make_unique<TF_EnderecamentoPallet>(this);
    ui::execModal(*janela);
}

// Situation "I" is a pallet still being filled: it can be closed but not labelled. Any other
// situation allows the label only, and with no row both buttons are off.
void TF_FramePaletizar::Q_PalletAfterScroll()
{
    const bool linha = Q_Pallet->active() && !Q_Pallet->isEmpty();
    const bool aberto = linha && Q_Pallet->fieldByName("SITUACAO").asString() == "I";
    btnEncerrarPallet->setEnabled(linha && aberto);
    btnEtiquetaPallet->setEnabled(linha && !aberto);
}

void TF_FramePaletizar::AtualizaBotoes()
{
    Q_PalletAfterScroll();
    // Addressing depends on the list having a row and not on which row is current, so it is set
    // here and not on each scroll.
    btnEnderecarPallet->setEnabled(Q_Pallet->active() && !Q_Pallet->isEmpty());
}

} // namespace kovra::pallets
