// The demo browse window of kovra-host: browses, edits through the record editor, and renders.
#include "fixture.h"

#include "demo_browse.h"
#include "forms/C_PesquisaGlobal5.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace kovra;
using kovra::test::FormsDb;

namespace {
// Adds a category table with four rows to the shared fixture and drives the demo browse window
// against it. The tests replace the modal runner, so their steps run inside the editor or search
// window while the click that opened it is still being handled. Results are then read from the
// window's query or straight from the table, and the previous runner is put back after each use.
class DemoDb : public FormsDb {
protected:
    void SetUp() override
    {
        // The base fixture is prepared first, because the statements below run on the session
        // inherited from it.
        FormsDb::SetUp();
        session->execute(
            "CREATE TABLE KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO (ID_CATEGORIA_RECEPCAO_PRODUTO NUMBER NOT NULL "
            "PRIMARY KEY, CODIGO_CATEGORIA VARCHAR2(200), PESO_MINIMO NUMBER, DESCRICAO_CATEGORIA VARCHAR2(200))");
        // The columns are code, description and weight. The rows are deliberately in no sorted
        // order, so a test can tell a sorted result from the order of insertion.
        const char* rows[][3] = {{"TRF", "TRANSFERENCIA ENTRE UNIDADES", "0.5"},
                                 {"CMP", "COMPRA DE PRODUTOS", "0.5"},
                                 {"DEV", "DEVOLUCAO DE VENDA", "1.25"},
                                 {"ARM", "RETORNO DE ARMAZENAGEM", "0"}};
        // Keys follow the order of the rows starting at 1, which makes "CMP" number 2.
        int id = 0;
        for (auto& r : rows)
            session->execute("INSERT INTO KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO VALUES (:id, :c, :p, :d)",
                             {{"id", ++id}, {"c", r[0]}, {"p", std::stod(r[2])}, {"d", r[1]}});
    }
    std::string descricaoCategoria(int id)
    {
        auto rs = session->execute(
            "SELECT DESCRICAO_CATEGORIA FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO WHERE ID_CATEGORIA_RECEPCAO_PRODUTO = :id",
            {{"id", id}});
        return rs.rows.empty() ? "<none>" : std::get<std::string>(rs.rows[0][0].storage());
    }
};
} // namespace

TEST_F(DemoDb, BrowsesEditsAndRendersTheCategories)
{
    host::TF_CategoriaRecepcao w;
    w.show();
    w.activateWindow();
    // Typed keys and focus depend on an active window, so the test stops here if the window does
    // not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(w.MainTable->recordCount(), 4);
    EXPECT_EQ(w.MainTable->fieldByName("CODIGO_CATEGORIA").asString(), "ARM"); // sorted by code
    // Column 2 is the description. Sorting by it brings "COMPRA DE PRODUTOS" to the front, which
    // is the row with key 2 that the editor changes below.
    w.CliqueTitulo(*w.Grid, 2);
    EXPECT_EQ(w.MainTable->fieldByName("DESCRICAO_CATEGORIA").asString(), "COMPRA DE PRODUTOS");

    // Change the current row through the editor, typing into its field.
    ui::ScopedScriptedDialogs script;
    // The runner shows the dialog without a blocking loop, does the operator's steps and returns
    // the result the dialog then has.
    auto previous = ui::setModalRunner([&](QDialog& d) {
        d.show();
        auto* edit = w.F_Detalhe->DBEditDescricao;
        edit->setFocus();
        // With the old text selected, the first key typed replaces it.
        edit->selectAll();
        QTest::keyClicks(edit, "COMPRA DE INSUMOS");
        EXPECT_TRUE(d.grab().save(QString(KOVRA_BINARY_DIR) + "/demo-browse-editor.png", "PNG"));
        w.F_Detalhe->B_Grava->click();
        return d.result();
    });
    w.B_Altera->click();
    ui::setModalRunner(std::move(previous));
    // Saving a valid change must not bring up a message or a question.
    EXPECT_EQ(script->texts(), std::vector<std::string>{});
    // Read from the table by key, so this proves the save and not just what the grid shows.
    EXPECT_EQ(descricaoCategoria(2), "COMPRA DE INSUMOS");
    EXPECT_EQ(w.MainTable->state(), db::DataSetState::Browse);

    // Pending repaints are handled first, so the picture shows the changed row.
    QApplication::processEvents();
    const QString file = QString(KOVRA_BINARY_DIR) + "/demo-browse.png";
    ASSERT_TRUE(w.grab().save(file, "PNG"));
    EXPECT_GT(QFileInfo(file).size(), 1000);
    w.close();
}

TEST_F(DemoDb, LocateOpensTheSearchWindowAndMovesToTheChosenRow)
{
    host::TF_CategoriaRecepcao w;
    w.show();
    QApplication::processEvents();
    auto previous = ui::setModalRunner([&](QDialog& d) {
        // The cast is unchecked and relies on B_Localiza opening this window class and no other.
        auto& s = static_cast<forms::TF_PesquisaGlobal5&>(d);
        d.show();
        // The text is lower case and occurs only in "RETORNO DE ARMAZENAGEM", so finding that row
        // needs a search of the description that ignores case.
        s.Word_Search->setText("armazen");
        s.B_Localiza->click();
        return d.result();
    });
    w.B_Localiza->click();
    ui::setModalRunner(std::move(previous));
    EXPECT_EQ(w.MainTable->fieldByName("CODIGO_CATEGORIA").asString(), "ARM");
    w.close();
}
