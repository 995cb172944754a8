// Another station holds the write lock: a block that only sets the session (the company of a label
// reprint) runs at once; a statement that must write waits, and past the busy timeout the operator
// reads the system's message with its ORA code, never the engine's English.
#include "fixture.h"

#include "platform/db/errors.h"

namespace kovra::plantdb::test {
namespace {

class Locks : public PlantDb {
protected:
    void SetUp() override
    {
        PlantDb::SetUp();
        outra = openPlantConnection(path);
        outra->begin(); // the other station's write transaction, left open
        outra->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET IMPRESSO = 1 WHERE ID_RECEPCAO_PRODUTO = 800");
        conn->setBusyTimeout(50);
    }
    void TearDown() override
    {
        if (outra && outra->inTransaction())
            outra->rollback();
        outra.reset();
        PlantDb::TearDown();
    }
    std::shared_ptr<sqlite::SqliteConnection> outra;
};

TEST_F(Locks, ABlockThatOnlySetsTheSessionDoesNotWaitForAWriter)
{
    const char* blocos[] = {
        "BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;",
        "BEGIN KOVRA.SET_NLS_PARAMETERS; KOVRA.PKG_KOVRA.SET_EMPRESA(:E); END;",
        "BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); COMMIT; END;",
    };
    for (const char* b : blocos) {
        SCOPED_TRACE(b);
        EXPECT_EQ(error(b, {{"E", 1}}), "");
        EXPECT_FALSE(conn->inTransaction());
    }
    EXPECT_EQ(show(one("SELECT KOVRA.PKG_KOVRA.GET_EMPRESA FROM DUAL")), "1");
    // The reprint's reading goes on beside the writer too.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"), 1);
}

TEST_F(Locks, AWritePastTheBusyTimeoutSpeaksTheSystemsWords)
{
    const char* escritas[] = {
        "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET IMPRESSO = 0 WHERE ID_RECEPCAO_PRODUTO = 800",
        "BEGIN UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET IMPRESSO = 0 WHERE ID_RECEPCAO_PRODUTO = 800; END;",
        "BEGIN KOVRA_VEN.PKG_HISTORICO_RECEPCAO_PRODUTO.GERA_HISTORICO_RECEPCAO(800); END;",
    };
    for (const char* sql : escritas) {
        SCOPED_TRACE(sql);
        const std::string e = error(sql);
        EXPECT_EQ(e, sqlite::kDatabaseBusy);
        EXPECT_EQ(oraCode(e), "ORA-00054");
        EXPECT_EQ(e.find("locked"), std::string::npos);
        EXPECT_FALSE(conn->inTransaction()) << "a block that could not write leaves nothing open";
    }
    // What the error window shows for it.
    EXPECT_EQ(
        show(one("SELECT KOVRA.PKG_ERRO.MENSAGEM_ERRO(:M) FROM DUAL", {{"M", std::string(sqlite::kDatabaseBusy)}})),
        "Registro em uso por outro usuário. Tente novamente.");
    // Once the other station commits, the same write goes through.
    outra->commit();
    EXPECT_EQ(error(escritas[0]), "");
}

} // namespace
} // namespace kovra::plantdb::test
