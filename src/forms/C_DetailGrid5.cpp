/*
 * Edits, shows or deletes one record of a query that the caller owns. NovoRegistro, AlteraRegistro
 * and ConsultaRegistro point MainTable at the query, run the window modally and cancel whatever
 * edit is left. Saves and deletes meet in gravaNaTransacao, which binds the cached updates and
 * OnCommit into one transaction. For a user without the update right, SaveObjectsNow makes
 * FormActivate disable the controls and remember their states in savedObjects_, and
 * RestauraObjetos puts them back. Closing passes through FormCloseQuery, which may save, discard
 * or refuse.
 */
#include "forms/C_DetailGrid5.h"

#include "common/U_KOVRA.h"
#include "forms/ClausulasSql.h"
#include "platform/db/errors.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/translation.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace kovra::forms {

namespace {

const char* const kJanela = "TF_DetailGrid5";

void registraTextos()
{
    ui::registerTexts(kJanela,
                      {
                          {"IDS_0", "Deseja excluir registro?", "¿Desea eliminar el registro?", "Delete the record?"},
                          {"IDS_1", "Dados alterados. Deseja gravar o registro?",
                           "Datos modificados. ¿Desea grabar el registro?", "Data changed. Save the record?"},
                      });
}

std::shared_ptr<db::Session> sessaoDe(db::Query& tabela)
{
    auto s = tabela.session();
    return s ? s : db::Session::byAlias(db::kDataBase);
}

bool editando(const db::Query& t)
{
    return t.state() == db::DataSetState::Edit || t.state() == db::DataSetState::Insert;
}

// Puts the record back into edit state after a failed save, without hiding the save's error.
void voltaParaEdicao(db::Query& t) noexcept
{
    // Called from a catch block, where an exception leaving this noexcept function would end the
    // program. Only a record already posted needs reopening; one still in Edit or Insert is left
    // alone.
    try {
        if (t.state() == db::DataSetState::Browse && !t.isEmpty())
            t.edit();
    } catch (...) {
        // The save's own error is the one the operator must see.
    }
}

} // namespace

Direitos LeDireitos(const std::string& alias)
{
    db::Query q(alias);
    q.setSqlText(kSqlDireitos);
    q.open();
    Direitos d;
    // The flags are denials: 1 takes the right away.
    d.NO_Insert = q.fieldByName("NO_INSERT").asInteger() == 1;
    d.NO_Update = q.fieldByName("NO_UPDATE").asInteger() == 1;
    d.NO_Delete = q.fieldByName("NO_DELETE").asInteger() == 1;
    return d;
}

namespace {

// Writes the record's change in a transaction of its own (a savepoint inside one already open):
// escreve, the cached updates applied, OnCommit(operacao), commit. On an error everything it did
// is rolled back, desfaz puts the record back and the error propagates; the cached updates are
// forgotten only after the commit.
void gravaNaTransacao(db::Query& tabela, std::uint8_t operacao, const std::function<void()>& escreve,
                      const std::function<void(std::uint8_t)>& onCommit, void (*desfaz)(db::Query&) noexcept)
{
    db::Transaction tx = sessaoDe(tabela)->startTransaction();
    try {
        // escreve must come first, since applyUpdates sends what the post or delete left in the
        // cache. onCommit runs before the commit, so an error in it undoes the record's change as
        // well.
        escreve();
        tabela.applyUpdates();
        if (onCommit)
            onCommit(operacao);
        tx.commit();
    } catch (...) {
        try {
            // A commit that failed may already have ended the transaction, so it is rolled back
            // only while still active.
            if (tx.active())
                tx.rollback();
        } catch (...) {
            // The failure being raised is the one to report; a failed rollback adds nothing to it.
        }
        desfaz(tabela);
        throw;
    }
    tabela.commitUpdates();
}

// The deleted row comes back after a failed delete.
void descartaAlteracoes(db::Query& t) noexcept
{
    try {
        t.cancelUpdates();
    } catch (...) {
        // The delete's own error is the one the operator must see.
    }
}

} // namespace

void GravaRegistro(db::Query& tabela, const std::function<void(std::uint8_t)>& onCommit)
{
    gravaNaTransacao(
        tabela, 0,
        [&] {
            // A record already posted but not yet applied skips the post, and its cached change is
            // still written.
            if (editando(tabela))
                tabela.post();
        },
        onCommit, voltaParaEdicao);
}

void ExcluiRegistroTabela(db::Query& tabela, const std::function<void(std::uint8_t)>& onCommit)
{
    // OnCommit gets 1 for a delete and 0 for a save.
    gravaNaTransacao(
        tabela, 1, [&] { tabela.deleteRecord(); }, onCommit, descartaAlteracoes);
}

// ---- TF_DetailGrid5

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : TF_Global_Form5(parent)
{
    registraTextos();
    setObjectName("F_DetailGrid5");
    tipoJanela = TipoJanela::Simples;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    AddSeparator("Template_Separator1");
    B_Novo = AddButton("B_Novo", "&Novo", "Gravar e inserir um registro");
    B_Grava = AddButton("B_Grava", "&Grava", "Gravar e fechar a tela");
    AddSeparator("Template_Separator2");
    B_Sair = AddButton("B_Sair", "&Sair", "Fechar a janela");

    PopupMenu1 = AddPopupMenu("PopupMenu1");
    Novo1 = AddMenuItem(PopupMenu1, "Novo1", "&Novo", QKeySequence(Qt::Key_Insert));
    Grava1 = AddMenuItem(PopupMenu1, "Grava1", "&Grava", QKeySequence(Qt::CTRL | Qt::Key_S));
    PopupMenu1->addSeparator()->setObjectName("N1");
    Sair1 = AddMenuItem(PopupMenu1, "Sair1", "&Sair", QKeySequence(Qt::Key_Escape));
    // Offered to descendants for their item grids; no handlers and no window shortcuts here.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    Adiciona1 = new ui::TMenuItem("Adiciona1", "&Adiciona", QKeySequence(Qt::Key_Insert), PopupMenu2);
    Modifica1 = new ui::TMenuItem("Modifica1", "&Modifica", QKeySequence(Qt::Key_Return), PopupMenu2);
    Exclui1 = new ui::TMenuItem("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), PopupMenu2);
    for (auto* item : {Adiciona1, Modifica1, Exclui1}) {
        // Insert is also the key of Novo1; with a window-wide context Qt would find the key
        // ambiguous and trigger neither.
        item->setShortcutContext(Qt::WidgetShortcut);
        PopupMenu2->addAction(item);
    }

    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this](bool) { B_NovoClick(); });
    ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this](bool) { B_GravaClick(); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });
    // The menu items click the buttons instead of calling the handlers, so a disabled button also
    // stops its shortcut.
    ui::connectGuarded(Novo1, &QAction::triggered, this, [this](bool) { B_Novo->click(); });
    ui::connectGuarded(Grava1, &QAction::triggered, this, [this](bool) { B_Grava->click(); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this](bool) { B_Sair->click(); });

    OnShow = [this](QObject*) { FormShow(); };
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

void TF_DetailGrid5::LeDireitosDoUsuario()
{
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void TF_DetailGrid5::RestauraObjetos()
{
    for (size_t i = 0; i < savedObjects_.size(); ++i) {
        auto& s = savedObjects_[i];
        // Entry 0 holds no control, only the OnShow handler that FormActivate set aside. An empty
        // list makes the whole call do nothing, so it can run before any showing.
        if (i == 0) {
            if (s.OnShow)
                OnShow = s.OnShow;
            continue;
        }
        if (!s.SavedObject)
            continue;
        // The class name picks the cast, so these three names must stay equal to those
        // FormActivate writes.
        if (s.SavedClass == "TSpeedButton")
            static_cast<ui::TSpeedButton*>(s.SavedObject.data())->setEnabled(s.Enabled);
        else if (s.SavedClass == "TMenuItem")
            static_cast<ui::TMenuItem*>(s.SavedObject.data())->setEnabled(s.Enabled);
        else if (s.SavedClass == "TDBGrid")
            static_cast<ui::TDBGrid*>(s.SavedObject.data())->setReadOnly(s.ReadOnly);
    }
    savedObjects_.clear();
}

void TF_DetailGrid5::CancelaSeEditando()
{
    if (MainTable && editando(*MainTable))
        MainTable->cancel();
}

int TF_DetailGrid5::ExibeModal() { return ui::execModal(*this); }

void TF_DetailGrid5::NovoRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    LeDireitosDoUsuario();
    // A new record starts with the controls as they were before any read-only showing, and with
    // SaveObjectsNow off the update right does not disable them.
    RestauraObjetos();
    SaveObjectsNow = false;
    Novo();
    ExibeModal();
    CancelaSeEditando();
}

void TF_DetailGrid5::AlteraRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    LeDireitosDoUsuario();
    // FormActivate moves OnShow into entry 0; if it is still there, it comes back before the
    // window is shown again.
    if (!OnShow && !savedObjects_.empty() && savedObjects_[0].OnShow)
        OnShow = savedObjects_[0].OnShow;
    // Arms FormActivate, which makes the window read-only the first time it runs.
    SaveObjectsNow = NO_Update;
    Altera();
    try {
        ExibeModal();
    } catch (...) {
        RestauraObjetos();
        SaveObjectsNow = false;
        throw;
    }
    // The controls a read-only showing disabled are put back as they were before it, so that a
    // reused editor never keeps (or saves again) the read-only states.
    RestauraObjetos();
    SaveObjectsNow = false;
    CancelaSeEditando();
}

void TF_DetailGrid5::ConsultaRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    const bool grava = B_Grava->isEnabled(), novo = B_Novo->isEnabled();
    const bool grava1 = Grava1->isEnabled(), novo1 = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    // The destructor puts the four states back even when ExibeModal throws. They are saved one by
    // one because a menu item and its button may differ.
    struct Restore {
        TF_DetailGrid5* w;
        bool grava, novo, grava1, novo1;
        ~Restore()
        {
            w->B_Grava->setEnabled(grava);
            w->B_Novo->setEnabled(novo);
            w->Grava1->setEnabled(grava1);
            w->Novo1->setEnabled(novo1);
        }
    } restore{this, grava, novo, grava1, novo1};
    ExibeModal();
    // Nothing typed while consulting stays in the browse window's query.
    CancelaSeEditando();
}

void TF_DetailGrid5::ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno)
{
    // Without the question the caller's Retorno decides, and anything but mrYes deletes nothing.
    if (Pergunta)
        Retorno = ui::ask(ui::windowText(kJanela, "IDS_0"), {ui::mrYes, ui::mrNo});
    if (Retorno != ui::mrYes)
        return;
    MainTable = &MTable;
    ExcluiRegistroTabela(MTable, OnCommit);
}

void TF_DetailGrid5::Novo() { MainTable->insert(); }

void TF_DetailGrid5::Altera() { MainTable->edit(); }

void TF_DetailGrid5::AtualizaRegistro()
{
    if (!MainTable || !editando(*MainTable))
        return;
    // Text still in a control may not have reached the record, and a shortcut or tool button need
    // not move the focus out of it. Only controls bound to MainTable are asked, so item grids on
    // other queries are left alone.
    for (QWidget* w : findChildren<QWidget*>()) {
        auto* link = dynamic_cast<ui::FieldLink*>(w);
        if (link && link->dataSource() && link->dataSource()->dataSet() == MainTable)
            link->updateRecord();
    }
}

void TF_DetailGrid5::Grava()
{
    AtualizaRegistro();
    GravaRegistro(*MainTable, OnCommit);
}

void TF_DetailGrid5::Cancela() { MainTable->cancelUpdates(); }

void TF_DetailGrid5::ExecutaOnExit() { forms::ExecutaOnExit(this); }

void TF_DetailGrid5::CliqueTitulo(ui::TDBGrid& grid, int column) { OrdenaGrid(grid, column, OrdenaDetalhe); }

void TF_DetailGrid5::FormShow()
{
    if (FirstTabField && FirstTabField->isVisible() && FirstTabField->isEnabled())
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::showEvent(QShowEvent* e)
{
    TF_Global_Form5::showEvent(e);
    if (e->spontaneous())
        return; // a window restored from minimized is no new showing
    if (OnShow) {
        // The copy keeps the running handler alive if it replaces OnShow. FormActivate follows, so
        // controls the handler enables are still disabled for a read-only showing.
        auto handler = OnShow;
        ui::guarded([&] { handler(this); });
    }
    FormActivate();
}

bool TF_DetailGrid5::event(QEvent* e)
{
    // Showing and activating both lead to FormActivate; SaveObjectsNow lets only the first of them
    // save and disable.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return TF_Global_Form5::event(e);
}

void TF_DetailGrid5::FormActivate()
{
    if (!SaveObjectsNow)
        return;
    raise();
    savedObjects_.clear();
    TSavedObject zero;
    zero.OnShow = OnShow;
    savedObjects_.push_back(std::move(zero));
    // With OnShow empty, B_NovoClick or another show event has no handler that could enable
    // controls again.
    OnShow = nullptr;
    const auto componentes = findChildren<QObject*>();
    for (QObject* c : componentes) {
        const QMetaObject* mo = c->metaObject();
        TSavedObject s;
        s.SavedObject = c;
        // The comparison is exact, so controls of a derived class stay as they are. B_Sair and
        // Sair1 are left enabled to keep a way out.
        if (mo == &ui::TSpeedButton::staticMetaObject && c != B_Sair) {
            auto* b = static_cast<ui::TSpeedButton*>(c);
            s.SavedClass = "TSpeedButton";
            s.Enabled = b->isEnabled();
            b->setEnabled(false);
        } else if (mo == &ui::TMenuItem::staticMetaObject && c != Sair1) {
            auto* m = static_cast<ui::TMenuItem*>(c);
            s.SavedClass = "TMenuItem";
            s.Enabled = m->isEnabled();
            m->setEnabled(false);
        } else if (mo == &ui::TDBGrid::staticMetaObject) {
            auto* g = static_cast<ui::TDBGrid*>(c);
            s.SavedClass = "TDBGrid";
            s.ReadOnly = g->ReadOnly();
            g->setReadOnly(true);
        } else {
            continue;
        }
        savedObjects_.push_back(std::move(s));
    }
    // Disarmed at once: a second pass would save the disabled states as the original ones.
    SaveObjectsNow = false;
}

void TF_DetailGrid5::B_NovoClick()
{
    ExecutaOnExit();
    // A failed save throws here, so no new record is begun over the unsaved one. The handler below
    // gets B_Novo as its argument, where showEvent passes the window.
    Grava();
    Novo();
    if (OnShow) {
        auto handler = OnShow;
        handler(B_Novo);
    }
}

void TF_DetailGrid5::B_GravaClick()
{
    ExecutaOnExit();
    Grava();
    // Reached only when the save did not throw; the close still goes through FormCloseQuery.
    close();
}

void TF_DetailGrid5::B_SairClick() { close(); }

bool TF_DetailGrid5::FormCloseQuery()
{
    if (!MainTable || NO_Update)
        return true;
    if (editando(*MainTable)) {
        // Pending text goes into the record first, so that the check below sees it.
        ExecutaOnExit();
        AtualizaRegistro();
    }
    if (MainTable->cachedUpdates && (MainTable->updatesPending() || U_KOVRA::RegistroAlterado(MainTable))) {
        // Changed elsewhere since it was read: "No" (discard) or Cancel only.
        const bool somenteDescartar = SomenteDescartar();
        const int r = ui::ask(ui::windowText(kJanela, "IDS_1"),
                              somenteDescartar ? std::vector<int>{ui::mrNo, ui::mrCancel}
                                               : std::vector<int>{ui::mrYes, ui::mrNo, ui::mrCancel});
        if (r == ui::mrCancel)
            return false;
        if (r == ui::mrYes && !somenteDescartar) {
            // An error in this save reaches closeEvent, which keeps the window open.
            Grava();
        } else {
            // The open edit is cancelled first, then the cached updates from earlier posts.
            if (editando(*MainTable))
                MainTable->cancel();
            Cancela();
        }
    }
    // A record in edit state without changes may remain so; the method that opened the window
    // cancels it.
    return true;
}

void TF_DetailGrid5::closeEvent(QCloseEvent* e)
{
    bool fecha = false;
    if (!ui::guarded([&] { fecha = FormCloseQuery(); }))
        fecha = false; // an error (a failed save, a refused field) keeps the window open
    if (!fecha) {
        e->ignore();
        return;
    }
    TF_Global_Form5::closeEvent(e);
}

} // namespace kovra::forms
