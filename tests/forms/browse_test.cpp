// Search window, browse window rights and buttons, criteria filter, title sort.
#include "fixture.h"

#include "forms/C_DetailGrid5.h"
#include "forms/C_EntryGrid5.h"
#include "forms/C_PesquisaGlobal5.h"
#include "forms/U_MensagemPadrao.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/sound.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace kovra;
using namespace kovra::forms;
using kovra::test::FormsDb;
using kovra::test::Runner;

namespace {

// The quoted aliases become the field names, so they appear in the search list, in the grid and,
// quoted again, in the generated conditions.
const char* const kBusca = "SELECT ID \"Código\", DESCRICAO \"Descrição\", ROWID FROM KOVRA_VEN.CATEGORIA";
} // namespace

// The Runner callback plays the user while Open is running, so it has to be in place before Open
// is called. Results that matter after the window has closed are copied into locals.
TEST_F(FormsDb, SearchWithOneHitReturnsItAndTheWordStaysABoundValue)
{
    TF_PesquisaGlobal5 w;
    QStringList campos;
    int colunas = 0;
    std::vector<std::string> gridFields;
    Runner runner([&](QDialog& d) {
        d.show();
        for (int i = 0; i < w.ComboBox1->count(); ++i)
            campos << w.ComboBox1->itemText(i);
        colunas = w.DBGrid1->fieldCount();
        for (int i = 0; i < colunas; ++i)
            gridFields.push_back(w.DBGrid1->columnFieldName(i));
        EXPECT_EQ(w.ComboBox1->currentText(), "Descrição");
        EXPECT_EQ(w.ComboBox2->currentText(), "Contendo");
        EXPECT_FALSE(w.B_Localiza->isEnabled()); // empty word
        // The percent sign is a LIKE wildcard, so this text checks that it reaches the database as
        // part of the value.
        w.Word_Search->setText("costela 100%");
        EXPECT_TRUE(w.B_Localiza->isEnabled());
        w.B_Localiza->click(); // one hit: accepted at once
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    // The first number picks the column whose value is returned, here ID, and the second the
    // search field selected at the start, here Descrição.
    db::Value v = w.Open(kBusca, 1, 2, 3, pgWordSearch, "");
    EXPECT_EQ(v, db::Value(2));
    EXPECT_EQ(campos, (QStringList{"Código", "Descrição"})); // ROWID is no search field
    EXPECT_EQ(colunas, 2);                                   // nor a visible column
    const std::string sql = w.Query->sqlText();
    // Looks for the word in capitals because the condition compares with Upper(...), so a word
    // pasted into the SQL would be expected in that form.
    EXPECT_EQ(sql.find("COSTELA"), std::string::npos);
    EXPECT_EQ(sql.find("100%"), std::string::npos);
    EXPECT_NE(sql.find("WHERE Upper(\"Descrição\") LIKE :PESQUISA_GLOBAL_VALOR"), std::string::npos);
    // The query is closed once Open returns; the chosen value is available only as its result.
    EXPECT_FALSE(w.Query->active());
}

// Pasted into the SQL, the quoted text would make the condition true for every row. As a bound
// value it is just a description that no row has, so the exact search finds 0 rows.
TEST_F(FormsDb, SearchTextWithQuotesFindsNothingHarmfulAndSortKeepsTheCondition)
{
    TF_PesquisaGlobal5 w;
    // No record count is -1, so the checks after Open also fail if the callback did not get this
    // far.
    int afterQuote = -1, afterWord = -1;
    std::string sqlAfterSort;
    Runner runner([&](QDialog& d) {
        d.show();
        // Open starts on field 1, Código, in this test; index 1 counts from 0 and moves the search
        // to Descrição.
        w.ComboBox1->setCurrentIndex(1);
        w.RadioIdentico->setChecked(true);
        w.Word_Search->setText("x' OR '1'='1");
        w.B_Localiza->click();
        afterQuote = w.Query->recordCount();
        w.RadioMaiuscula->setChecked(true);
        w.Word_Search->setText("a");
        w.B_Localiza->click(); // several hits: the window stays on the first
        afterWord = w.Query->recordCount();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(w.Query->recNo(), 1);
        // Sorts by the second column. The row count and the WHERE text checked afterwards show
        // that the order is added to the search condition instead of replacing it.
        w.DBGrid1TitleClick(1);
        sqlAfterSort = w.Query->sqlText();
        EXPECT_EQ(w.Query->recordCount(), afterWord);
        EXPECT_EQ(w.Query->fieldByName("Descrição").asString(), "Costela 100%");
        // Leaving by cancel makes Open return null even though the window stands on a row.
        w.Cancela1->trigger(); // Esc
        return d.result();
    });
    db::Value v = w.Open(kBusca, 1, 1, 3, pgWordSearch, "");
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(afterQuote, 0);
    EXPECT_EQ(afterWord, 3);
    EXPECT_NE(sqlAfterSort.find("WHERE Upper(\"Descrição\") LIKE"), std::string::npos);
    EXPECT_NE(sqlAfterSort.find("ORDER BY \"Descrição\""), std::string::npos);
    EXPECT_EQ(count(), 3);
}

// With pgSingle the window is a plain list: no search panel, no search button and no search
// shortcut. The caller's SQL has a parameter of its own, which must be bound before the list can
// be filled.
TEST_F(FormsDb, SearchListOnlyHidesThePanelAndBindsTheCallersParameters)
{
    TF_PesquisaGlobal5 w;
    // These start as true so that the checks for false fail if the callback does not run.
    bool panel = true, localiza = true, f3 = true;
    int rows = 0;
    Runner runner([&](QDialog& d) {
        d.show();
        panel = w.Panel1->isVisible();
        localiza = w.B_Localiza->isVisible();
        f3 = w.Pesquisar1->isEnabled();
        rows = w.Query->recordCount();
        // Chooses the second of the two rows with ID of at least 2. Open is told to return column
        // 2, so the result is that row's CODIGO and not its ID.
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(1, 0));
        w.OK1->trigger(); // Enter on the grid
        return d.result();
    });
    db::Value v = w.Open("SELECT ID, CODIGO FROM KOVRA_VEN.CATEGORIA WHERE ID >= :minimo", 2, 1, 1, pgSingle, "ID",
                         {{"minimo", 2}});
    EXPECT_FALSE(panel);
    EXPECT_FALSE(localiza);
    EXPECT_FALSE(f3);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(v, db::Value("XYZ"));
}

namespace {
// The smallest browse window: a query, a grid and a title click that sorts. The tests derive from
// it or replace its TitleClick.
class Browse : public TF_EntryGrid5 {
public:
    explicit Browse(const std::string& where = {})
    {
        // The condition is a line of its own even when it is empty, so a query without filter has
        // three lines, the last of them "".
        MainTable->setSql(
            {"SELECT ID, CODIGO, DESCRICAO, PESO_MINIMO, DATA_CADASTRO", "  FROM KOVRA_VEN.CATEGORIA", where});
        Grid = new ui::TDBGrid(ClientArea);
        Grid->setDataSource(DS_MainTable.get());
        Grid->TitleClick = [this](ui::TDBGrid& g, int c) { CliqueTitulo(g, c); };
        ClientLayout->addWidget(Grid);
    }
};
} // namespace

TEST_F(FormsDb, BrowseButtonsFollowRightsAndRows)
{
    // A 1 in ins, upd or del withdraws that right. The booleans say which of the buttons for new,
    // change and delete must be enabled, with the menu items following them.
    const struct {
        int ins, upd, del;
        bool empty;
        bool novo, altera, exclui;
    } cases[] = {
        {0, 0, 0, false, true, true, true},  {1, 0, 0, false, false, true, true}, {0, 1, 0, false, true, true, true},
        {0, 0, 1, false, true, true, false}, {0, 0, 1, true, true, false, false}, {0, 0, 0, true, true, false, false},
    };
    for (const auto& c : cases) {
        // Set before the window is built because the rights are read when it is shown.
        rights = {c.ins, c.upd, c.del, 0};
        Browse w(c.empty ? "WHERE 1 = 0" : "");
        w.show();
        QApplication::processEvents();
        EXPECT_EQ(w.B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(w.Novo1->isEnabled(), c.novo);
        // A withdrawn change right does not disable this button; it is reported through NoUpdate,
        // checked below. Only an empty query disables change.
        EXPECT_EQ(w.B_Altera->isEnabled(), c.altera);
        EXPECT_EQ(w.Altera1->isEnabled(), c.altera);
        EXPECT_EQ(w.B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(w.Exclui1->isEnabled(), c.exclui);
        EXPECT_EQ(w.B_Print->isEnabled(), !c.empty); // a listing needs a row
        EXPECT_EQ(w.Imprime1->isEnabled(), !c.empty);
        EXPECT_EQ(w.NoUpdate(), c.upd == 1);
        w.close();
    }
}

// AplicaFiltro puts the criteria into the query's SQL and opens it again. On a bad criterion it
// reports through a dialog, returns false and leaves both the text and the open rows as they were.
TEST_F(FormsDb, CriteriaFilterRewritesTestsAndKeepsTheQueryOnErrors)
{
    Browse w;
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.MainTable->recordCount(), 3);
    // Collects the message texts in place of real dialogs, which would wait for a user. The list
    // is compared as a whole further down, so the accepted filters must not add a message.
    ui::ScopedScriptedDialogs script;

    // Typed text with a quote and a percent sign stays a value.
    EXPECT_TRUE(AplicaFiltro(*w.MainTable, {{"E", "DESCRICAO", "CONTENDO", "a 100%", ""}}));
    EXPECT_EQ(w.MainTable->recordCount(), 1);
    EXPECT_TRUE(AplicaFiltro(*w.MainTable, {{"E", "CODIGO", "IGUAL", "D'AVILA", ""}, {"OU", "ID", "MAIOR", "2", ""}}));
    EXPECT_EQ(w.MainTable->recordCount(), 2);
    // Kept to show that the refused filters below leave the one in force untouched, not merely
    // some valid query.
    const auto sql = w.MainTable->sql();

    // Written in the right form, but February has no 31st. Dates are checked as calendar days and
    // have a message of their own.
    EXPECT_FALSE(AplicaFiltro(*w.MainTable, {{"E", "DATA_CADASTRO", "IGUAL", "31/02/2024", ""}}));
    // A query whose text cannot take a filter block after it (its own ORDER BY without markers).
    db::Query semMarcas(session);
    semMarcas.setSql({"SELECT ID, CODIGO FROM KOVRA_VEN.CATEGORIA ORDER BY ID"});
    semMarcas.open();
    EXPECT_FALSE(AplicaFiltro(semMarcas, {{"E", "ID", "IGUAL", "1", ""}}));
    EXPECT_EQ(semMarcas.sql().size(), 1u);
    // The query is open again with all its rows after the failed attempt, not just restored as
    // text.
    EXPECT_EQ(semMarcas.recordCount(), 3);
    EXPECT_EQ(script->texts(), (std::vector<std::string>{"Data Inválida!\n\rFormato válido : DD/MM/AAAA",
                                                         "Erro no Critério de Seleção!"}));
    EXPECT_EQ(w.MainTable->sql(), sql);
    EXPECT_EQ(w.MainTable->recordCount(), 2);

    // New criteria replace the old ones: three rows come back although the filter before had left
    // two. ENTRE is the operator that uses the second value.
    EXPECT_TRUE(AplicaFiltro(*w.MainTable, {{"E", "DATA_CADASTRO", "ENTRE", "01/03/2024", "31/03/2024"}}));
    EXPECT_EQ(w.MainTable->recordCount(), 3);
    EXPECT_TRUE(AplicaFiltro(*w.MainTable, {}));
    // An empty list removes the filter block altogether and gives back the three original lines,
    // the empty one included.
    EXPECT_EQ(w.MainTable->sql(), (std::vector<std::string>{"SELECT ID, CODIGO, DESCRICAO, PESO_MINIMO, DATA_CADASTRO",
                                                            "  FROM KOVRA_VEN.CATEGORIA", ""}));
    w.close();
}

// The criteria belong to the browse window. The dialog starts from them, and its changes reach the
// window only through B_OK.
TEST_F(FormsDb, FilterDialogKeepsCriteriaOnlyWhenApplied)
{
    Browse w;
    w.show();
    QApplication::processEvents();
    {
        Runner runner([&](QDialog& d) {
            // The cast holds because the dialog opened by B_Filtro is a TF_FiltroGlobal2; another
            // kind of window here would make it invalid.
            auto& f = static_cast<TF_FiltroGlobal2&>(d);
            f.AdicionaCriterio();
            EXPECT_EQ(f.Q_Criterio[0].campo, "ID"); // the first field by default
            EXPECT_EQ(f.Q_Criterio[0].operador, "IGUAL");
            // In a criterion's row, cell 2 holds the operator, cell 3 the first value and cell 4
            // the second. The second can be typed in only while the operator is ENTRE.
            auto* op = qobject_cast<QComboBox*>(f.DBCtrlGrid1->cellWidget(0, 2));
            auto* v1 = qobject_cast<QLineEdit*>(f.DBCtrlGrid1->cellWidget(0, 3));
            auto* v2 = qobject_cast<QLineEdit*>(f.DBCtrlGrid1->cellWidget(0, 4));
            EXPECT_TRUE(v2->isReadOnly());
            op->setCurrentText("ENTRE");
            EXPECT_FALSE(v2->isReadOnly());
            v1->setText("2");
            v2->setText("3");
            f.B_OK->click();
            return d.result();
        });
        // The dialog is opened by this click and answered by the Runner, whose scope ends before
        // the next one is set up.
        w.B_Filtro->click();
    }
    // IDs 2 to 3, with both limits included.
    EXPECT_EQ(w.MainTable->recordCount(), 2);
    ASSERT_EQ(w.Q_Criterio_Filtro2.size(), 1u);
    EXPECT_EQ(w.Q_Criterio_Filtro2[0].operador, "ENTRE");
    {
        Runner runner([&](QDialog& d) {
            auto& f = static_cast<TF_FiltroGlobal2&>(d);
            EXPECT_EQ(f.Q_Criterio.size(), 1u); // starts from the criteria in force
            f.AdicionaCriterio();
            // The dialog held two criteria at this point. The window must still have one, so the
            // dialog has been working on a copy.
            f.B_Cancela->click();
            return d.result();
        });
        w.B_Filtro->click();
    }
    EXPECT_EQ(w.Q_Criterio_Filtro2.size(), 1u);
    EXPECT_EQ(w.MainTable->recordCount(), 2);
    // A title click sorts and keeps the filter.
    w.CliqueTitulo(*w.Grid, 2);
    EXPECT_EQ(w.MainTable->recordCount(), 2);
    EXPECT_EQ(w.MainTable->fieldByName("DESCRICAO").asString(), "Costela 100%");
    EXPECT_EQ(w.MainTable->sql().back(), "ORDER BY \"DESCRICAO\"");
    w.close();
    EXPECT_TRUE(w.Q_Criterio_Filtro2.empty()); // dropped when the window closes
}

// This variant differs in two ways: the search button is enabled without a word, and a single hit
// does not close the window, so B_OK has to be pressed. The word is typed in small letters and
// still finds "Picanha".
TEST_F(FormsDb, OlderSearchVariantKeepsTheWindowOpenOnOneHit)
{
    TF_PesquisaGlobal2 w;
    bool visibleAfterSearch = false;
    Runner runner([&](QDialog& d) {
        d.show();
        EXPECT_EQ(w.ComboBox2->currentText(), "Contendo");
        EXPECT_TRUE(w.B_Localiza->isEnabled()); // even with no word
        w.Word_Search->setText("picanha");
        w.B_Localiza->click();
        visibleAfterSearch = d.isVisible();
        w.B_OK->click();
        return d.result();
    });
    EXPECT_EQ(w.Open(kBusca, 2, 2, 1, pgWordSearch), db::Value("Picanha"));
    EXPECT_TRUE(visibleAfterSearch);
}

// Restoring a minimized window is no new showing: the show handlers of the bases run once per
// showing (the browse window would otherwise drop its criteria and read the rights again, the
// record editor prepare its record again, the message box sound again).
TEST_F(FormsDb, RestoringAMinimizedWindowRunsNoShowHandlerAgain)
{
    // Counts the calls and then runs the real handler, so the base class still does its work at
    // each showing.
    struct Single : TF_Single_Form5 {
        int shows = 0;
        void FormShow() override { ++shows, TF_Single_Form5::FormShow(); }
    };
    struct Lista : Browse {
        int shows = 0;
        void FormShow() override { ++shows, Browse::FormShow(); }
    };
    Single single;
    Lista lista;
    TF_DetailGrid5 editor;
    int editorShows = 0;
    // The editor offers a hook for its showing, so no derived class is needed to count.
    editor.OnShow = [&](QObject*) { ++editorShows; };
    TF_MensagemPadrao mensagem;
    mensagem.DisparaSomErro = true;
    // The raw pointer is kept to read the counter, but the sound service owns the object from the
    // next lines on. It is gone once the former service is put back, so the counter must not be
    // read after that.
    auto* som = new ui::RecordingSound;
    som->playResult = false;
    auto somAnterior = ui::setSoundService(std::unique_ptr<ui::SoundService>(som));
    const struct {
        const char* name;
        QWidget* window;
        std::function<int()> shows;
    } windows[] = {{"plain", &single, [&] { return single.shows; }},
                   {"browse", &lista, [&] { return lista.shows; }},
                   {"editor", &editor, [&] { return editorShows; }},
                   {"message", &mensagem, [&] { return som->beeps; }}};
    for (const auto& w : windows) {
        w.window->show();
        QApplication::processEvents();
        // Stops at once if the first showing was not counted, because the later numbers build on
        // it.
        ASSERT_EQ(w.shows(), 1) << w.name;
        w.window->showMinimized();
        QApplication::processEvents();
        w.window->showNormal();
        QApplication::processEvents();
        EXPECT_EQ(w.shows(), 1) << w.name;
        // Hiding and showing is a new showing, unlike minimizing and restoring, so the count has
        // to rise to 2.
        w.window->hide();
        w.window->show(); // a new showing runs it again
        QApplication::processEvents();
        EXPECT_EQ(w.shows(), 2) << w.name;
        w.window->hide();
    }
    EXPECT_EQ(rights.calls, 2); // the browse window read the rights once per showing
    ui::setSoundService(std::move(somAnterior));
}

// A delete that fails brings its row back into the browse window's query, and the buttons follow
// the row: change and delete stay available for it.
TEST_F(FormsDb, AFailedDeleteLeavesTheButtonsOfTheRowThatCameBack)
{
    Browse w("WHERE ID = 1");
    // Names a table that does not exist, so the database rejects the delete after the row has
    // already been taken out of the query.
    w.UPD_MainTable->deleteSql = {"DELETE FROM KOVRA_VEN.CATEGORIA_INEXISTENTE WHERE ID = :OLD_ID"};
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.B_Exclui->isEnabled());
    TF_DetailGrid5 editor;
    // The error must reach the caller as an exception after the row has been brought back.
    EXPECT_ANY_THROW(editor.ExcluiRegistro(*w.MainTable, false, ui::mrYes));
    // The query holds only the row with ID 1. Had it not come back, the window would be empty, and
    // an empty window disables change and delete.
    EXPECT_FALSE(w.MainTable->isEmpty());
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(w.B_Altera->isEnabled());
    EXPECT_TRUE(w.Altera1->isEnabled());
    EXPECT_TRUE(w.B_Exclui->isEnabled());
    EXPECT_TRUE(w.Exclui1->isEnabled());
    w.close();
}

// A number typed for a numeric field is read in the Brazilian form, with or without thousands
// separators; anything else (and a number no field can hold) is a criterion error that leaves the
// query as it was. LIKE patterns stay text.
TEST_F(FormsDb, NumericCriteriaReadBrazilianNumbersOrRefuseTheCriterion)
{
    // This row and the next are chosen so that a misread separator changes the result: 1.000 taken
    // as 1, or 1000,5 taken as 10005, would select other rows.
    session->execute(
        "INSERT INTO KOVRA_VEN.CATEGORIA (ID, CODIGO, DESCRICAO, PESO_MINIMO) VALUES (1000, 'MIL', 'Acem', 1000)");
    session->execute(
        "INSERT INTO KOVRA_VEN.CATEGORIA (ID, CODIGO, DESCRICAO, PESO_MINIMO) VALUES (1500, 'MEIO', 'Cupim', 1000.5)");
    // A point is accepted only before a full group of three digits: "1.000" is a thousand, while
    // "1.5" and "1.00" are refused. The comma starts the decimals but separates the entries of
    // DENTRO, so "1, 1.000" means 1 and 1000. MAIOR with 1.000 leaves out the weight of exactly
    // 1000 and keeps 1000.5.
    const struct {
        Criterio criterio;
        bool aceito;
        // In ascending order, and empty for a valid number that no row has, such as -1. A refused
        // criterion leaves it unused.
        std::vector<std::int64_t> ids;
    } cases[] = {
        {{"E", "ID", "IGUAL", "1.000", ""}, true, {1000}},
        {{"E", "ID", "IGUAL", "1000", ""}, true, {1000}},
        {{"E", "ID", "IGUAL", "-1", ""}, true, {}},
        {{"E", "PESO_MINIMO", "IGUAL", "1.000,00", ""}, true, {1000}},
        {{"E", "PESO_MINIMO", "IGUAL", "1000,5", ""}, true, {1500}},
        {{"E", "PESO_MINIMO", "MAIOR", "1.000", ""}, true, {1500}},
        {{"E", "ID", "DENTRO", "1, 1.000", ""}, true, {1, 1000}},
        {{"E", "ID", "ENTRE", "3", "1.000"}, true, {3, 1000}},
        {{"E", "ID", "CONTENDO", "00", ""}, true, {1000, 1500}},
        {{"E", "ID", "IGUAL", "1.5", ""}, false, {}},
        {{"E", "ID", "IGUAL", "1.00", ""}, false, {}},
        {{"E", "ID", "IGUAL", "1,000.5", ""}, false, {}},
        {{"E", "ID", "IGUAL", "abc", ""}, false, {}},
        {{"E", "ID", "IGUAL", "99999999999999999999", ""}, false, {}},
        {{"E", "PESO_MINIMO", "IGUAL", "1" + std::string(400, '0') + ",5", ""}, false, {}},
        {{"E", "ID", "DENTRO", "1, x", ""}, false, {}},
    };
    for (const auto& c : cases) {
        // Shortens the value, as one case has more than 400 characters.
        SCOPED_TRACE(c.criterio.campo + " " + c.criterio.operador + " " + c.criterio.valor1.substr(0, 30));
        Browse w;
        w.show();
        QApplication::processEvents();
        const auto sql = w.MainTable->sql();
        // Created anew for each case, so the texts belong to this criterion alone.
        ui::ScopedScriptedDialogs script;
        const bool aplicado = AplicaFiltro(*w.MainTable, {c.criterio});
        if (!c.aceito) {
            EXPECT_FALSE(aplicado);
            EXPECT_EQ(script->texts(), std::vector<std::string>{"Erro no Critério de Seleção!"});
            EXPECT_EQ(w.MainTable->sql(), sql);
            // The three rows of the fixture and the two inserted above.
            EXPECT_EQ(w.MainTable->recordCount(), 5);
        } else {
            EXPECT_TRUE(aplicado);
            EXPECT_TRUE(script->texts().empty());
            std::vector<std::int64_t> ids;
            for (w.MainTable->first(); !w.MainTable->eof(); w.MainTable->next())
                ids.push_back(w.MainTable->fieldByName("ID").asInteger());
            // The query has no ORDER BY, so its row order is not fixed.
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(ids, c.ids);
        }
        w.close();
    }
}

// Esc belongs to the windows whose design binds it (the plain window's exit item); the OK/Cancel
// dialog and the browse window, whose exit is Alt+F4, stay open.
TEST_F(FormsDb, EscClosesOnlyTheWindowsThatBindIt)
{
    const struct {
        const char* nome;
        // A factory instead of a window, so each window is created only when its turn comes and is
        // destroyed before the next.
        std::function<std::unique_ptr<TF_Global_Form5>()> cria;
        bool fecha;
    } cases[] = {
        {"plain window", [] { return std::make_unique<TF_Single_Form5>(); }, true},
        {"OK/Cancel dialog", [] { return std::make_unique<TFilter5>(); }, false},
        {"browse window", [] { return std::make_unique<Browse>(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        auto w = c.cria();
        // The key is first sent to an edit field, because the user normally has the focus in a
        // control and Esc has to pass from there to the window.
        auto* campo = new QLineEdit(w->ClientArea);
        w->ClientLayout->addWidget(campo);
        w->show();
        w->activateWindow();
        // Focus can be given reliably only in an active window, so the test stops if the window
        // does not become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_Escape);
        EXPECT_EQ(w->isVisible(), !c.fecha);
        if (!c.fecha) {
            campo->clearFocus();
            // Sent to the window itself, where a plain QDialog would close with a rejected result.
            QTest::keyClick(w.get(), Qt::Key_Escape); // with no control active either
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->result(), 0);
        }
        w->hide();
    }
}

// A title click on a grid that shows its sort orders by the grid's focused column (not the
// clicked one), ascending first and then alternating, and the grid keeps that column focused.
TEST_F(FormsDb, TitleClickOnASortShowingGridAlternatesOnTheFocusedColumn)
{
    Browse w;
    // CliqueTituloCxGrid recognises its grid by this name. Under another name the call would have
    // no effect, as the last part of the test shows.
    w.Grid->setObjectName("cxGridDBTableView1");
    // Replaces the plain sort that Browse has connected, so a real click on the header takes the
    // path under test.
    w.Grid->TitleClick = [&w](ui::TDBGrid& g, int column) { w.CliqueTituloCxGrid(g, column); };
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Moves to the first record before reading, so the result shows the order of the rows and not
    // the current position.
    auto primeira = [&] {
        w.MainTable->first();
        return w.MainTable->fieldByName("DESCRICAO").asString();
    };
    // Clicks the middle of a title. The position is measured in the header's viewport, which is
    // also the widget that receives the mouse event.
    auto clicaTitulo = [&](int secao) {
        auto* titulos = w.Grid->horizontalHeader();
        const QPoint p(titulos->sectionViewportPosition(secao) + titulos->sectionSize(secao) / 2,
                       titulos->height() / 2);
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, p);
    };
    w.Grid->setSelectedIndex(2); // DESCRICAO has the focus
    const struct {
        const char* ordem;
        const char* primeira;
    } passos[] = {{"ORDER BY \"DESCRICAO\" ASC", "Costela 100%"},
                  {"ORDER BY \"DESCRICAO\" DESC", "Picanha"},
                  {"ORDER BY \"DESCRICAO\" ASC", "Costela 100%"}};
    for (const auto& p : passos) {
        // Clicks ID while DESCRICAO has the focus. Ordering by DESCRICAO shows that the focused
        // column decides, and the three passes give ascending, descending and ascending.
        clicaTitulo(0); // the clicked title is not consulted
        EXPECT_EQ(w.MainTable->sql().back(), p.ordem);
        EXPECT_EQ(primeira(), p.primeira);
        EXPECT_EQ(w.Grid->selectedIndex(), 2);
        // The grid shows its sort mark on the focused column as well, not on the title that was
        // clicked.
        EXPECT_EQ(w.Grid->sortColumn(), 2);
    }
    EXPECT_EQ(w.Grid->sortOrder(), Qt::AscendingOrder);
    // Another focused column starts ascending again.
    w.Grid->setSelectedIndex(1);
    // Called directly with column 2 while column 1 has the focus, so CODIGO is sorted. It starts
    // ascending because the alternation belongs to the column sorted before.
    w.CliqueTituloCxGrid(*w.Grid, 2);
    EXPECT_EQ(w.MainTable->sql().back(), "ORDER BY \"CODIGO\" ASC");
    // The sort adds two lines to the SQL, this marker and the ORDER BY line after it.
    EXPECT_EQ(w.MainTable->sql()[w.MainTable->sql().size() - 2], "/* Clausula ORDER BY */");
    // A grid that is not this window's (found by name) changes nothing.
    ui::TDBGrid alheia;
    alheia.setObjectName("outraGrade");
    // The foreign grid shares the window's data source and has a focused column, so a handler that
    // looked only at those would sort the query.
    alheia.setDataSource(w.DS_MainTable.get());
    alheia.setSelectedIndex(2);
    const auto sql = w.MainTable->sql();
    w.CliqueTituloCxGrid(alheia, 2);
    EXPECT_EQ(w.MainTable->sql(), sql);
    w.close();
}
