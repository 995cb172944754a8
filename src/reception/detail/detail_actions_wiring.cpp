/*
 * Connects the detail window to its RFID antenna, pallet frame, scale choice, GRF loading and
 * reversal. Antenna bytes arrive on the socket, are joined into readings and update the last tag,
 * which other code reads through the RfidLink stored in the services; faults lead to timed retries
 * while the antenna is active. The DetailActionsWiring constructor does the connecting: it fills
 * the controller's hooks and services, builds the frame, and wraps the window's existing scroll
 * and show handlers so that they still run first. The dialog functions take an optional runner in
 * place of exec.
 */
#include "reception/detail/detail_actions_wiring.h"

#include "common/U_KOVRA.h"
#include "devices/grf/U_ImpressaoEtiquetaInternaGRF.h"
#include "pallets/U_FramePaletizar.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "reception/boxes/U_Recepcao_Produto_Quantidade_Etiqueta.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/station/U_SelecionarBalanca.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>

namespace kovra::reception {

// ---- antenna

AntenaRecepcao::AntenaRecepcao(std::shared_ptr<Scheduler> scheduler, QObject* parent)
    : QObject(parent), scheduler_(std::move(scheduler))
{
    connect(&ssClient, &QTcpSocket::readyRead, this, [this] {
        // TCP delivers bytes in arbitrary pieces, so one read may hold part of a reading or
        // several; Recebe does the joining.
        const QByteArray dados = ssClient.readAll();
        // The view points into dados, so it is valid only during this call.
        Recebe(std::string_view(dados.constData(), static_cast<std::size_t>(dados.size())));
    });
    connect(&ssClient, &QTcpSocket::connected, this, [this] {
        falhaMostrada_ = false; // the fault is over: the next one is shown again
        EnviaEnderecoLocalAntena(ssClient);
    });
    connect(&ssClient, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) { Falha(e); });
}

AntenaRecepcao::~AntenaRecepcao()
{
    ativa_ = false;
    // An id of 0 means that no retry is waiting. A waiting one holds a pointer to this object and
    // must be cancelled before the object goes.
    if (reconexao_ != 0 && scheduler_)
        scheduler_->cancel(reconexao_);
    // The signals are disconnected before the abort, so that nothing the socket emits while
    // closing reaches an object being destroyed.
    ssClient.disconnect(this);
    ssClient.abort();
}

bool AntenaRecepcao::Configura(const std::string& estacao, double codigoEmpresa)
{
    UltimaTag.assign(1, '0'); // no tag yet
    // Bytes left from an earlier connection must not be joined to the first reading of the new
    // one.
    pendente_.clear();
    falhaMostrada_ = false;
    utiliza_ = ConfiguraAntenaRFID(estacao, ssClient, "0", codigoEmpresa, leitor, modelo);
    // Faults are shown and retried only while this is true, so a station without an antenna stays
    // quiet.
    ativa_ = utiliza_;
    return utiliza_;
}

void AntenaRecepcao::Desativa()
{
    // Cleared before the connection is closed, so a fault raised by the closing itself is ignored
    // in Falha.
    ativa_ = false;
    if (reconexao_ != 0 && scheduler_)
        scheduler_->cancel(reconexao_);
    reconexao_ = 0;
    AtivaConexaoAntena(ssClient, false);
}

void AntenaRecepcao::Recebe(std::string_view dados)
{
    // pendente_ carries unfinished data from one call to the next, so a reading split over two
    // reads still comes out whole.
    for (const std::string& leitura : MontaLeituraRFID(pendente_, dados, leitor)) {
        const std::string tag = LeTagRFID(leitura, UltimaTag, leitor);
        // Lengths 2 and 128 are accepted, 1 and 129 are not. A refused result leaves the earlier
        // tag in place.
        if (tag.size() >= 2 && tag.size() <= 128 && tag != UltimaTag)
            UltimaTag = tag;
    }
}

void AntenaRecepcao::Falha(QAbstractSocket::SocketError erro)
{
    if (!ativa_)
        return;
    if (!falhaMostrada_) {
        // Set before the message opens: another fault arriving while it is on screen then goes
        // straight to the retry instead of opening a second message.
        falhaMostrada_ = true;
        try {
            MensagemErroSocket(CodigoErroSocket(erro));
        } catch (const SilentAbort&) {
            // The message was the whole of it; the connection is retried below.
        }
    }
    // Reached for shown and quiet faults alike, so the retry doesn't depend on the message.
    agendaReconexao();
}

void AntenaRecepcao::agendaReconexao()
{
    // One retry waits at a time, however many faults arrive meanwhile. Without a scheduler there
    // is no automatic retry.
    if (reconexao_ != 0 || !scheduler_)
        return;
    // With the default of 2000 ms, a fault at second 0 is retried at second 2, and further faults
    // before then add nothing.
    reconexao_ = scheduler_->after(retentativa, [this] {
        // Cleared first, so that a fault during this new attempt can schedule the next one.
        reconexao_ = 0;
        if (!ativa_)
            return;
        // The failed connection is dropped, then opened again on the antenna's address.
        ssClient.abort();
        // Half a reading from the dropped connection cannot be completed by the new one.
        pendente_.clear();
        AtivaConexaoAntena(ssClient, true);
    });
}

// ---- scale choice, GRF, reversal

bool EscolheBalanca(int codigoEmpresa, const std::string& estacao, int idParametroBalancaItem, QWidget* pai,
                    const std::function<void(TF_SelecionarBalanca&)>& executa)
{
    TF_SelecionarBalanca f(pai);
    // The parameters must be set before the dialog runs, under either runner.
    f.setarParametros(codigoEmpresa, estacao, idParametroBalancaItem);
    if (executa)
        executa(f);
    else
        f.exec();
    // Leaving without a choice gives no message, and the false result keeps the detail window
    // open.
    if (!f.balancaSelecionada())
        return false;
    ui::showInformation("Aplicando configurações! ");
    return true;
}

void PreparaLayoutsGRF(const ReceptionContext& contexto)
{
    // The key is emptied first, so layouts from an earlier load are not mixed with these.
    U_KOVRA::LimpaClausulaIn(99);
    for (const db::Value& layout :
         {contexto.parametrosVen["ID_LAYOUT_TESTEIRA_RECEPCAO"], contexto.parametrosVen["ID_LAYOUT_TENDAL_RECEPCAO"],
          contexto.parametrosPcp["LAYOUT_PALLET_HOMOGENEO"], contexto.parametrosPcp["LAYOUT_GANCHEIRA"]}) {
        if (!layout.isNull())
            U_KOVRA::InsereClausulaIn(99, layout);
    }
}

void CarregaGRF(const ReceptionContext& contexto, QWidget* pai, const std::function<void(QWidget&)>& executa)
{
    // Key 99 is filled before the window is built, so the list is complete whenever the window
    // reads it.
    PreparaLayoutsGRF(contexto);
    devices::TF_ImpressaoEtiquetaInternaGRF janela(pai);
    if (executa)
        executa(janela);
    else
        janela.exec();
}

void Estorna(RfidLink* antena, const std::function<void()>& abrirEstorno, const std::function<void()>& atualiza)
{
    // A null antenna is allowed; the reversal then runs without any tag to clear.
    const auto limpa = [antena] {
        if (antena)
            antena->limpaTag();
    };
    // Cleared before the reversal so that it starts without a tag from earlier work, and again
    // afterwards so that a tag read meanwhile isn't left for the next box.
    limpa();
    try {
        if (abrirEstorno)
            abrirEstorno();
    } catch (...) {
        // The same closing steps as on success, needed because part of the reversal may have been
        // done before the error.
        limpa();
        if (atualiza)
            atualiza();
        // The error goes on to the caller once the tag and the items are in order.
        throw;
    }
    limpa();
    if (atualiza)
        atualiza();
}

bool ImprimeEtiquetasPesagem(double codigoEmpresa, const std::function<bool()>& pesagem,
                             const std::function<void()>& detalhe, QWidget* pai,
                             const std::function<void(QWidget&)>& executa)
{
    // Stays true only while each weighing succeeds; one failure makes the final result false even
    // if later ones work.
    bool todas = true;
    TF_Recepcao_Produto_Quantidade_Etiqueta f(
        codigoEmpresa,
        [&pesagem, &todas] {
            // A missing weighing function counts as a failed weighing.
            const bool ok = pesagem && pesagem();
            todas = todas && ok;
            return ok;
        },
        detalhe, pai);
    if (executa)
        executa(f);
    else
        f.exec();
    // The gauge must also be full. For 3 labels, 3 of 3 gives true and stopping at 2 gives false.
    // Closing the dialog before any label leaves 0, which is false although no weighing failed.
    return todas && f.Gauge1->value() > 0 && f.Gauge1->value() == f.Gauge1->maximum();
}

bool EstornoHabilitado(bool encerrada, bool temJanelaEstorno) { return temJanelaEstorno && !encerrada; }

// ---- the window's connections

namespace {

// The pallet keys of the window (its key preview): only while the pallet panel shows.
class TeclasPallet : public QObject {
public:
    TeclasPallet(TF_Recepcao_Produto_Detalhe& janela, std::function<bool(int, Qt::KeyboardModifiers)> trata,
                 QObject* dono)
        : QObject(dono), janela_(janela), trata_(std::move(trata))
    {
        // Keys go to the focused child control rather than to the window, so the filter sits on
        // the whole application and narrows the events down itself.
        qApp->installEventFilter(this);
    }
    ~TeclasPallet() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        // The widget test must come before the cast, since an application filter also sees objects
        // that aren't widgets. Keys of other windows and those typed in edtLayoutEtiqueta pass
        // through untouched.
        if (evento->type() != QEvent::KeyPress || !alvo->isWidgetType() ||
            static_cast<QWidget*>(alvo)->window() != &janela_ || alvo == janela_.edtLayoutEtiqueta)
            return false;
        auto* k = static_cast<QKeyEvent*>(evento);
        bool tratada = false;
        // If the handler throws, tratada is still false and the key continues to its control.
        ui::guarded([&] { tratada = trata_(k->key(), k->modifiers()); });
        return tratada;
    }

private:
    TF_Recepcao_Produto_Detalhe& janela_;
    std::function<bool(int, Qt::KeyboardModifiers)> trata_;
};

double produtoDaLinha(db::Query& q)
{
    // Without a current row the product is 0, which the callers pass on to the pallet frame.
    if (!q.active() || q.isEmpty())
        return 0;
    return q.fieldByName("SEQUENCIAL_PRODUTO").asFloat();
}

bool encerrada(const ReceptionContext& ctx)
{
    // A field holding only spaces counts as blank, so it doesn't mark the reception as closed.
    const auto preenchido = [](const db::Value& v) { return !v.isNull() && !text::trim(db::valueToString(v)).empty(); };
    return ctx.encerrou || preenchido(ctx.campo("Usuário Encerramento")) || preenchido(ctx.campo("Data Encerramento"));
}

} // namespace

DetailActionsWiring::DetailActionsWiring(TF_Recepcao_Produto_Detalhe& janela) : janela_(janela)
{
    ReceptionDetailController& controle = janela.controle();
    ReceptionContext& ctx = controle.contexto;
    ReceptionServices& servicos = controle.servicos;
    auto* j = &janela;

    // Antenna: connected at show, closed with the window; its last tag is the writer's.
    antena = std::make_shared<AntenaRecepcao>(servicos.scheduler);
    // A window made again over the same services takes the place of the earlier one's antenna and frame.
    if (!servicos.rfid || std::dynamic_pointer_cast<AntenaRecepcao>(servicos.rfid))
        servicos.rfid = antena;
    DetailHooks& ganchos = controle.hooks;
    // The hook shares ownership of the antenna, so it stays valid as long as the hook does. The
    // station and company are read when the hook runs, not now.
    ganchos.ConfiguraAntenaRFID = [a = antena, &ctx] { a->Configura(ctx.nomeTerminal, ctx.codigoEmpresa); };
    ganchos.DesativaAntenaRFID = [a = antena] { a->Desativa(); };

    // Pallet frame in its panel, behind the writer's seam while the panel shows.
    QWidget* painel = janela.widgets().pnlPaletizar;
    frame = new pallets::TF_FramePaletizar(painel);
    frame->setObjectName("F_FramePaletizar1");
    if (ctx.session)
        frame->setSessao(ctx.session);
    if (painel && painel->layout())
        painel->layout()->addWidget(frame);
    pallets::TF_FramePaletizar* f = frame;
    // The palletizer is kept in the services and may outlast the window. This pointer becomes null
    // with the panel, and it is tested first so that the window is not touched afterwards.
    const QPointer<QWidget> painelVivo(painel);
    // A palletizer of another type already in the services is kept; only an empty place or an
    // earlier PalletizadorFrame is replaced.
    if (!servicos.palletizer || std::dynamic_pointer_cast<PalletizadorFrame>(servicos.palletizer))
        servicos.palletizer = std::make_shared<PalletizadorFrame>(
            *f, [j, painelVivo] { return painelVivo && painelVivo->isVisibleTo(j) && j->cbPaletizar->isChecked(); });
    ganchos.PreparaFramePaletizar = [j, f, &ctx] {
        const double produto = produtoDaLinha(j->Q_Item_Recepcao_Produto);
        f->PrepararFrame(ctx.codigoEmpresa, produto, 1, 0, ctx.idRecepcao(), "R");
        f->sequencial_produto = produto;
        // The port is copied here because the signal below reports only later changes to the list.
        f->porta_impressora = j->cbPortaImpressora->currentText().toStdString();
    };
    QObject::connect(janela.cbPortaImpressora, &QComboBox::currentTextChanged, f,
                     [f](const QString& t) { f->porta_impressora = t.toStdString(); });
    // The handler already set is kept and called first, so following the rows adds to the window's
    // own scroll work.
    auto anterior = janela.Q_Item_Recepcao_Produto.afterScroll;
    janela.Q_Item_Recepcao_Produto.afterScroll = [anterior, j, f, painel, &ctx](db::Query& q) {
        if (anterior)
            anterior(q);
        // A hidden panel is not refreshed while scrolling, which spares the pallet lookup for each
        // row passed.
        if (painel && painel->isVisibleTo(j))
            f->AtualizaGridPallet(produtoDaLinha(q), 1, 0, ctx.idRecepcao());
    };
    new TeclasPallet(
        janela,
        [j, f, painel, &ctx](int tecla, Qt::KeyboardModifiers mods) {
            // With the panel hidden, false lets the key reach its control as usual.
            if (!painel || !painel->isVisibleTo(j))
                return false;
            return TeclaPallet(*f, tecla, mods, [j, f, &ctx] {
                f->AtualizaGridPallet(produtoDaLinha(j->Q_Item_Recepcao_Produto), 1, 0, ctx.idRecepcao());
            });
        },
        this);

    // "Balança": a choice closes the window, whose next showing loads the new default.
    janela.SpeedButton2->setEnabled(true);
    ui::connectGuarded(janela.SpeedButton2, &QToolButton::clicked, this, [this, j, &controle](bool) {
        // A station without a default scale item passes 0 to the dialog.
        const int item = static_cast<int>(controle.parametroPeriferico.id_parametro_balanca_item.number().value_or(0));
        if (EscolheBalanca(static_cast<int>(controle.contexto.codigoEmpresa), controle.contexto.nomeTerminal, item, j,
                           [this](TF_SelecionarBalanca& s) { modal(s); }))
            j->close();
    });

    // "Carregar GRF".
    janela.btnCarregarGRF->setEnabled(true);
    ui::connectGuarded(janela.btnCarregarGRF, &QToolButton::clicked, this,
                       [this, j, &ctx](bool) { CarregaGRF(ctx, j, [this](QWidget& w) { modal(w); }); });

    // "Estornar", button and menu: one action, on for an open reception once the reversal is there.
    menuEstornar_ = new QAction("Estornar", &janela);
    menuEstornar_->setObjectName("Estornar1");
    // The same QAction serves the window and the popup menu, so one setEnabled call covers both
    // places.
    janela.addAction(menuEstornar_);
    janela.PopupMenu1->addAction(menuEstornar_);
    ui::connectGuarded(janela.btnEstornar, &QToolButton::clicked, this, [this](bool) { estorna(); });
    ui::connectGuarded(menuEstornar_, &QAction::triggered, this, [this](bool) { estorna(); });
    // abrirEstorno can be assigned only after this constructor, so the state is worked out again
    // at each showing, after the window's own show handler has run.
    auto mostra = janela.OnShow;
    janela.OnShow = [mostra, this](QObject* s) {
        if (mostra)
            mostra(s);
        habilitaEstorno();
    };
    // abrirEstorno is still empty here, so button and menu start disabled.
    habilitaEstorno();
}

DetailActionsWiring::~DetailActionsWiring() = default;

void DetailActionsWiring::modal(QWidget& w) const
{
    // executaModal takes precedence. Without it, a widget that is not a QDialog is not run at all.
    if (executaModal)
        executaModal(w);
    else if (auto* d = qobject_cast<QDialog*>(&w))
        d->exec();
}

void DetailActionsWiring::estorna()
{
    auto* j = &janela_;
    Estorna(antena.get(), abrirEstorno, [j] {
        // The refresh also runs after a failed reversal, and it is skipped when the item query is
        // closed because there is no list to reload.
        if (j->Q_Item_Recepcao_Produto.active()) {
            j->AtualizaItensRecepcao();
            j->HabilitaDocumentoEntrada();
        }
    });
}

void DetailActionsWiring::habilitaEstorno()
{
    // Button and menu take one computed value, so they cannot disagree. An open reception with
    // abrirEstorno set gives true; a closed one gives false.
    const bool ligado = EstornoHabilitado(encerrada(janela_.controle().contexto), abrirEstorno != nullptr);
    janela_.btnEstornar->setEnabled(ligado);
    menuEstornar_->setEnabled(ligado);
}

} // namespace kovra::reception
