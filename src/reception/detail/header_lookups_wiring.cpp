/*
 * Connects the header fields of the detail window to the lookup logic in `cabecalho` and `extras`.
 * A click or F3 starts a search, leaving a field runs its check, and the resulting view state or
 * record value is then put back on the screen. The constructor does all the wiring, starting with
 * the missing search buttons because the later steps connect to them. It also fills hooks in the
 * window's controller, through which the same warehouse, S.I.F and category steps run while the
 * window is being shown.
 */
#include "reception/detail/header_lookups_wiring.h"

#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/habilita.h"
#include "platform/ui/widgets.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/reading/supplier_label_reader.h"
#include "reception/windows/reception_windows.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <tuple>

namespace kovra::reception {

namespace {

// Turns a null into an empty text, so an edit filled from an empty record field ends up blank.
std::string textoDe(const db::Value& v) { return v.isNull() ? std::string{} : db::valueToString(v); }

} // namespace

// An empty `pesquisa` is replaced by the global search over this window. `extras` takes its search
// from `cabecalho` and not from the parameter, which has been moved from by then; `cabecalho` must
// therefore be constructed before `extras`.
HeaderLookupsWiring::HeaderLookupsWiring(TF_Recepcao_Produto_Detalhe& janela, Pesquisador pesquisa)
    : cabecalho(janela.controle().contexto, pesquisa ? std::move(pesquisa) : PesquisaGlobal(&janela)),
      extras(janela.controle().contexto, cabecalho.pesquisa), janela_(janela)
{
    liga();
}

HeaderLookupsWiring::~HeaderLookupsWiring() = default;

// Looks up the warehouse for the checked entry form and applies the resulting state even when the
// lookup aborted; the return value is false in that case. The two flags go straight to the lookup:
// the entity's check asks for messages, the showing of the window does not.
bool HeaderLookupsWiring::AplicaArmazenagem(bool abortarProcesso, bool comMensagem)
{
    const Armazenagem a =
        extras.localizaArmazenagem(abortarProcesso, janela_.grupoFormaEntrada->checkedId(), comMensagem);
    AplicaEstadoTela(janela_, a.estado);
    if (a.estado.formaEntrada) {
        // The group returns null for an id it has no button for, so an unknown entry form leaves
        // the checked option as it is.
        if (auto* b = janela_.grupoFormaEntrada->button(*a.estado.formaEntrada))
            b->setChecked(true);
        // The record gets the letter of the entry form, not its id, and only while it is being
        // edited; otherwise just the screen changes.
        if (RegistroEditando(extras.contexto))
            GravaCampo(extras.contexto, "Forma Entrada", db::Value(LetraFormaEntrada(*a.estado.formaEntrada)));
    }
    return !a.abortou;
}

// Leaves the window open but locked when the reception belongs to a transfer order. B_Sair is
// enabled after the general disabling, since the reverse order would lock the way out too.
void HeaderLookupsWiring::BloqueiaRecepcaoOrdemTransferencia()
{
    if (!extras.VerificarOrdemTransferencia(extras.contexto.idRecepcao()))
        return;
    ui::HabilitaControles(&janela_, false);
    janela_.B_Sair->setEnabled(true);
    ui::showInformation(kMsgRecepcaoOrdemTransferencia);
}

// Fills the S.I.F from the supplier of the record's entity. With `soVazio` a number already typed
// wins: "1234" is kept, while a blank, "0" or text that is no number counts as empty and is
// replaced. Without it the lookup always overwrites.
void HeaderLookupsWiring::PoeSifFornecedor(bool soVazio)
{
    QLineEdit* sif = janela_.widgets().edtSif;
    ReceptionContext& c = extras.contexto;
    if (!sif || !c.session)
        return;
    if (soVazio && db::parseFloat(text::trim(sif->text().toStdString())).value_or(0) != 0)
        return;
    const int valor = RetornaSifFornecedor(*c.session, c.campo("Código Entidade"));
    // A result of 0 means there is nothing to show, so the edit is cleared and no "0" appears in
    // it.
    sif->setText(valor != 0 ? QString::number(valor) : QString());
}

// Shared by the field's exit, its search button and the showing. The focus moves only if the state
// names a control that exists, is visible and is enabled; otherwise it stays put.
void HeaderLookupsWiring::AplicaCategoria()
{
    const ReceptionViewState estado = cabecalho.DBEditCategoriaExit();
    AplicaEstadoTela(janela_, estado);
    if (auto* w = ControleDaTela(janela_, estado.foco); w && w->isVisibleTo(&janela_) && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

void HeaderLookupsWiring::liga()
{
    // Must run first: ligaPesquisas connects to the four buttons created here, and their pointers
    // are not set before.
    poeBotoesDePesquisa();
    ligaPesquisas();
    ligaSaidas();
    ligaEditsLivres();
    ligaPassosDaExibicao();
}

// Search buttons the window's header does not lay out: beside their fields.
void HeaderLookupsWiring::poeBotoesDePesquisa()
{
    const DetailWidgets& w = janela_.widgets();
    // Each entry pairs a field with the address of the member that receives its new button, so one
    // loop can fill four different members. The field's parent widget becomes the button's parent
    // and deletes it.
    for (auto [campo, botao, nome] :
         {std::tuple{static_cast<QWidget*>(w.dbOvExportacao), &btnOvExportacao_, "btnOvExportacao"},
          std::tuple{static_cast<QWidget*>(w.dbPedLocalExportacao), &btnPedLocal_, "btnPedLocal"},
          std::tuple{static_cast<QWidget*>(w.DBEditCategoria), &SpeedButton4_, "SpeedButton4"},
          std::tuple{static_cast<QWidget*>(w.edtIdioma), &b_Psqidioma_, "b_Psqidioma"}}) {
        *botao = new ui::TSpeedButton(nome, "...", campo->parentWidget());
        // The button goes directly after its field: with the field at position 3 it is inserted at
        // 4. In a parent without a box layout it is created but not positioned.
        if (auto* l = qobject_cast<QBoxLayout*>(campo->parentWidget()->layout()))
            l->insertWidget(l->indexOf(campo) + 1, *botao);
    }
    // F3 in a field clicks its search button; some only while the button is enabled and shown.
    teclasF3_ = {
        {w.DBEdit1, w.B_Entidade, false},           {w.DBEdit6, w.B_OrdemCompra, true},
        {w.DBEdit8, w.B_OrdemCompra, true},         {w.DBEdit3, w.btnNota, true},
        {w.dbAlmoxarifado, w.B_Almoxarifado, true}, {w.DBEdit5, w.SpeedButton1, false},
        {w.dbDestino, w.b_Destino, true},           {w.dbRomaneio, w.btnRomaneio, true},
        {w.dbOvExportacao, btnOvExportacao_, true}, {w.dbPedLocalExportacao, btnPedLocal_, true},
        {w.edtIdioma, b_Psqidioma_, true},          {w.dbPecuarista, w.btnPecuarista, false},
        {w.edtPesagem, w.btnPesagem, false},        {w.edtPedidoVenda, w.btnPedidoVenda, true},
        {w.dbProcedencia, w.btnProcedencia, true},
    };
    // The table copies the button pointers, so it has to be filled after the loop above has set
    // the created ones. DBEdit2 and DBEditCategoria have no entry, which means F3 is not handled
    // here for them, though they do have search buttons.
    for (const TeclaF3& t : teclasF3_)
        t.campo->installEventFilter(this);
}

// Each search button: the header's search, its field focused first (the export-order,
// local-order and sales-order buttons leave the focus where it is).
void HeaderLookupsWiring::ligaPesquisas()
{
    const DetailWidgets& w = janela_.widgets();
    // The station's cold-room choice as the show left it.
    auto camara = [this] { cabecalho.permiteEnderecarCamara = janela_.controle().permiteEnderecarCamara; };
    // After the entity's checks: its supplier's S.I.F when none is typed, then its warehouse.
    cabecalho.localizaArmazenagem = [this] {
        PoeSifFornecedor(true);
        AplicaArmazenagem(false, true);
    };
    // Connects an action without arguments to a button and drops the checked flag of the signal.
    // With `this` as the receiver the connection ends with this object, which the actions capture.
    auto clique = [this](QAbstractButton* b, std::function<void()> acao) {
        ui::connectGuarded(b, &QAbstractButton::clicked, this, [acao = std::move(acao)](bool) { acao(); });
    };
    // Returns an action, so the focusing can be captured by the click handlers. Running it first
    // takes the focus from whatever field had it before the search begins.
    auto foca = [](QWidget* campo) { return [campo] { campo->setFocus(Qt::OtherFocusReason); }; };
    clique(w.B_Entidade, [this, f = foca(w.DBEdit1)] {
        f();
        cabecalho.B_EntidadeClick();
    });
    clique(w.B_Pedido, [this, f = foca(w.DBEdit2)] {
        f();
        cabecalho.B_PedidoClick();
    });
    clique(w.B_OrdemCompra, [this, f = foca(w.DBEdit6)] {
        f();
        cabecalho.B_OrdemCompraClick();
    });
    clique(w.btnNota, [this, f = foca(w.DBEdit3)] {
        f();
        cabecalho.btnNotaClick();
    });
    clique(w.B_Almoxarifado, [this, f = foca(w.dbAlmoxarifado)] {
        f();
        cabecalho.B_AlmoxarifadoClick();
    });
    clique(w.SpeedButton1, [this, f = foca(w.DBEdit5)] {
        f();
        cabecalho.SpeedButton1Click();
    });
    clique(w.b_Destino, [this, camara, f = foca(w.dbDestino)] {
        f();
        camara();
        cabecalho.b_DestinoClick();
    });
    clique(SpeedButton4_, [this, f = foca(w.DBEditCategoria)] {
        f();
        // The category's consequences are applied only when the search reports true; a cancelled
        // search must not change the screen or move the focus.
        if (cabecalho.SpeedButton4Click())
            AplicaCategoria();
    });
    clique(w.btnRomaneio, [this, f = foca(w.dbRomaneio)] {
        f();
        cabecalho.btnRoaneioClick();
    });
    clique(btnOvExportacao_, [this] { cabecalho.btnOvExportacaoClick(); });
    clique(btnPedLocal_, [this] { cabecalho.btnPedLocalClick(); });
    clique(w.btnPedidoVenda, [this, e = w.edtPedidoVenda] {
        extras.btnPedidoVendaClick(cabecalho);
        // This edit is not bound to the record, so it is filled by hand from the field after the
        // search, whatever its outcome; a null field blanks it.
        e->setText(QString::fromStdString(textoDe(extras.contexto.campo("SEQUENCIAL_PEDIDO_VENDA"))));
    });
    clique(b_Psqidioma_, [this, f = foca(w.edtIdioma), e = w.edtIdioma, descricao = w.lblDescIdioma] {
        f();
        const db::Value v = cabecalho.b_PsqidiomaClick();
        // With nothing chosen, both the code and its description stay as they were.
        if (v.isNull())
            return;
        e->setText(QString::fromStdString(textoDe(v)));
        // Setting the text from code does not raise editingFinished, so the description is fetched
        // here explicitly.
        descricao->setText(QString::fromStdString(cabecalho.edtIdiomaExit(e->text().toStdString())));
    });
    clique(w.btnPecuarista, [this, f = foca(w.dbPecuarista)] {
        f();
        extras.btnPecuaristaClick();
    });
    clique(w.btnPesagem, [this, f = foca(w.edtPesagem), e = w.edtPesagem] {
        f();
        extras.btnPesagemClick();
        e->setText(QString::fromStdString(textoDe(extras.contexto.campo("ID_PESAGEM"))));
    });
    clique(w.btnProcedencia, [this, f = foca(w.dbProcedencia)] {
        f();
        extras.btnProcedenciaClick();
    });
}

// Exit checks of the data-aware fields: a refusal keeps the focus in the field.
void HeaderLookupsWiring::ligaSaidas()
{
    const DetailWidgets& w = janela_.widgets();
    auto camara = [this] { cabecalho.permiteEnderecarCamara = janela_.controle().permiteEnderecarCamara; };
    // Wraps a check that returns true to accept the value. On refusal it both brings the focus
    // back and throws, so the code that raised the exit does not carry on as if the field had been
    // accepted.
    auto saida = [](ui::TDBEdit* e, std::function<bool()> verifica) {
        e->OnExit = [e, verifica = std::move(verifica)](QObject*) {
            if (verifica())
                return;
            // The zero timer waits until the focus change in progress has finished; focusing at
            // once could be undone by it. The field is the timer's context, so nothing runs if it
            // is destroyed meanwhile.
            QTimer::singleShot(0, e, [e] { e->setFocus(Qt::OtherFocusReason); });
            throw SilentAbort();
        };
    };
    saida(w.DBEdit1, [this] { return cabecalho.DBEdit1Exit(); });
    saida(w.DBEdit3, [this] { return cabecalho.DBEdit3Exit(); });
    saida(w.dbAlmoxarifado, [this] { return cabecalho.dbAlmoxarifadoExit(); });
    saida(w.DBEdit5, [this] { return cabecalho.DBEdit5Exit(); });
    saida(w.dbDestino, [this, camara] {
        camara();
        return cabecalho.dbDestinoExit();
    });
    // This exit and the next three have no refusal to report, so they return true and the focus
    // may leave.
    saida(w.DBEditCategoria, [this] {
        AplicaCategoria();
        return true;
    });
    saida(w.dbRomaneio, [this] {
        cabecalho.dbRomaneioExit();
        return true;
    });
    saida(w.dbOvExportacao, [this] {
        cabecalho.dbOvExportacaoExit();
        return true;
    });
    saida(w.dbPedLocalExportacao, [this] {
        cabecalho.dbPedLocalExit();
        return true;
    });
    saida(w.dbPecuarista, [this] { return extras.dbPecuaristaExit(); });
    saida(w.dbProcedencia, [this] { return extras.dbProcedenciaExit(); });
}

// The unbound edits: what is typed goes to its record field, then the exit runs; the language
// names itself; the sales-order switch.
void HeaderLookupsWiring::ligaEditsLivres()
{
    const DetailWidgets& w = janela_.widgets();
    // Stores the typed text, runs the check and then shows what the record holds. Unlike the bound
    // fields, a refusal here only brings the focus back and throws nothing.
    auto saidaLivre = [this](QLineEdit* e, const char* campo, std::function<bool()> verifica) {
        ui::connectGuarded(e, &QLineEdit::editingFinished, this, [this, e, campo, verifica = std::move(verifica)] {
            // editingFinished can come twice for one entry, on Enter and again on losing the
            // focus. The modified flag lets only the first one through and also skips a field that
            // was merely visited. It is cleared before the check, so a dialog opened there cannot
            // start a second round.
            if (!e->isModified())
                return;
            e->setModified(false);
            const std::string t = text::trim(e->text().toStdString());
            // Text is stored trimmed and blank text as null: " 123 " becomes "123", and three
            // spaces become null.
            if (RegistroEditando(extras.contexto))
                GravaCampo(extras.contexto, campo, t.empty() ? db::Value{} : db::Value(t));
            const bool aceito = verifica();
            // The check may have changed the field, so the record decides what is shown. If the
            // record was not being edited, the typed text was never stored and is replaced here by
            // the old value.
            e->setText(QString::fromStdString(textoDe(extras.contexto.campo(campo))));
            if (!aceito)
                QTimer::singleShot(0, e, [e] { e->setFocus(Qt::OtherFocusReason); });
        });
    };
    saidaLivre(w.edtPesagem, "ID_PESAGEM", [this] { return extras.edtPesagemExit(); });
    saidaLivre(w.edtPedidoVenda, "SEQUENCIAL_PEDIDO_VENDA", [this] {
        extras.edtPedidoVendaExit();
        return true;
    });
    QLineEdit* idioma = w.edtIdioma;
    // The pattern also accepts an empty text. That matters because editingFinished is held back
    // while the validator finds the text unacceptable, and an emptied language must still update
    // its description.
    idioma->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), idioma));
    ui::connectGuarded(idioma, &QLineEdit::editingFinished, this, [this, idioma, descricao = w.lblDescIdioma] {
        descricao->setText(QString::fromStdString(cabecalho.edtIdiomaExit(idioma->text().toStdString())));
    });
    // `clicked` is raised by the user and not by setChecked, so applying a state that changes this
    // box does not call the handler again.
    ui::connectGuarded(w.ckbPedidoVenda, &QCheckBox::clicked, this, [this](bool marcado) {
        ReceptionContext& c = extras.contexto;
        // Either sign is enough: the flag of the context or a closing date in the record.
        const bool encerrada = c.encerrou || !c.campo("Data Encerramento").isNull();
        const ReceptionViewState e = CliquePedidoVenda(encerrada, marcado, RegistroEditando(c));
        AplicaEstadoTela(janela_, e);
        for (const auto& [campo, valor] : e.campos)
            GravaCampo(c, campo, valor);
    });
}

// Steps of the showing.
void HeaderLookupsWiring::ligaPassosDaExibicao()
{
    // The hooks capture this object, so they may be called only while the wiring exists. They
    // differ from the entity's path: the warehouse lookup is silent and the S.I.F is overwritten
    // even when one is filled in.
    DetailHooks& hooks = janela_.controle().hooks;
    hooks.LocalizaArmazenagem = [this] { AplicaArmazenagem(false, false); };
    hooks.VerificarOrdemTransferencia = [this] { BloqueiaRecepcaoOrdemTransferencia(); };
    hooks.RetornaSifFornecedor = [this] { PoeSifFornecedor(false); };
    hooks.SaidaCategoria = [this, c = janela_.widgets().DBEditCategoria] {
        // The category's step is skipped for a record that is only being viewed and for a field
        // that is hidden or disabled.
        if (RegistroEditando(extras.contexto) && c->isVisibleTo(&janela_) && c->isEnabled())
            AplicaCategoria();
    };
}

// Handles F3 for the fields in the table and lets other keys pass. A listed field consumes the key
// even if its button may not be clicked, so F3 then does nothing further.
bool HeaderLookupsWiring::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    // Only Ctrl, Shift and Alt are tested, so combinations with them remain free for other uses.
    if (k->key() != Qt::Key_F3 || (k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)))
        return false;
    for (const TeclaF3& t : teclasF3_) {
        if (watched != t.campo)
            continue;
        // Qt's click() already ignores a disabled button. For entries without the flag, the
        // practical difference is that a hidden button can still be triggered from the keyboard.
        if (!t.soHabilitado || (t.botao->isEnabled() && t.botao->isVisibleTo(&janela_)))
            t.botao->click();
        return true;
    }
    return false;
}

} // namespace kovra::reception
