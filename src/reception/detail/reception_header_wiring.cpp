/*
 * Ties the header fields of the detail window to the lookup objects `cabecalho` and `extras`, so
 * that a search button, leaving a field or F3 runs the matching search or check. The constructor
 * builds both over the window's context with one shared search function, and liga() then finds the
 * widgets by object name and installs the handlers. Outcomes come back as a view state applied to
 * the window, or as values in the record, from which the unbound edits are refilled. liga() also
 * fills four hooks of the window's controller, so that the warehouse, transfer order, S.I.F and
 * category steps can run during the showing.
 */
#include "reception/detail/reception_header_wiring.h"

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

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace kovra::reception {

namespace {

// The search buttons that open F3's search, and whether F3 waits for the button to be enabled.
struct TeclaF3 {
    const char* campo;
    const char* botao;
    // Also covers visibility: click() does nothing on a disabled button but still works on a
    // hidden one, so only rows with true keep F3 from pressing a button that is not shown.
    bool soHabilitado;
};
// liga() puts the event filter on the fields listed here and eventFilter() looks the key's field
// up in the same table, so one row serves both. Two fields may share a button, as DBEdit6 and
// DBEdit8 do.
const TeclaF3 kTeclasF3[] = {
    {"DBEdit1", "B_Entidade", false},
    {"DBEdit6", "B_OrdemCompra", true},
    {"DBEdit8", "B_OrdemCompra", true},
    {"DBEdit3", "btnNota", true},
    {"dbAlmoxarifado", "B_Almoxarifado", true},
    {"DBEdit5", "SpeedButton1", false},
    {"dbDestino", "b_Destino", true},
    {"dbRomaneio", "btnRomaneio", true},
    {"dbOvExportacao", "btnOvExportacao", true},
    {"dbPedLocalExportacao", "btnPedLocal", true},
    {"edtIdioma", "b_Psqidioma", true},
    {"dbPecuarista", "btnPecuarista", false},
    {"edtPesagem", "btnPesagem", false},
    {"edtPedidoVenda", "btnPedidoVenda", true},
    {"dbProcedencia", "btnProcedencia", true},
};

// A null value gives an empty text, which clears the edit it is put in.
std::string textoDe(const db::Value& v) { return v.isNull() ? std::string{} : db::valueToString(v); }

} // namespace

// An empty `pesquisa` falls back to the global search. `extras` takes its search from
// cabecalho.pesquisa because the parameter has been moved from by then, so `cabecalho` must stay
// declared before `extras`.
HeaderLookupsWiring::HeaderLookupsWiring(TF_Recepcao_Produto_Detalhe& janela, Pesquisador pesquisa)
    : cabecalho(janela.controle().contexto, pesquisa ? std::move(pesquisa) : PesquisaGlobal(&janela)),
      extras(janela.controle().contexto, cabecalho.pesquisa), janela_(janela)
{
    liga();
}

HeaderLookupsWiring::~HeaderLookupsWiring() = default;

// Runs the warehouse lookup for the checked entry form and shows its outcome. The state is applied
// before the result is returned, so it reaches the window on an abort too; false means that the
// lookup aborted. With no entry form checked, checkedId() passes -1 on.
bool HeaderLookupsWiring::AplicaArmazenagem(bool abortarProcesso, bool comMensagem)
{
    const Armazenagem a =
        extras.localizaArmazenagem(abortarProcesso, janela_.grupoFormaEntrada->checkedId(), comMensagem);
    AplicaEstadoTela(janela_, a.estado);
    if (a.estado.formaEntrada) {
        // The lookup may impose an entry form. Its button is checked in either case, but the
        // record gets the form's letter only while it is being edited. setChecked() does not emit
        // clicked(), so handlers of that signal do not run.
        if (auto* b = janela_.grupoFormaEntrada->button(*a.estado.formaEntrada))
            b->setChecked(true);
        if (RegistroEditando(extras.contexto))
            GravaCampo(extras.contexto, "Forma Entrada", db::Value(LetraFormaEntrada(*a.estado.formaEntrada)));
    }
    return !a.abortou;
}

void HeaderLookupsWiring::BloqueiaRecepcaoOrdemTransferencia()
{
    if (!extras.VerificarOrdemTransferencia(extras.contexto.idRecepcao()))
        return;
    ui::HabilitaControles(&janela_, false);
    // Comes after the whole window is disabled: in the reverse order the exit button would be
    // switched off again and the operator could not leave by it.
    janela_.B_Sair->setEnabled(true);
    ui::showInformation(kMsgRecepcaoOrdemTransferencia);
}

// With `soVazio` a number already typed is kept, while an edit that is empty, holds no number or
// holds 0 is filled: "12" stays, "0" is replaced. Without it the supplier's number replaces
// whatever is there, and 0 clears the edit.
void HeaderLookupsWiring::PoeSifFornecedor(bool soVazio)
{
    auto* sif = janela_.findChild<QLineEdit*>("edtSif");
    ReceptionContext& c = extras.contexto;
    if (!sif || !c.session)
        return;
    if (soVazio && db::parseFloat(text::trim(sif->text().toStdString())).value_or(0) != 0)
        return;
    const int valor = RetornaSifFornecedor(*c.session, c.campo("Código Entidade"));
    sif->setText(valor != 0 ? QString::number(valor) : QString());
}

// Runs the category's exit, applies the state it returns and moves the focus to the control that
// state names. isVisibleTo() asks about visibility within the window, so the test also holds
// during the showing, when the window itself may not be on screen yet.
void HeaderLookupsWiring::AplicaCategoria()
{
    const ReceptionViewState estado = cabecalho.DBEditCategoriaExit();
    AplicaEstadoTela(janela_, estado);
    if (auto* w = janela_.findChild<QWidget*>(QString::fromStdString(estado.foco));
        w && w->isVisibleTo(&janela_) && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

// Belongs in the constructor alone, as a second call would connect the buttons twice. The extra
// search buttons are made first because the connections further down find their buttons by name.
void HeaderLookupsWiring::liga()
{
    TF_Recepcao_Produto_Detalhe& j = janela_;
    auto achaEdit = [&](const char* nome) { return j.findChild<QLineEdit*>(nome); };
    auto achaBotao = [&](const char* nome) { return j.findChild<QAbstractButton*>(nome); };

    // Search buttons the window's header does not lay out: beside their fields.
    for (auto [campo, botao] :
         {std::pair{"dbOvExportacao", "btnOvExportacao"}, std::pair{"dbPedLocalExportacao", "btnPedLocal"},
          std::pair{"DBEditCategoria", "SpeedButton4"}, std::pair{"edtIdioma", "b_Psqidioma"}}) {
        QWidget* e = achaEdit(campo);
        // A button the window already has is left as it is, so the field does not get two.
        if (!e || achaBotao(botao))
            continue;
        auto* b = new ui::TSpeedButton(botao, "...", e->parentWidget());
        if (auto* l = qobject_cast<QBoxLayout*>(e->parentWidget()->layout()))
            l->insertWidget(l->indexOf(e) + 1, b);
    }

    // The station's cold-room choice as the show left it.
    auto camara = [this] { cabecalho.permiteEnderecarCamara = janela_.controle().permiteEnderecarCamara; };
    // After the entity's checks: its supplier's S.I.F when none is typed, then its warehouse.
    cabecalho.localizaArmazenagem = [this] {
        // The S.I.F edit is only filled when empty here, because the operator may have typed a
        // number before choosing the entity.
        PoeSifFornecedor(true);
        AplicaArmazenagem(false, true);
    };

    auto clique = [&](const char* nome, std::function<void()> acao) {
        // A button that is not found is passed over without a message, so renaming a widget
        // silently drops its action.
        if (auto* b = achaBotao(nome))
            ui::connectGuarded(b, &QAbstractButton::clicked, this, [acao = std::move(acao)](bool) { acao(); });
    };
    // The button focuses its field first (the export-order, local-order and sales-order buttons
    // leave the focus where it is).
    auto foca = [&](const char* campo) {
        // `campo` is kept as a bare pointer, so pass string literals only. The edit that loses the
        // focus is told at once, so an unbound edit's exit runs before the search opens.
        return [this, campo] {
            if (auto* e = janela_.findChild<QWidget*>(campo))
                e->setFocus(Qt::OtherFocusReason);
        };
    };
    clique("B_Entidade", [this, f = foca("DBEdit1")] {
        f();
        cabecalho.B_EntidadeClick();
    });
    clique("B_Pedido", [this, f = foca("DBEdit2")] {
        f();
        cabecalho.B_PedidoClick();
    });
    clique("B_OrdemCompra", [this, f = foca("DBEdit6")] {
        f();
        cabecalho.B_OrdemCompraClick();
    });
    clique("btnNota", [this, f = foca("DBEdit3")] {
        f();
        cabecalho.btnNotaClick();
    });
    clique("B_Almoxarifado", [this, f = foca("dbAlmoxarifado")] {
        f();
        cabecalho.B_AlmoxarifadoClick();
    });
    clique("SpeedButton1", [this, f = foca("DBEdit5")] {
        f();
        cabecalho.SpeedButton1Click();
    });
    clique("b_Destino", [this, camara, f = foca("dbDestino")] {
        f();
        // `cabecalho` holds its own copy of the cold-room choice, so it is refreshed just before
        // each use rather than once when the window is wired.
        camara();
        cabecalho.b_DestinoClick();
    });
    clique("SpeedButton4", [this, f = foca("DBEditCategoria")] {
        f();
        // Only a search that returns true is followed by the category's exit, the same step that
        // leaving the field runs.
        if (cabecalho.SpeedButton4Click())
            AplicaCategoria();
    });
    clique("btnRomaneio", [this, f = foca("dbRomaneio")] {
        f();
        cabecalho.btnRoaneioClick();
    });
    clique("btnOvExportacao", [this] { cabecalho.btnOvExportacaoClick(); });
    clique("btnPedLocal", [this] { cabecalho.btnPedLocalClick(); });
    clique("btnPedidoVenda", [this] {
        extras.btnPedidoVendaClick(cabecalho);
        // This edit is not bound to the record, so it is refilled from the field after the search.
        if (auto* e = janela_.findChild<QLineEdit*>("edtPedidoVenda"))
            e->setText(QString::fromStdString(textoDe(extras.contexto.campo("SEQUENCIAL_PEDIDO_VENDA"))));
    });
    clique("b_Psqidioma", [this, f = foca("edtIdioma")] {
        f();
        const db::Value v = cabecalho.b_PsqidiomaClick();
        // A null result leaves both the edit and its description as they were.
        if (v.isNull())
            return;
        auto* e = janela_.findChild<QLineEdit*>("edtIdioma");
        e->setText(QString::fromStdString(textoDe(v)));
        // setText() does not emit editingFinished(), so the exit is called here to bring the
        // description up to date.
        janela_.findChild<QLabel*>("lblDescIdioma")
            ->setText(QString::fromStdString(cabecalho.edtIdiomaExit(e->text().toStdString())));
    });
    clique("btnPecuarista", [this, f = foca("dbPecuarista")] {
        f();
        extras.btnPecuaristaClick();
    });
    clique("btnPesagem", [this, f = foca("edtPesagem")] {
        f();
        extras.btnPesagemClick();
        if (auto* e = janela_.findChild<QLineEdit*>("edtPesagem"))
            e->setText(QString::fromStdString(textoDe(extras.contexto.campo("ID_PESAGEM"))));
    });
    clique("btnProcedencia", [this, f = foca("dbProcedencia")] {
        f();
        extras.btnProcedenciaClick();
    });

    // Exit checks of the data-aware fields: a refusal keeps the focus in the field.
    auto saida = [&](const char* nome, std::function<bool()> verifica) {
        auto* e = j.findChild<ui::TDBEdit*>(nome);
        if (!e)
            return;
        // `verifica` answers whether the field may be left; false is a refusal.
        e->OnExit = [e, verifica = std::move(verifica)](QObject*) {
            if (verifica())
                return;
            // The focus is still changing at this point, so setting it back waits for the event
            // loop. It has to be queued before the throw, which ends the exit. With the edit as
            // the timer's context, nothing runs if the edit is gone by then.
            QTimer::singleShot(0, e, [e] { e->setFocus(Qt::OtherFocusReason); });
            throw SilentAbort();
        };
    };
    saida("DBEdit1", [this] { return cabecalho.DBEdit1Exit(); });
    saida("DBEdit3", [this] { return cabecalho.DBEdit3Exit(); });
    saida("dbAlmoxarifado", [this] { return cabecalho.dbAlmoxarifadoExit(); });
    saida("DBEdit5", [this] { return cabecalho.DBEdit5Exit(); });
    saida("dbDestino", [this, camara] {
        camara();
        return cabecalho.dbDestinoExit();
    });
    // This exit never refuses: true leaves the focus where AplicaCategoria() has put it.
    saida("DBEditCategoria", [this] {
        AplicaCategoria();
        return true;
    });
    saida("dbRomaneio", [this] {
        cabecalho.dbRomaneioExit();
        return true;
    });
    saida("dbOvExportacao", [this] {
        cabecalho.dbOvExportacaoExit();
        return true;
    });
    saida("dbPedLocalExportacao", [this] {
        cabecalho.dbPedLocalExit();
        return true;
    });
    saida("dbPecuarista", [this] { return extras.dbPecuaristaExit(); });
    saida("dbProcedencia", [this] { return extras.dbProcedenciaExit(); });

    // The unbound edits: what is typed goes to its record field, then the exit runs.
    auto saidaLivre = [&](const char* nome, const char* campo, std::function<bool()> verifica) {
        auto* e = achaEdit(nome);
        if (!e)
            return;
        ui::connectGuarded(e, &QLineEdit::editingFinished, this, [this, e, campo, verifica = std::move(verifica)] {
            // editingFinished() comes on Enter and again when the focus leaves, and only text
            // typed since the last run counts. setText() resets the modified flag, so values put
            // in by code do not start the check.
            if (!e->isModified())
                return;
            // Cleared before the check, since a message shown by it takes the focus and would
            // bring the signal a second time.
            e->setModified(false);
            const std::string t = text::trim(e->text().toStdString());
            // " 123 " is stored as "123" and blank text as null. When the record is not being
            // edited nothing is stored, and the refill after the check replaces what was typed
            // with the record's value.
            if (RegistroEditando(extras.contexto))
                GravaCampo(extras.contexto, campo, t.empty() ? db::Value{} : db::Value(t));
            const bool aceito = verifica();
            e->setText(QString::fromStdString(textoDe(extras.contexto.campo(campo))));
            if (!aceito)
                QTimer::singleShot(0, e, [e] { e->setFocus(Qt::OtherFocusReason); });
        });
    };
    saidaLivre("edtPesagem", "ID_PESAGEM", [this] { return extras.edtPesagemExit(); });
    saidaLivre("edtPedidoVenda", "SEQUENCIAL_PEDIDO_VENDA", [this] {
        extras.edtPedidoVendaExit();
        return true;
    });
    if (auto* idioma = achaEdit("edtIdioma")) {
        // Typing takes digits only. An empty edit is valid as well, which matters because
        // editingFinished() is held back while the validator is not satisfied, and the description
        // would then not follow.
        idioma->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), idioma));
        ui::connectGuarded(idioma, &QLineEdit::editingFinished, this, [this, idioma] {
            janela_.findChild<QLabel*>("lblDescIdioma")
                ->setText(QString::fromStdString(cabecalho.edtIdiomaExit(idioma->text().toStdString())));
        });
    }
    if (auto* ckb = j.findChild<QCheckBox*>("ckbPedidoVenda")) {
        ui::connectGuarded(ckb, &QCheckBox::clicked, this, [this](bool marcado) {
            ReceptionContext& c = extras.contexto;
            // Either sign of a closing is enough: the context's flag or a closing date in the
            // record.
            const bool encerrada = c.encerrou || !c.campo("Data Encerramento").isNull();
            const ReceptionViewState e = CliquePedidoVenda(encerrada, marcado, RegistroEditando(c));
            AplicaEstadoTela(janela_, e);
            // CliquePedidoVenda() was told whether the record is being edited, so the fields it
            // returns are written without asking again.
            for (const auto& [campo, valor] : e.campos)
                GravaCampo(c, campo, valor);
        });
    }

    // F3 in a field clicks its search button.
    for (const auto& t : kTeclasF3)
        if (auto* e = j.findChild<QWidget*>(t.campo))
            e->installEventFilter(this);

    // Steps of the showing.
    DetailHooks& hooks = j.controle().hooks;
    // During the showing the lookup runs without messages; after the entity's checks it runs with
    // them.
    hooks.LocalizaArmazenagem = [this] { AplicaArmazenagem(false, false); };
    hooks.VerificarOrdemTransferencia = [this] { BloqueiaRecepcaoOrdemTransferencia(); };
    // Unlike the entity's checks, this replaces a number already in the edit.
    hooks.RetornaSifFornecedor = [this] { PoeSifFornecedor(false); };
    hooks.SaidaCategoria = [this] {
        auto* c = janela_.findChild<QWidget*>("DBEditCategoria");
        // The category's exit runs here only if the operator could have made it: record being
        // edited, field visible and enabled.
        if (RegistroEditando(extras.contexto) && c && c->isVisibleTo(&janela_) && c->isEnabled())
            AplicaCategoria();
    };
}

// A plain F3 in a listed field is consumed even when its button is not clicked, so the field does
// not see the key. Other keys, and F3 with Ctrl, Shift or Alt, go on to the field.
bool HeaderLookupsWiring::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() != Qt::Key_F3 || (k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)))
        return false;
    for (const auto& t : kTeclasF3) {
        if (watched->objectName() != QLatin1String(t.campo))
            continue;
        auto* b = janela_.findChild<QAbstractButton*>(t.botao);
        // F3 in DBEdit1 clicks B_Entidade even if that button is hidden, while F3 in dbDestino
        // does nothing unless b_Destino is both enabled and visible.
        if (b && (!t.soHabilitado || (b->isEnabled() && b->isVisibleTo(&janela_))))
            b->click();
        return true;
    }
    return false;
}

} // namespace kovra::reception
