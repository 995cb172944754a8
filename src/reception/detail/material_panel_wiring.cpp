/*
 * Runs the material side of the weighing panel, from the typed code to the recorded weight.
 * Leaving the code field reads the material, sets tare, captions and decimals and arms the scale
 * through a hook; the weight then enables the button, and the click hands over to
 * BotaoPesagemMaterial. That object knows no widgets and acts through the callbacks filled in by
 * the constructor, the last of which prepares the panel for the next weighing. The previous
 * weighing code and the minimum weight are kept here between these steps.
 */
#include "reception/detail/material_panel_wiring.h"

#include "forms/C_PesquisaGlobal5.h"
#include "forms/C_Single_Form5.h"
#include "forms/NumEdit.h"
#include "forms/U_MensagemPadrao.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "reception/core/field_values.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/layout/reception_view_state.h"
#include "reception/weighing/hook_writer.h"
#include "reception/writing/box_checks.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

namespace kovra::reception {

namespace {

using campos::numero;

// The search of the material field.
const char* const kSqlPesquisaMaterial =
    "SELECT /*PRG #315*/ NOME \"Material\", CODIGO_MATERIAL \"Código\" FROM KOVRA_MAT.MATERIAL";

void poeValor(TNumEdit* e, double v) { e->setValue(v); }

void poeTexto(QLabel* l, const std::string& t) { l->setText(QString::fromStdString(t)); }

// Shows the lamp in two ways, a "ligado" property and a filled or hollow circle. A missing label
// is accepted.
void lampada(QLabel* led, bool ligada)
{
    if (!led)
        return;
    led->setProperty("ligado", ligada);
    led->setText(ligada ? QStringLiteral("●") : QStringLiteral("○"));
}

} // namespace

MaterialPanelWiring::MaterialPanelWiring(TF_Recepcao_Produto_Detalhe& janela) : janela_(janela)
{
    ReceptionDetailController& c = janela_.controle();
    // Uses the scheduler of the services when there is one and a Qt one otherwise. It is kept in a
    // member because `botao_` receives it by reference and needs it for its whole life.
    relogio_ = c.servicos.scheduler ? c.servicos.scheduler : std::make_shared<QtScheduler>();

    // The panel's group and family captions and the search button beside the code.
    const DetailWidgets& w = janela_.widgets();
    QWidget* painel = w.pnlMaterial;
    TNumEdit* material = w.edMaterial;
    // The cast is unchecked, so the panel must keep a box layout; another layout type would make
    // the insertions below invalid.
    auto* box = static_cast<QBoxLayout*>(painel->layout()); // a row (the window's panel builder)
    // Positions count from the code field. With the field at 1 this is 2: the button goes to 2,
    // the widget that was there moves to 3, and the group and family captions land at 4 and 5. The
    // insertions must stay in this order for the offsets to hold.
    const int depois = box->indexOf(material) + 1;
    auto* botao = new QToolButton(painel);
    botao->setObjectName("btnMaterial");
    botao->setText("...");
    lblGrupoMaterial_ = new QLabel(painel);
    lblGrupoMaterial_->setObjectName("lblGrupoMaterial");
    lblFamiliaMaterial_ = new QLabel(painel);
    lblFamiliaMaterial_->setObjectName("lblFamiliaMaterial");
    box->insertWidget(depois, botao);
    box->insertWidget(depois + 2, lblGrupoMaterial_);
    box->insertWidget(depois + 3, lblFamiliaMaterial_);
    ui::connectGuarded(botao, &QToolButton::clicked, this, [this](bool) { btnMaterialClick(); });
    material->setDecimals(0);
    ui::connectGuarded(material, &TNumEdit::exited, this, [this] { edMaterialExit(); });
    material->installEventFilter(this);
    TNumEdit* peso = w.edPesoMaterial;
    peso->setDecimals(3);
    // textChanged also fires when code sets a different text, so resetting the weight to 0 passes
    // through the same enabling rule as typing.
    ui::connectGuarded(peso, &QLineEdit::textChanged, this, [this](const QString&) { edPesoMaterialChange(); });
    ui::connectGuarded(peso, &TNumEdit::exited, this, [this] { edPesoMaterialExit(); });
    peso->installEventFilter(this);
    forms::TrataEnter(peso, forms::EnterDepois::Regra); // its key-down notes Enter, then the move
    w.edtTaraMaterial->setDecimals(3);
    ui::connectGuarded(w.b_PesagemMaterial, &QAbstractButton::clicked, this,
                       [this](bool) { b_PesagemMaterialClick(false); });

    BotaoPesagemMaterial::Acoes a;
    // Collects the weighing from the panel and the context at the moment of recording, so edits
    // made up to then count. The warehouse is passed both as a number and as text from the same
    // field.
    a.grava = [this] {
        ReceptionContext& ctx = janela_.controle().contexto;
        PesagemMaterial p;
        p.idRecepcao = ctx.idRecepcao();
        p.material = janela_.widgets().edMaterial->Value();
        p.peso = janela_.widgets().edPesoMaterial->Value();
        p.formaEntrada = ctx.formaEntrada();
        p.codigoAlmoxarifado = numero(ctx.campo("Código Almoxarifado"));
        p.almoxarifado = ctx.texto("Código Almoxarifado");
        p.materialTexto = db::formatFloat(p.material);
        p.encerrou = ctx.encerrou;
        p.tipoRecepcao = ctx.tipoRecepcao();
        // A header in edit or insert is stored first and stays in edit.
        return GravaPesagemMaterial(*ctx.session, p, [this, &ctx] {
            // Does nothing without a record or main table, or when the record is neither in edit
            // nor in insert; a header that is only being viewed is not stored.
            db::Query* registro = ctx.record;
            if (!registro || !janela_.MainTable ||
                (registro->state() != db::DataSetState::Edit && registro->state() != db::DataSetState::Insert))
                return;
            janela_.Grava();
            // Editing is reopened only if storing left the record in browse; one that is still in
            // edit or insert is not touched.
            if (registro->active() && registro->state() == db::DataSetState::Browse)
                registro->edit();
        });
    };
    a.recusa = [](const std::string& m) { forms::ExibeMensagemPadrao(m, 14, false); };
    a.portaConectada = [this] { return janela_.controle().balanca.conectada(); };
    a.enviaComando = [this](char comando) {
        auto& b = janela_.controle().balanca;
        // "I" sends the command through the client socket, any other setting through the serial
        // port. In both cases exactly one byte is written.
        if (b.parametros().balancaComunicacao == "I")
            b.ssClientBalanca.write(QByteArray(1, comando));
        else
            b.ComPortBalanca.write(QByteArray(1, comando));
    };
    a.lblPeso = [this](const std::string& t) { poeTexto(janela_.widgets().lblPeso, t); };
    a.habilitaBotao = [this](bool on) { janela_.widgets().b_PesagemMaterial->setEnabled(on); };
    a.lampada = [this](bool on) { lampada(janela_.LedMaterial, on); };
    // Clears the window's new-weighing flag first and then calls the scale hook, which is optional
    // and may be unset.
    a.desarma = [this] {
        janela_.setNovaPesagem(false);
        if (desarmaBalanca)
            desarmaBalanca();
    };
    a.depois = [this] { depoisDaPesagem(); };
    botao_ = std::make_unique<BotaoPesagemMaterial>(*relogio_, std::move(a));
}

MaterialPanelWiring::~MaterialPanelWiring() = default;

// True only when the material panel is the one in use: with both panels shown the product wins and
// this is false. A missing product panel counts as hidden.
bool MaterialPanelWiring::visivel() const
{
    auto* produto = janela_.widgets().pnlProduto;
    auto* material = janela_.widgets().pnlMaterial;
    return material && material->isVisibleTo(&janela_) && !(produto && produto->isVisibleTo(&janela_));
}

// Built anew for each click, so a changed code or scale setting applies at once. Only the protocol
// value 1 counts as the command protocol.
BotaoPesagemMaterial::Estado MaterialPanelWiring::estado() const
{
    BotaoPesagemMaterial::Estado e;
    const auto& p = janela_.controle().parametroPeriferico;
    e.protocolo = p.protocoloBalancaPrix == 1;
    e.comando = static_cast<char>(p.ComandoLeituraPrix);
    e.material = janela_.widgets().edMaterial->Value();
    return e;
}

// Reads the typed material and spreads the result over the panel. The previous weighing code goes
// into the reading and its successor is stored straight away, even for a blocked material, so the
// next exit starts from it.
void MaterialPanelWiring::edMaterialExit()
{
    ReceptionContext& ctx = janela_.controle().contexto;
    EntradaMaterial e;
    e.codigo = janela_.widgets().edMaterial->Value();
    e.taraRecepcao = ctx.parametrosVen.text("TARA_RECEPCAO");
    e.taraCarretilha = ctx.parametrosPcp.number("TARA_CARRETILHA");
    e.codigoPesagemAntigo = codigoPesagemAntigo_;
    e.gancheira = janela_.cbGancheira->isChecked();
    const MaterialDigitado r = LeMaterialDigitado(*ctx.session, e);
    codigoPesagemAntigo_ = r.codigoPesagemAntigo;
    // A blocked material empties code, tare and weight and returns the focus before the message
    // appears. The exception then ends the exit, so the scale is not armed for it.
    if (r.bloqueado) {
        for (TNumEdit* campo :
             {janela_.widgets().edMaterial, janela_.widgets().edtTaraMaterial, janela_.widgets().edPesoMaterial})
            poeValor(campo, 0);
        janela_.widgets().edMaterial->setFocus(Qt::OtherFocusReason);
        ui::showError(r.mensagem);
        throw SilentAbort();
    }
    if (r.zeraTaraProduto)
        poeValor(janela_.widgets().edtTara, 0);
    // Without a tare in the result, the one already in the field is kept.
    if (r.taraMaterial)
        poeValor(janela_.widgets().edtTaraMaterial, *r.taraMaterial);
    poeTexto(janela_.widgets().lblMaterial, r.nome);
    poeTexto(lblGrupoMaterial_, r.grupo);
    poeTexto(lblFamiliaMaterial_, r.familia);
    pesoMinimo_ = r.pesoMinimo;
    janela_.setNovoProdMaterial(0);
    // The material decides the precision of its weight, replacing the three decimals set at
    // construction.
    janela_.widgets().edPesoMaterial->setDecimals(r.decimaisPeso);
    // The scale is armed last, once tare, decimals and minimum weight belong to the new material,
    // and only if the material was found.
    if (r.encontrado && armaBalanca)
        armaBalanca();
}

void MaterialPanelWiring::btnMaterialClick()
{
    janela_.widgets().edMaterial->setFocus(Qt::OtherFocusReason);
    auto* pesquisa = forms::F_PesquisaGlobal5();
    // Holds a search form of its own when there is no global one. It is declared outside the block
    // so that it outlives the Open call below.
    std::unique_ptr<forms::TF_PesquisaGlobal5> local;
    if (!pesquisa) {
        local = std::make_unique<forms::TF_PesquisaGlobal5>(&janela_);
        pesquisa = local.get();
    }
    const db::Value escolhido = pesquisa->Open(kSqlPesquisaMaterial, 2, 1, 1, forms::pgWordSearch, "");
    if (escolhido.isNull())
        return;
    poeValor(janela_.widgets().edMaterial, numero(escolhido));
    // The focus is still in the code field after the choice, so the exit is run directly to load
    // the material at once. A blocked material therefore throws from here as well.
    edMaterialExit();
}

// The rule answers with on, off or no opinion. In the last case button and lamp keep their state,
// so that an entry form not governed by the typed weight is not disturbed.
void MaterialPanelWiring::edPesoMaterialChange()
{
    const auto ligado =
        BotaoMaterialPeloPeso(janela_.grupoFormaEntrada->checkedId(), janela_.widgets().edPesoMaterial->Value());
    if (!ligado)
        return;
    janela_.widgets().b_PesagemMaterial->setEnabled(*ligado);
    lampada(janela_.LedMaterial, *ligado);
}

// A weight above 0 completes the reading before the flag returns to 1. After Enter the flag is
// therefore still 0 during ConcluiLeituraPeso; after Tab it is already 1.
void MaterialPanelWiring::edPesoMaterialExit()
{
    if (janela_.widgets().edPesoMaterial->Value() > 0)
        janela_.ConcluiLeituraPeso();
    janela_.setNovoProdMaterial(1);
}

void MaterialPanelWiring::b_PesagemMaterialClick(bool doPacote)
{
    if (confirmando_)
        return; // a click or an answer while a weighing is being recorded
    confirmando_ = true;
    // Lowers the flag on return and on an exception alike. Left raised, it would make the panel
    // ignore every later click.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{confirmando_};
    botao_->b_PesagemMaterialClick(estado(), doPacote);
}

// Prepares the next weighing. If the code field is enabled, the material stays and weighing is
// activated again; otherwise code and captions are cleared. The layout for the reception type is
// applied last, over either outcome.
void MaterialPanelWiring::depoisDaPesagem()
{
    janela_.AtualizaItensRecepcao();
    poeValor(janela_.widgets().edPesoMaterial, 0);
    if (janela_.widgets().edMaterial->isEnabled()) {
        ui::guarded([this] { janela_.AtivaPesagem(); });
    } else {
        poeValor(janela_.widgets().edMaterial, 0);
        for (QLabel* l : {janela_.widgets().lblMaterial, lblGrupoMaterial_, lblFamiliaMaterial_})
            poeTexto(l, "");
    }
    janela_.ConfiguraTelaTipoRecepcao();
}

// Watches the code and weight fields. A key in the weight field is only noted, 0 for Enter and 1
// for any other, and then continues on its way; plain F3 in the code field is consumed.
bool MaterialPanelWiring::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == janela_.widgets().edPesoMaterial)
            janela_.setNovoProdMaterial(enter ? 0 : 1);
        if (watched == janela_.widgets().edMaterial && k->key() == Qt::Key_F3 &&
            (k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::NoModifier) {
            // The search can end in a SilentAbort when the chosen material is blocked, and Qt does
            // not support exceptions leaving an event handler, hence the guarded call.
            ui::guarded([this] { btnMaterialClick(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kovra::reception
