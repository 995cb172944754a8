// The material weighings dialog deletes the weighing its list shows by the row's ROWID, on both
// engines: the row chosen goes and no other; a row deleted elsewhere since the list was read, a new
// weighing written meanwhile (on the server in the deleted row's place), is refused with the
// message and the new weighing stays.
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Material_Item.h"

#include "host/plantdb/fixture.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "support/demo_database.h"

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

class MaterialDeleteOnEngines : public SessionFixture, public ::testing::WithParamInterface<Engine> {
protected:
    static void SetUpTestSuite() { TemplateDatabase::prepare("demo", build); }
    static void build(const std::string& file) { buildDemoPlant(file); }
    void SetUp() override
    {
        if (GetParam() == Engine::Postgres) {
            server = std::make_unique<PgTestDatabase>(plantdb::test::serverPlantTemplate());
            connection = server->open();
        } else {
            connection = plantdb::openPlantConnection(TemplateDatabase::copy("demo", build));
        }
        for (int i = 1; i <= 3; ++i)
            pesa(700 + i, 5.0 * i);
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        connection.reset();
        server.reset();
    }
    void pesa(int id, double peso)
    {
        connection->execute(
            "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_MATERIAL (ID_ITEM_RECEPCAO_MATERIAL, PESO, ID_RECEPCAO_PRODUTO,"
            " CODIGO_MATERIAL, QUANTIDADE) VALUES (:ID, :P, 900, 5001, 0)",
            {{"ID", id}, {"P", peso}});
    }
    std::string pesagens()
    {
        std::string out;
        for (const auto& r : connection
                                 ->execute("SELECT ID_ITEM_RECEPCAO_MATERIAL FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL "
                                           "WHERE ID_RECEPCAO_PRODUTO = 900 ORDER BY 1")
                                 .rows)
            out += (out.empty() ? "" : ",") + show(r[0]);
        return out;
    }

    std::unique_ptr<PgTestDatabase> server;
    std::shared_ptr<db::Connection> connection;
};

TEST_P(MaterialDeleteOnEngines, DeletesTheWeighingChosenOrNoneWhenItIsGone)
{
    auto s = registerSession(connection);
    reception::TF_Recepcao_Produto_Detalhe_Material_Item m(s, 900, 5001, "PICANHA BOVINA");
    m.AbreLista();
    m.FormShow();
    ASSERT_TRUE(m.Q_Item_Recepcao->locate("ID_ITEM_RECEPCAO_MATERIAL", 702));
    {
        ui::ScopedScriptedDialogs d;
        d->answers = {ui::mrYes};
        m.B_Exclui->click();
        EXPECT_EQ(d->texts(), (std::vector<std::string>{"Deseja excluir registro?"}));
    }
    EXPECT_EQ(pesagens(), "701,703");
    EXPECT_EQ(m.Q_Item_Recepcao->recordCount(), 2);

    // Weighing 701 deleted elsewhere and 704 written meanwhile, the list not read again.
    connection->execute("DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL WHERE ID_ITEM_RECEPCAO_MATERIAL = 701");
    if (server)
        server->open()->executeNative("VACUUM kovra_ven.item_recepcao_material");
    pesa(704, 7.5);
    ASSERT_TRUE(m.Q_Item_Recepcao->locate("ID_ITEM_RECEPCAO_MATERIAL", 701));
    {
        ui::ScopedScriptedDialogs d;
        d->answers = {ui::mrYes};
        m.B_Exclui->click();
        const auto textos = d->texts();
        ASSERT_EQ(textos.size(), 2u);
        EXPECT_NE(textos[1].find("changed or removed by another user"), std::string::npos) << textos[1];
    }
    EXPECT_EQ(pesagens(), "703,704");
    EXPECT_FALSE(s->inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Engines, MaterialDeleteOnEngines, ::testing::ValuesIn(kEngines), engineParamName);

} // namespace
} // namespace kovra::test
