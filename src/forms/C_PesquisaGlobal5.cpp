/*
 * Lets the user pick one row of a query in a modal dialog and hands one of its columns to the
 * caller. In the main window Open stores the caller's parameters, opens the statement and runs the
 * modal loop; meanwhile a search or a title click rewrites the statement held by Query and reopens
 * it through reabre, which binds the stored parameters again. Flags changed by a derived
 * constructor switch the ROWID, single-hit and empty-word rules. The oldest window instead runs a
 * Query its caller prepared each time it is shown, and keeps the chosen row for GetResults after
 * closing the query.
 */
#include "forms/C_PesquisaGlobal5.h"

#include "platform/db/errors.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovra::forms {

// Returns a reference to the static pointer, so the code that creates the window assigns through
// this call and the destructor resets it the same way. It is null until someone assigns it.
TF_PesquisaGlobal5*& F_PesquisaGlobal5()
{
    static TF_PesquisaGlobal5* instance = nullptr;
    return instance;
}
TF_PesquisaGlobal2*& F_PesquisaGlobal2()
{
    static TF_PesquisaGlobal2* instance = nullptr;
    return instance;
}
TF_PesquisaGlobalXE*& F_PesquisaGlobalXE()
{
    static TF_PesquisaGlobalXE* instance = nullptr;
    return instance;
}
TF_PesquisaGlobal*& F_PesquisaGlobal()
{
    static TF_PesquisaGlobal* instance = nullptr;
    return instance;
}

namespace {
// Ignores case, so "rowid" and "RowId" match too; only the whole name counts, so a column such as
// ROWID_PAI stays visible.
bool isRowid(const std::string& name)
{
    return QString::fromStdString(name).compare("ROWID", Qt::CaseInsensitive) == 0;
}
} // namespace

// Builds the whole window without opening any data; the statement arrives with Open. The three
// flags still have their header defaults while this runs, because a derived constructor changes
// them only afterwards.
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : QDialog(parent)
{
    setObjectName("F_PesquisaGlobal5");
    setWindowTitle("Pesquisa ");
    resize(640, 420);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* toolbar = new QFrame(this);
    toolbar->setObjectName("ToolBar1");
    toolbar->setAutoFillBackground(true);
    QPalette pal = toolbar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    toolbar->setPalette(pal);
    auto* tl = new QHBoxLayout(toolbar);
    tl->setContentsMargins(2, 5, 2, 3);
    tl->setSpacing(0);
    // Adds the button to the toolbar layout at once, so the order of the calls is the order on
    // screen. A null hint leaves the button without a tooltip.
    auto botao = [&](const char* name, const char* caption, const char* hint) {
        auto* b = new ui::TSpeedButton(name, QString::fromUtf8(caption), toolbar);
        b->setFixedSize(70, 26);
        if (hint)
            b->setToolTip(QString::fromUtf8(hint));
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        tl->addWidget(b);
        return b;
    };
    B_OK = botao("B_OK", "&OK", nullptr);
    B_Cancela = botao("B_Cancela", "&Cancela", nullptr);
    auto* divisor = new QFrame(toolbar);
    divisor->setFrameShape(QFrame::VLine);
    divisor->setFixedWidth(8);
    tl->addWidget(divisor);
    B_Localiza = botao("B_Localiza", "&Localizar", "Localiza um registro");
    // Stays disabled until Word_SearchChange decides from the word and desabilitaVazio_; Open
    // calls that before showing the window.
    B_Localiza->setEnabled(false);
    B_Tabela = botao("B_Tabela", "&Tabela", nullptr);
    B_Tabela->hide();
    tl->addStretch(1);
    outer->addWidget(toolbar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    auto* pl = new QHBoxLayout(Panel1);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName("Word_Search");
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName("ComboBox2");
    // Open selects an operator by its 1-based place in this list and B_LocalizaClick passes the
    // visible text on to AplicaPesquisa, so both the order and the wording matter to other code.
    ComboBox2->addItems({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"});
    RadioMaiuscula = new QRadioButton(QString::fromUtf8("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName("RadioMaiuscula");
    // Radio buttons under one parent exclude each other in Qt, so checking one of the three in
    // Panel1 clears the others.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QString::fromUtf8("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName("RadioMinuscula");
    RadioIdentico = new QRadioButton(QString::fromUtf8("&Idêntico"), Panel1);
    RadioIdentico->setObjectName("RadioIdentico");
    pl->addWidget(Word_Search, 2);
    pl->addWidget(ComboBox1, 1);
    pl->addWidget(ComboBox2);
    pl->addWidget(RadioMaiuscula);
    pl->addWidget(RadioMinuscula);
    pl->addWidget(RadioIdentico);
    outer->addWidget(Panel1);

    Query = std::make_unique<db::Query>(db::kDataBase);
    // Set before any opening, so the ROWID rule already applies to the first result the grid
    // shows.
    Query->afterOpen = [this](db::Query&) { QueryAfterOpen(); };
    DataSource1 = std::make_unique<ui::DataSource>(nullptr, Query.get());
    DBGrid1 = new ui::TDBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setDataSource(DataSource1.get());
    DBGrid1->setReadOnly(true);
    outer->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Pesquisar1 = new ui::TMenuItem("Pesquisar1", "&Localizar", QKeySequence(Qt::Key_F3), this);
    OK1 = new ui::TMenuItem("OK1", "OK", QKeySequence(Qt::Key_Return), this);
    Cancela1 = new ui::TMenuItem("Cancela1", "Cancela", QKeySequence(Qt::Key_Escape), this);
    PopupMenu1->addAction(Pesquisar1);
    PopupMenu1->addSeparator()->setObjectName("N1");
    PopupMenu1->addAction(OK1);
    PopupMenu1->addAction(Cancela1);
    addAction(Pesquisar1); // F3 anywhere in the window; Enter and Esc go through keyPressEvent
    // With WidgetShortcut, and without adding the action to the window, the menu can show the key
    // while keyPressEvent decides what it does. A window-wide Enter would accept the row even
    // while the user is typing a word.
    OK1->setShortcutContext(Qt::WidgetShortcut);
    Cancela1->setShortcutContext(Qt::WidgetShortcut);
    PopupMenu2 = new QMenu(Word_Search);
    PopupMenu2->setObjectName("PopupMenu2");
    Localizar1 = new ui::TMenuItem("Localizar1", "Localizar", QKeySequence(Qt::Key_Return), PopupMenu2);
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    PopupMenu2->addAction(Localizar1);
    // The word box opens its own menu, PopupMenu2, in place of the line edit's standard one; the
    // rest of the window uses PopupMenu1 through contextMenuEvent.
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->exec(Word_Search->mapToGlobal(p)); });

    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this](bool) { B_OKClick(); });
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](bool) { B_CancelaClick(); });
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](bool) { B_LocalizaClick(); });
    // F3 stays registered in both styles. click() works on a hidden button as well, so visibility
    // has to be tested here to keep F3 from searching in the style without a search panel.
    ui::connectGuarded(Pesquisar1, &QAction::triggered, this, [this](bool) {
        if (B_Localiza->isEnabled() && B_Localiza->isVisible())
            B_Localiza->click();
    });
    ui::connectGuarded(OK1, &QAction::triggered, this, [this](bool) { B_OK->click(); });
    ui::connectGuarded(Cancela1, &QAction::triggered, this, [this](bool) { B_Cancela->click(); });
    ui::connectGuarded(Localizar1, &QAction::triggered, this, [this](bool) { Localizar1Click(); });
    ui::connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this](const QString&) { Word_SearchChange(); });
    DBGrid1->TitleClick = [this](ui::TDBGrid&, int column) { DBGrid1TitleClick(column); };
    // Goes through the button, as the menu and Enter do, so that accepting a row has a single
    // path.
    DBGrid1->OnDblClick = [this](ui::TDBGrid&) { B_OK->click(); };
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    // Clears the shared pointer only if it refers to this object; destroying a second window of
    // the class must not detach the registered one.
    if (F_PesquisaGlobal5() == this)
        F_PesquisaGlobal5() = nullptr;
}

Predicado TF_PesquisaGlobal5::Predicado_(const std::string& operador, const std::string& valor) const
{
    return MontaPredicado(operador, valor, kParametroPesquisa);
}

// Binds the caller's parameters again and opens the query. Callers close the query and set the new
// text first. A stored name that the current statement does not contain is skipped, so a rewritten
// statement may hold fewer parameters than the caller supplied.
void TF_PesquisaGlobal5::reabre()
{
    for (const auto& [nome, valor] : parametros_)
        if (auto* p = Query->findParam(nome))
            p->value = valor;
    Query->open();
}

// Runs one complete search and returns the chosen value. ResultField_, DefaultField and
// DefaultOperator count from 1. A cancelled dialog, an empty result or a ResultField_ outside the
// columns gives a default-constructed value. The statement is opened before the window appears, so
// an error in it leaves here as an exception without any dialog being shown.
db::Value TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField_, int DefaultField, int DefaultOperator,
                                   pgStyle Style, const std::string& OrderField, const db::Params& Parametros)
{
    Query->close();
    // Closes the query on every way out, including an exception from opening or from the modal
    // loop. On a normal return v has already been filled from the current row by the time this
    // destructor runs.
    struct Fecha {
        db::Query& q;
        ~Fecha()
        {
            try {
                q.close();
            } catch (...) {
                // A destructor must not throw; the search's own outcome stands.
            }
        }
    } fecha{*Query};
    // Kept in a member because searches and title sorts inside the modal loop bind these values
    // again, long after this line.
    parametros_ = Parametros;
    Query->setSql(SqlPesquisa(SQL, OrderField));
    reabre();
    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        // The list is filled from the opened query's fields, which is why opening comes first.
        for (const auto& f : Query->fields())
            ComboBox1->addItem(QString::fromStdString(f->fieldName()));
        // Selected before ROWID is removed, so DefaultField counts ROWID as well. With the fields
        // ROWID, NOME and DefaultField 2, index 1 selects NOME; after the removal NOME moves to
        // index 0 and stays selected.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        for (int i = ComboBox1->count() - 1; ocultaRowid_ && i >= 0; --i) {
            if (isRowid(ComboBox1->itemText(i).toStdString())) {
                ComboBox1->removeItem(i);
                break;
            }
        }
        // The meaning of the number depends on the list order of the variant: 3 gives index 2,
        // which is "Contendo" in this class and "Finalizado" in TF_PesquisaGlobal2.
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        // Tag carries the style to FormShow, which runs later from showEvent and has no access to
        // the arguments of Open.
        Tag = 1;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }
    // The word survives from the previous search and textChanged fires only on a change, so the
    // state of the search button has to be worked out here explicitly.
    Word_SearchChange();
    const int resultado = ui::execModal(*this);
    db::Value v;
    // Tested again after the loop because a search may have left the grid empty. Hiding ROWID does
    // not renumber anything: ResultField_ counts all fields of the query, and a caller can still
    // ask for the ROWID column.
    if (resultado == QDialog::Accepted && Query->active() && !Query->isEmpty() && ResultField_ >= 1 &&
        ResultField_ <= Query->fieldCount())
        v = Query->field(ResultField_ - 1).value();
    return v;
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return; // a window restored from minimized is no new showing
    // Qt does not support exceptions that leave an event handler, so the work goes through
    // ui::guarded.
    ui::guarded([this] { FormShow(); });
}

void TF_PesquisaGlobal5::FormShow()
{
    if (Tag == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        // With the old word selected, typing replaces it and Enter repeats the search.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

// Runs through the afterOpen hook, so the fields are marked again after every search and sort, not
// only after the first opening.
void TF_PesquisaGlobal5::QueryAfterOpen()
{
    if (!ocultaRowid_)
        return;
    bool hidden = false;
    for (const auto& f : Query->fields()) {
        if (isRowid(f->fieldName())) {
            f->visible = false;
            hidden = true;
        }
    }
    if (hidden)
        DataSource1->setDataSet(Query.get()); // the grid rebuilds its columns without them
}

void TF_PesquisaGlobal5::B_OKClick() { done(QDialog::Accepted); }

void TF_PesquisaGlobal5::B_CancelaClick() { done(QDialog::Rejected); }

// Rewrites the current statement with the chosen column, operator and word, and opens it again.
// AplicaPesquisa returns the new text and puts the value to bind into valor. With no hit the
// window stays open on an empty grid, so the user can change the word and try again.
void TF_PesquisaGlobal5::B_LocalizaClick()
{
    {
        ui::WaitCursor cursor;
        const ModoCaixa modo = RadioMinuscula->isChecked()  ? ModoCaixa::Minusculas
                               : RadioIdentico->isChecked() ? ModoCaixa::Identico
                                                            : ModoCaixa::Maiusculas;
        std::string valor;
        auto linhas =
            AplicaPesquisa(Query->sql(), ComboBox1->currentText().toStdString(), ComboBox2->currentText().toStdString(),
                           Word_Search->text().toStdString(), modo, kParametroPesquisa, valor);
        Query->close();
        Query->setSql(linhas);
        // The search value is not among the stored parameters, so it has to be bound here, after
        // the new text is set and before reabre opens the query.
        Query->paramByName(kParametroPesquisa).setAsString(valor);
        reabre();
    }
    const int n = Query->recordCount();
    // Exactly one row is accepted as if the user had pressed OK, unless the variant turned this
    // off. Open then reads that row after the modal loop ends.
    if (n == 1 && aceitaUnico_)
        B_OK->click();
    else if (n >= 2)
        Query->first();
}

// Sorts by the clicked column, starting from the current statement text, so a search already
// applied remains the basis. A column without a field name is ignored and the query stays open as
// it was.
void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    ui::WaitCursor cursor;
    const std::string campo = DBGrid1->columnFieldName(column);
    if (campo.empty())
        return;
    auto linhas = OrdenaPesquisa(Query->sql(), campo);
    Query->close();
    Query->setSql(linhas);
    reabre();
}

// Search from Enter in the word box. The click may accept a single hit and close the dialog, hence
// the visibility test before moving the focus. Otherwise the focus goes to the grid, so a second
// Enter accepts the current row. With the button disabled the click does nothing, but the focus
// still moves.
void TF_PesquisaGlobal5::Localizar1Click()
{
    B_Localiza->click();
    if (isVisible())
        DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    B_Localiza->setEnabled(!desabilitaVazio_ || !Word_Search->text().isEmpty());
}

// Handles Enter and Esc before QDialog, whose own handling would press a default button or reject
// the dialog directly. Enter means search while the word box has the focus and OK elsewhere.
// Combinations with a modifier go on to QDialog.
void TF_PesquisaGlobal5::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (Word_Search->hasFocus())
            Localizar1->trigger();
        else
            OK1->trigger();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Cancela1->trigger();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_PesquisaGlobal5::contextMenuEvent(QContextMenuEvent* e) { PopupMenu1->exec(e->globalPos()); }

// ---- TF_PesquisaGlobal2, TF_PesquisaGlobalXE

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaGlobal5(parent)
{
    setObjectName("F_PesquisaGlobal2");
    // The base constructor has already run with the defaults; these values take effect from the
    // first Open on, since nothing has been opened yet.
    ocultaRowid_ = false;
    aceitaUnico_ = false;
    desabilitaVazio_ = false;
    // Refilled so that operator 1 means "Contendo" here, while it means "Iniciado" in the base
    // window.
    ComboBox2->clear();
    ComboBox2->addItems({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"});
    B_Localiza->setObjectName("B_Pesquisa");
    B_Localiza->setText("&Pesquisar");
    B_Localiza->setEnabled(true);
    Pesquisar1->setText("&Pesquisar");
    Localizar1->setText("&Localizar");
}

// Hides the base Open rather than overriding it, as that one is not virtual: a call through a
// TF_PesquisaGlobal5 pointer takes the longer argument list. No parameters are passed on, so
// reabre has none to bind after a search or a sort.
db::Value TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField_, int DefaultField, int DefaultOperator,
                                   pgStyle Style)
{
    return TF_PesquisaGlobal5::Open(SQL, ResultField_, DefaultField, DefaultOperator, Style, "");
}

TF_PesquisaGlobalXE::TF_PesquisaGlobalXE(QWidget* parent) : TF_PesquisaGlobal5(parent)
{
    setObjectName("F_PesquisaGlobalXE");
}

// ---- TF_PesquisaGlobal

std::string OrdenaPorTituloTexto(const std::string& texto, const std::string& campo)
{
    auto lower = QString::fromStdString(texto).toLower().toStdString();
    // Drops one final line break, counting CR LF as one: for a text of 10 characters ending in CR
    // LF it returns 8. Positions other than the end of the text come back unchanged.
    auto semQuebraFinal = [&](size_t fim) {
        if (fim > 0 && fim == texto.size() && (texto[fim - 1] == '\n' || texto[fim - 1] == '\r')) {
            --fim;
            if (fim > 0 && texto[fim] == '\n' && texto[fim - 1] == '\r')
                --fim;
        }
        return fim;
    };
    const size_t w = lower.find("where");
    const size_t o = lower.find("order by");
    std::string cabeca = texto.substr(0, w != std::string::npos ? w : (o != std::string::npos ? o : texto.size()));
    std::string condicao;
    if (w != std::string::npos) {
        // Skips the five letters of "where" and one separator; min keeps the start inside the text
        // when nothing follows the word. The 9 used for "order by" further down works the same
        // way.
        const size_t ini = std::min(texto.size(), w + 6);
        const size_t fim = o != std::string::npos && o > w ? o : semQuebraFinal(texto.size());
        condicao = texto.substr(ini, fim > ini ? fim - ini : 0);
    }
    std::string ordem;
    if (o != std::string::npos) {
        const size_t ini = std::min(texto.size(), o + 9);
        const size_t fim = semQuebraFinal(texto.size());
        ordem = texto.substr(ini, fim > ini ? fim - ini : 0);
    }
    const auto trim = [](const std::string& s) { return text::trim(s); };
    std::string novo = cabeca;
    if (!trim(condicao).empty())
        novo += " where " + trim(condicao);
    const std::string campoAspas = EntreAspas(campo);
    // The comment written into the SQL is the memory of the last direction. Only the exact text
    // this function produces for the same field turns the sort to DESC; another field, a DESC sort
    // or a sort written by hand starts at ASC.
    const std::string direcao = texto.find(" order by " + campoAspas + " ASC /* ORDER ASC */") != std::string::npos
                                    ? " DESC /* ORDER DESC */"
                                    : " ASC /* ORDER ASC */";
    if (ordem != campoAspas)
        novo += " order by " + campoAspas + direcao;
    return novo;
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : QDialog(parent)
{
    setObjectName("F_PesquisaGlobal");
    setWindowTitle("Pesquisa");
    resize(600, 400);
    auto* outer = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    B_OK = new ui::TSpeedButton("B_OK", "&OK", this);
    B_Cancela = new ui::TSpeedButton("B_Cancela", "&Cancela", this);
    B_Pesquisa = new ui::TSpeedButton("B_Pesquisa", "&Pesquisar", this);
    for (auto* b : {B_OK, B_Cancela, B_Pesquisa}) {
        b->setFixedSize(70, 26);
        barra->addWidget(b);
    }
    barra->addStretch(1);
    outer->addLayout(barra);
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    auto* pl = new QHBoxLayout(Panel1);
    Word_Search = new QLineEdit("%", Panel1);
    Word_Search->setObjectName("Word_Search");
    pl->addWidget(Word_Search, 1);
    pl->addWidget(new QLabel("Modo de Pesquisa:", Panel1));
    RadioConteudo = new QRadioButton(QString::fromUtf8("Conteúdo"), Panel1);
    RadioConteudo->setToolTip("Considera o conteúdo do campo para executar a pesquisa");
    RadioConteudo->setChecked(true);
    RadioIniciado = new QRadioButton("Iniciado por", Panel1);
    RadioIniciado->setToolTip("Considera o início do campo para executar a pesquisa");
    RadioFinalizado = new QRadioButton("Finalizado por", Panel1);
    RadioFinalizado->setToolTip("Considera o final do campo para executar a pesquisa");
    pl->addWidget(RadioConteudo);
    pl->addWidget(RadioIniciado);
    pl->addWidget(RadioFinalizado);
    outer->addWidget(Panel1);
    Query = std::make_unique<db::Query>(db::kDataBase);
    DataSource1 = std::make_unique<ui::DataSource>(nullptr, Query.get());
    DBGrid1 = new ui::TDBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setDataSource(DataSource1.get());
    outer->addWidget(DBGrid1, 1);
    Pesquisar1 = new ui::TMenuItem("Pesquisar1", "&Pesquisar", QKeySequence(Qt::Key_F3), this);
    addAction(Pesquisar1);
    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this](bool) { done(QDialog::Accepted); });
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](bool) { done(QDialog::Rejected); });
    ui::connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this](bool) { B_PesquisaClick(); });
    // Pesquisar1 is enabled from WordSearch at each showing, so F3 does nothing in a window
    // without the search panel.
    ui::connectGuarded(Pesquisar1, &QAction::triggered, this, [this](bool) {
        if (Pesquisar1->isEnabled())
            B_PesquisaClick();
    });
    DBGrid1->TitleClick = [this](ui::TDBGrid&, int column) { OrdenaPorTitulo(column); };
    DBGrid1->OnDblClick = [this](ui::TDBGrid&) { B_OK->click(); };
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    if (F_PesquisaGlobal() == this)
        F_PesquisaGlobal() = nullptr;
}

// The query is opened here and not in Open, so the caller must have set the statement, ResultField
// and WordSearch before the window is shown. A restore from minimized is spontaneous and returns
// early, which keeps the current result.
void TF_PesquisaGlobal::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    ui::guarded([this] {
        Pesquisar1->setEnabled(WordSearch);
        Word_Search->clear();
        Panel1->setVisible(WordSearch);
        if (WordSearch) {
            Word_Search->setFocus(Qt::OtherFocusReason);
            // In a LIKE condition "%" matches any non-null value, so the first result is not
            // narrowed by a word from the previous use. findParam is tested because the statement
            // may lack the parameter.
            if (auto* p = Query->findParam("WordSearch"))
                p->setAsString("%");
        }
        Query->close();
        Query->open();
    });
}

// Enter in the word box searches and moves to the grid, so the next Enter accepts the row. Esc is
// left to QDialog, which rejects.
void TF_PesquisaGlobal::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Word_Search->hasFocus()) {
        B_PesquisaClick();
        DBGrid1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        B_OK->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Changes only the bound value; the statement stays as it is. The word is trimmed and put in upper
// case: " ana " becomes "ANA%" for beginning with, "%ANA" for ending with and "%ANA%" for
// contained in. An empty word in the last mode gives "%%", which matches like a single "%".
void TF_PesquisaGlobal::B_PesquisaClick()
{
    const std::string palavra =
        QString::fromStdString(Word_Search->text().toStdString()).trimmed().toUpper().toStdString();
    std::string valor = RadioIniciado->isChecked()     ? palavra + "%"
                        : RadioFinalizado->isChecked() ? "%" + palavra
                                                       : "%" + palavra + "%";
    Query->close();
    Query->paramByName("WordSearch").setAsString(valor);
    Query->open();
}

void TF_PesquisaGlobal::OrdenaPorTitulo(int column)
{
    ui::WaitCursor cursor;
    const std::string campo = DBGrid1->columnFieldName(column);
    if (campo.empty())
        return;
    // The values are copied before the text changes, so they can be bound again by name both to
    // the sorted statement and to the old one.
    std::vector<std::pair<std::string, db::Value>> valores;
    for (auto& p : Query->params())
        valores.emplace_back(p.name(), p.value);
    const std::string antigo = Query->sqlText();
    auto aplica = [&](const std::string& texto) {
        Query->close();
        Query->setSqlText(texto);
        for (const auto& [nome, valor] : valores)
            if (auto* p = Query->findParam(nome))
                p->value = valor;
        Query->open();
    };
    // If the sorted statement fails, the user sees the message, the former text and values are
    // opened again, and SilentAbort ends the action. Should the old statement fail as well, its
    // exception leaves in place of SilentAbort.
    try {
        aplica(OrdenaPorTituloTexto(antigo, campo));
    } catch (const std::exception&) {
        ui::showError("Erro no filtro!");
        aplica(antigo);
        throw SilentAbort();
    }
}

// Clearing Results first means that after a cancel GetResults returns empty values instead of the
// previous row. On acceptance all columns are copied before the query is closed, so GetResults
// keeps working until the next Open.
db::Value TF_PesquisaGlobal::Open()
{
    Results.clear();
    const int r = ui::execModal(*this);
    db::Value v;
    if (r == QDialog::Accepted && Query->active() && !Query->isEmpty()) {
        for (int i = 0; i < Query->fieldCount(); ++i)
            Results.push_back(Query->field(i).value());
        if (ResultField >= 1 && ResultField <= Query->fieldCount())
            v = Query->field(ResultField - 1).value();
    }
    Query->close();
    return v;
}

// Column 1 is Results[0]. Zero, negative and too large numbers give an empty value instead of an
// error.
db::Value TF_PesquisaGlobal::GetResults(int indice) const
{
    if (indice < 1 || indice > int(Results.size()))
        return {};
    return Results[size_t(indice - 1)];
}

} // namespace kovra::forms
