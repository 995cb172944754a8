// The ERP integration's procedure on both engines: the name read from the integration tables runs
// only when the plant's engine knows the procedure (the embedded engine's registered routines, the
// server's own functions of the plant), with the key and the operation bound.
#include "fixture.h"

#include "common/U_KOVRA.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"

namespace kovra::plantdb::test {
namespace {

namespace U = kovra::U_KOVRA;

// Calls ExecutaIntegracaoProtheus with a procedure whose sole effect is a row in ERP_CHAMADA, so
// chamadas() tells what ran and with which arguments. Set-up creates that procedure in the current
// engine's own way, points one resource at it and two at names that do not exist, and then opens a
// session on the test's connection. Refused calls are recognised by their false result and by the
// dialog text captured during the test.
class IntegrationProcedure : public PlantDbOnEngines {
protected:
    void SetUp() override
    {
        PlantDbOnEngines::SetUp();
        conn->execute("CREATE TABLE KOVRA_MAT.ERP_CHAMADA (CHAVE VARCHAR2(20), OPERACAO VARCHAR2(1))");
        // The ERP's procedure: records its call.
        if (server()) {
            // On the server the package and procedure names are joined by two underscores inside
            // the schema: KOVRA_MAT.PKG_TESTE_ERP.ENVIA becomes kovra_mat.pkg_teste_erp__envia.
            pg->executeNative("CREATE FUNCTION kovra_mat.pkg_teste_erp__envia(chave text, operacao text) "
                              "RETURNS void LANGUAGE sql AS $$ INSERT INTO kovra_mat.erp_chamada VALUES (chave, "
                              "operacao) $$");
        } else {
            // Arguments are taken by position, key first and operation second, the same order as
            // in the server's function.
            routinesOf(*embedded).addProcedure("KOVRA_MAT.PKG_TESTE_ERP.ENVIA", [](sqlite::RoutineContext& c) {
                c.execute("INSERT INTO KOVRA_MAT.ERP_CHAMADA VALUES (:C, :O)", {{"C", c.arg(0)}, {"O", c.arg(1)}});
            });
        }
        // Resources refer to an API by its id, so they are removed before the APIs.
        conn->execute("DELETE FROM KOVRA_MAT.INTEGRACAO_RECURSO");
        conn->execute("DELETE FROM KOVRA_MAT.INTEGRACAO_API");
        conn->execute("INSERT INTO KOVRA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) "
                      "VALUES (1, 'Protheus ERP', 'https://erp.invalid/api')");
        recurso(1, "RECEPCAOPRODUTO", "KOVRA_MAT.PKG_TESTE_ERP.ENVIA");
        recurso(2, "DESOSSA", "KOVRA_MAT.PKG_NAO_EXISTE.ENVIA");
        // A name without a package part, so that the refusal is tried on both forms of name.
        recurso(3, "ABATE", "KOVRA_MAT.ENVIA_NAO_EXISTE");
        // The session shares conn, so chamadas() reads through the same connection that the calls
        // write on.
        session = db::Session::create(db::kDataBase, conn);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, and then there may be no session to close.
        if (session) {
            session->close();
            session->unregister();
        }
        session.reset();
        PlantDbOnEngines::TearDown();
    }
    void recurso(int id, const char* nome, const char* procedimento)
    {
        conn->execute("INSERT INTO KOVRA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, "
                      "NOME_RECURSO, STORED_PROCEDURE) VALUES (:I, 1, :N, :P)",
                      {{"I", id}, {"N", std::string(nome)}, {"P", std::string(procedimento)}});
    }
    std::string chamadas()
    {
        std::string s;
        for (const auto& r : conn->execute("SELECT CHAVE, OPERACAO FROM KOVRA_MAT.ERP_CHAMADA ORDER BY CHAVE").rows)
            s += db::valueToString(r[0]) + "|" + db::valueToString(r[1]) + ";";
        return s;
    }
    std::shared_ptr<db::Session> session;
};

TEST_P(IntegrationProcedure, RunsTheProcedureTheEngineKnowsAndRefusesAnUnknownOne)
{
    EXPECT_TRUE(conn->hasProcedure("KOVRA_MAT.PKG_TESTE_ERP.ENVIA"));
    // The lookup must not depend on case, since the name comes from a table as somebody typed it.
    EXPECT_TRUE(conn->hasProcedure("kovra_mat.pkg_teste_erp.envia"));
    EXPECT_FALSE(conn->hasProcedure("KOVRA_MAT.PKG_NAO_EXISTE.ENVIA"));

    // Must exist before the calls, so that their messages are collected in shown.
    ui::ScopedScriptedDialogs dialogs;
    using R = U::TRecursoIntegracaoProtheus;
    EXPECT_TRUE(U::ExecutaIntegracaoProtheus(R::riRECEPCAOPRODUTO, "9300", 0, ""));
    EXPECT_TRUE(U::ExecutaIntegracaoProtheus(R::riRECEPCAOPRODUTO, "9301", 2, ""));
    // Operation 0 reaches the procedure as 'I' and operation 2 as 'D', each beside its own key.
    EXPECT_EQ(chamadas(), "9300|I;9301|D;");
    EXPECT_TRUE(dialogs->shown.empty());

    // An unknown procedure runs nothing and says so.
    EXPECT_FALSE(U::ExecutaIntegracaoProtheus(R::riDESOSSA, "1", 0, ""));
    EXPECT_FALSE(U::ExecutaIntegracaoProtheus(R::riABATE, "1", 0, ""));
    // One message for each refused call; a fatal check, because shown[0] is read next.
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_NE(dialogs->shown[0].text.find("Procedimento de integração desconhecido"), std::string::npos)
        << dialogs->shown[0].text;
    EXPECT_EQ(chamadas(), "9300|I;9301|D;");
}

INSTANTIATE_TEST_SUITE_P(Engines, IntegrationProcedure, ::testing::ValuesIn(kovra::test::kEngines),
                         kovra::test::engineParamName);

} // namespace
} // namespace kovra::plantdb::test
