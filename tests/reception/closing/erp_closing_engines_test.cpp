// A reception closed and reopened from the list with the ERP integration configured, on both
// engines: the plant's procedure named by the integration tables runs with the reception's key and
// the operation (the embedded engine's registered routine, the server's own function of the
// plant), the closing is written, and an unknown procedure stops the closing with its message.
#include "reception/closing/reception_closing.h"
#include "reception/list/U_Recepcao_Produto.h"

#include "host/plantdb/fixture.h"
#include "platform/db/session.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/ui/dialogs.h"
#include "support/demo_database.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

constexpr int kRecepcao = 9300;

// Runs the closing on the engine given by the parameter, with a full plant, session and list but
// no responder. SetUp opens the database, adds reception 9300 and configures an ERP procedure that
// writes its calls to a table; encerra then drives the list, and chamadas and fechada read the
// outcome back from the database. Because both engines record in the same table, the tests
// themselves need no branch for the engine.
class ErpClosing : public SessionFixture, public ::testing::WithParamInterface<Engine> {
protected:
    // The demo plant is prepared once for the suite; an embedded test then works on its own copy,
    // so its changes do not reach the next one.
    static void SetUpTestSuite() { TemplateDatabase::prepare("demo", build); }
    static void build(const std::string& file) { buildDemoPlant(file); }
    void SetUp() override
    {
        if (GetParam() == Engine::Postgres) {
            server = std::make_unique<PgTestDatabase>(plantdb::test::serverPlantTemplate());
            connection = server->open();
        } else {
            // Kept under its concrete type as well, since registering the procedure needs the
            // SQLite dialect. Both pointers share one connection.
            embedded = plantdb::openPlantConnection(TemplateDatabase::copy("demo", build));
            connection = embedded;
        }
        // Reception 9300 of company 1, ready to close: two boxes on its open pallet 9301.
        connection->execute(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO, "
            "TIPO_RECEPCAO, FORMA_ENTRADA, ID_ENTIDADE, TIPO_DOCUMENTO, CODIGO_ALMOXARIFADO, ORIGEM, IMPRESSO) "
            "VALUES (:ID, 1, TO_DATE('15/12/2026', 'DD/MM/YYYY'), 'E', 'L', 1, 'P', 10, 'M', 0)",
            {{"ID", kRecepcao}});
        // Situation 'I' makes this an open pallet, which is why the first closing has a second
        // question to answer.
        connection->execute(
            "INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, "
            " ID_RECEPCAO_PRODUTO) VALUES (9301, 'I', 'R', 101, 10, :ID)",
            {{"ID", kRecepcao}});
        // For k = 1 this gives item 93001 with box "00009300001", for k = 2 item 93002 with box
        // "00009300002".
        for (int k = 1; k <= 2; ++k)
            connection->execute(
                "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, ID_PALLET, CODIGO_ALMOXARIFADO) "
                " VALUES (:I, :R, 101, :C, 20.5, 10, 9301, 10)",
                {{"I", 93000 + k}, {"R", kRecepcao}, {"C", "0000930000" + std::to_string(k)}});
        // The ERP: its API, the resource of the reception and a procedure that records its calls. The
        // outside service of the closings is not configured here.
        connection->execute("UPDATE KOVRA_MAT.INTEGRACAO_API SET URL = NULL WHERE NOME = 'DolvantiWebhooks'");
        connection->execute("INSERT INTO KOVRA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) "
                            "VALUES (2, 'Protheus ERP', 'https://erp.invalid/api')");
        // Ties the reception's resource to API 2 and names the procedure to run. The name is data,
        // so a test can redirect the call by updating this row.
        connection->execute("INSERT INTO KOVRA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, "
                            "NOME_RECURSO, STORED_PROCEDURE) VALUES (2, 2, 'RECEPCAOPRODUTO', "
                            "'KOVRA_MAT.PKG_INTEGRACAO_TESTE.RECEPCAO_PRODUTO')");
        // Has to exist before the server's function is created below, because PostgreSQL by
        // default checks the body of an SQL function at creation.
        connection->execute("CREATE TABLE KOVRA_MAT.ERP_CHAMADA (CHAVE VARCHAR2(20), OPERACAO VARCHAR2(1))");
        if (server) {
            // On the server the package and procedure become one function name, joined by a double
            // underscore inside the schema: PKG_INTEGRACAO_TESTE.RECEPCAO_PRODUTO is
            // pkg_integracao_teste__recepcao_produto. The cast to a reference throws if the
            // connection is of another type.
            dynamic_cast<postgres::PgConnection&>(*connection)
                .executeNative("CREATE FUNCTION kovra_mat.pkg_integracao_teste__recepcao_produto(chave text, "
                               "operacao text) RETURNS void LANGUAGE sql AS $$ INSERT INTO kovra_mat.erp_chamada "
                               "VALUES (chave, operacao) $$");
        } else {
            auto& dialect = dynamic_cast<sqlite::OracleDialect&>(embedded->dialect());
            // Registered under the very name stored in the resource row. Argument 0 is the
            // reception's key and argument 1 the operation, in the same order as the server's
            // function takes them.
            dialect.routines().addProcedure(
                "KOVRA_MAT.PKG_INTEGRACAO_TESTE.RECEPCAO_PRODUTO", [](sqlite::RoutineContext& c) {
                    c.execute("INSERT INTO KOVRA_MAT.ERP_CHAMADA VALUES (:C, :O)", {{"C", c.arg(0)}, {"O", c.arg(1)}});
                });
        }
        base = registerSession(connection);
        // Company 1 is the one reception 9300 was inserted for.
        base->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
    }
    void TearDown() override
    {
        // The list works through the session and the connection, so it goes first. The connection
        // pointers are dropped before the server database that opened the connection.
        lista.reset();
        SessionFixture::TearDown();
        connection.reset();
        embedded.reset();
        server.reset();
    }

    // The list on the reception, every state shown, and "Encerrar" clicked with the answers.
    std::vector<std::string> encerra(std::deque<int> respostas)
    {
        // Every call builds a new list, so a second click starts from what the first one stored.
        // The factory for the detail window returns null, as none is needed here.
        lista = std::make_unique<reception::TF_Recepcao_Produto>(
            reception::ReceptionServices{},
            [](const std::string&, reception::ReceptionContext&, reception::ReceptionServices&,
               QWidget*) -> std::unique_ptr<forms::TF_DetailGrid5> { return nullptr; });
        lista->show();
        QApplication::processEvents();
        // Closed receptions must be visible, or the locate below would not find 9300 when it is to
        // be reopened.
        lista->cbEncerrados->setChecked(true);
        lista->CheckBox2->setChecked(true);
        lista->AtualizaGrid();
        EXPECT_TRUE(lista->MainTable->locate("ID_RECEPCAO_PRODUTO", db::Value(kRecepcao)));
        // Created after the list is on screen, so the returned texts start with what the click
        // itself showed.
        ui::ScopedScriptedDialogs script;
        script->answers = std::move(respostas);
        EXPECT_TRUE(lista->B_Encerra->isEnabled());
        lista->B_Encerra->click();
        QApplication::processEvents();
        return script->texts();
    }
    // Joins the calls as key|operation, each ended by a semicolon; an empty string means that the
    // ERP was not called.
    std::string chamadas()
    {
        std::string s;
        for (const auto& r : connection->execute("SELECT CHAVE, OPERACAO FROM KOVRA_MAT.ERP_CHAMADA").rows)
            s += show(r[0]) + "|" + show(r[1]) + ";";
        return s;
    }
    // Asks the database and not the list, so a date held only in the data set does not count as
    // closed.
    bool fechada()
    {
        return !connection
                    ->execute("SELECT 1 FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID "
                              "AND DATA_ENCERRAMENTO IS NOT NULL",
                              {{"ID", kRecepcao}})
                    .rows.empty();
    }

    // Set on the server engine and null on the embedded one; SetUp also uses it to choose how the
    // procedure is created.
    std::unique_ptr<PgTestDatabase> server;
    std::shared_ptr<sqlite::SqliteConnection> embedded;
    std::shared_ptr<db::Connection> connection;
    std::shared_ptr<db::Session> base;
    std::unique_ptr<reception::TF_Recepcao_Produto> lista;
};

TEST_P(ErpClosing, ClosesAndReopensTellingTheErp)
{
    // The answers are for the confirmation and for the open pallet 9301. The first text alone is
    // compared.
    const std::vector<std::string> fecha = encerra({ui::mrYes, ui::mrYes});
    ASSERT_FALSE(fecha.empty());
    EXPECT_EQ(fecha.front(), reception::kMsgConfirmaEncerramento);
    EXPECT_TRUE(fechada());
    EXPECT_EQ(chamadas(), "9300|I;");

    EXPECT_EQ(encerra({ui::mrYes}), (std::vector<std::string>{reception::kMsgConfirmaDesfazer}));
    EXPECT_FALSE(fechada());
    // The table is not emptied between the clicks, so the reopening's D follows the closing's I.
    EXPECT_EQ(chamadas(), "9300|I;9300|D;");
}

TEST_P(ErpClosing, UnknownProcedureStopsTheClosing)
{
    // Changed before the list exists. No routine of this name is registered by SetUp, nor is such
    // a function created on the server.
    connection->execute("UPDATE KOVRA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = "
                        "'KOVRA_MAT.PKG_INTEGRACAO_TESTE.NAO_EXISTE' WHERE ID_INTEGRACAO_RECURSO = 2");
    const std::vector<std::string> textos = encerra({ui::mrYes, ui::mrYes});
    ASSERT_FALSE(textos.empty());
    // The error comes after the questions, so it is the last text. Matching a part of it leaves
    // room for other wording around it on either engine.
    EXPECT_NE(textos.back().find("Procedimento de integração desconhecido"), std::string::npos) << textos.back();
    EXPECT_FALSE(fechada());
    // The procedure that does exist must not have been called in place of the unknown one.
    EXPECT_EQ(chamadas(), "");
}

// Runs both tests once for every entry of kEngines, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ErpClosing, ::testing::ValuesIn(kEngines), engineParamName);

} // namespace
} // namespace kovra::test
