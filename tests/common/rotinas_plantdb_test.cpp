// The station statement and the port write-back against the plant database's own schema and
// package routine.
#include "session_fixture.h"
#include "support/template_database.h"

#include "common/RotinasPeriferico.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;

namespace {

// The routines under test are handed no connection, so a session must be registered before the
// first call. SetUp copies a plant template into a temporary directory, opens the copy and
// registers a session on it, so what one test writes stays out of the next.
class PlantaEstacaoTest : public kovra::test::SessionFixture {
protected:
    void SetUp() override
    {
        const std::string path = dir_.filePath("planta.db").toStdString();
        kovra::test::TemplateDatabase::copyTo(
            "plant", [](const std::string& file) { plantdb::createDatabase(file, true); }, path);
        conn_ = plantdb::openPlantConnection(path);
        session_ = registerSession(conn_);
    }
    // Members are destroyed in reverse order, so the references to the session and the connection
    // are dropped before the directory goes.
    QTemporaryDir dir_;
    std::shared_ptr<sqlite::SqliteConnection> conn_;
    std::shared_ptr<db::Session> session_;
};

TEST_F(PlantaEstacaoTest, DemoStationLoadsAndRemembersADetectedPort)
{
    TParametrizacaoPeriferico p;
    CarregaParametrizacaoPeriferico(1, "KOVRA-DEMO", p);
    ASSERT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item, db::Value(1));
    EXPECT_EQ(p.PortaComunicacao, "COM1");
    EXPECT_EQ(p.Balanca, "GENERICA");
    EXPECT_EQ(p.TipoRotinaBalanca, "G");
    EXPECT_EQ(p.balancaComunicacao, "S");
    EXPECT_EQ(p.PortaComunicacaoLeitor, "COM2");
    EXPECT_EQ(p.Paridade, ppNenhum);

    GravaPortaSerialBalanca(p, "COM4");
    CarregaParametrizacaoPeriferico(1, "KOVRA-DEMO", p);
    EXPECT_EQ(p.PortaComunicacao, "COM4");

    TParametrizacaoPeriferico rede;
    // The extra argument 2 picks another item of the same station. COM1 here, after item 1 was
    // changed to COM4, shows that the write-back left the station's own port alone.
    CarregaParametrizacaoPeriferico(1, "KOVRA-DEMO", 2, rede);
    EXPECT_EQ(rede.balancaComunicacao, "I");
    EXPECT_EQ(rede.balancaIP, "127.0.0.1");
    EXPECT_EQ(rede.balancaIpPorta, 4001);
    EXPECT_EQ(rede.PortaComunicacao, "COM1"); // the item has no port: the station's
}

} // namespace
