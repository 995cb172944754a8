// The item writer at one station while another station (a second connection on the same plant
// file) closes the reception: the stored closing decides, read under the write lock the item's
// transaction holds, whatever the window's copy of the reception says.
#include "writer_fixture.h"

#include "platform/db/errors.h"
#include "platform/sqlite/sqlite_connection.h"
#include "reception/writing/box_checks.h"

#include <gtest/gtest.h>

namespace kovra::reception::test {
namespace {

using kovra::test::show;

class ClosedElsewhere : public WriterTest {
protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        outra = std::dynamic_pointer_cast<sqlite::SqliteConnection>(session->connection()->openSibling());
        ASSERT_TRUE(outra);
    }
    void TearDown() override
    {
        outra.reset();
        WriterTest::TearDown();
    }
    void fechaNaOutraEstacao()
    {
        outra->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE, USUARIO_ENCERRAMENTO = 'B'"
                       " WHERE ID_RECEPCAO_PRODUTO = 800");
    }
    double itens()
    {
        return conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800");
    }

    std::shared_ptr<sqlite::SqliteConnection> outra;
};

TEST_F(ClosedElsewhere, TheNextBoxIsRefusedWithR3AndNothingIsWritten)
{
    auto w = writer();
    ASSERT_TRUE(w.GravaItemRecepcao(caixa("00000201001")).gravou);
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    const auto pedidos = requester->pedidos.size();

    fechaNaOutraEstacao();
    ASSERT_TRUE(contexto.campo("Data Encerramento").isNull()) << "the window still shows it open";
    auto r = w.GravaItemRecepcao(caixa("00000201002"));
    EXPECT_FALSE(r.gravou);
    EXPECT_TRUE(r.encerrada);
    EXPECT_EQ(r.mensagem, kMsgEncerradaSemItens);
    ASSERT_EQ(grandes.size(), 1u);
    EXPECT_EQ(grandes[0].texto, "Recepção encerrada!\rImpossível adicionar algum item.");
    EXPECT_EQ(grandes[0].fonte, 20);
    EXPECT_TRUE(contexto.encerrou) << "the windows show the reception closed from now on";
    EXPECT_EQ(itens(), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 800"), 1)
        << "no stock box for the refused one";
    EXPECT_EQ(requester->pedidos.size(), pedidos) << "no label for a box not received";
    EXPECT_FALSE(session->inTransaction());
}

// Between the writer's check of the closing and its commit the other station cannot close: its
// write waits for the lock (here past a short busy timeout, which it reports in the system's
// words with ORA-00054, never the engine's "database is locked").
TEST_F(ClosedElsewhere, NoClosingLandsBetweenTheCheckAndTheItemsCommit)
{
    outra->setBusyTimeout(50);
    std::string recusa;
    auto w = writer();
    w.depoisDaVerificacao = [&](const std::string&) {
        try {
            fechaNaOutraEstacao();
        } catch (const DatabaseError& e) {
            recusa = e.what();
        }
    };
    auto r = w.GravaItemRecepcao(caixa("00000201001"));
    EXPECT_TRUE(r.gravou) << r.mensagem;
    EXPECT_EQ(recusa, sqlite::kDatabaseBusy);
    EXPECT_EQ(recusa.rfind("ORA-00054: ", 0), 0u);
    EXPECT_EQ(recusa.find("locked"), std::string::npos);
    EXPECT_EQ(show(scalar("SELECT DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800")),
              "<null>");
    EXPECT_EQ(itens(), 1);
}

// The plant itself refuses an item of a closed reception, whichever path writes it.
TEST_F(ClosedElsewhere, ThePlantRefusesAnItemOfAClosedReception)
{
    // An item of the open reception 801, to be moved into the closed one.
    outra->execute(
        "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
        "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE) VALUES (990003, 801, 101, '00000299003', 10, 1)");
    fechaNaOutraEstacao();
    const std::pair<const char*, const char*> casos[] = {
        {"product item",
         "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
         "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE) VALUES (990001, 800, 101, '00000299001', 10, 1)"},
        {"material item",
         "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_MATERIAL (ID_ITEM_RECEPCAO_MATERIAL, ID_RECEPCAO_PRODUTO, "
         "CODIGO_MATERIAL, PESO, QUANTIDADE) VALUES (990002, 800, 5001, 10, 1)"},
        {"item moved into it",
         "UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_RECEPCAO_PRODUTO = 800 WHERE ID_ITEM_RECEPCAO_PRODUTO = 990003"},
    };
    for (const auto& [nome, sql] : casos) {
        SCOPED_TRACE(nome);
        try {
            outra->execute(sql);
            ADD_FAILURE() << "written";
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("ORA-20011: Recepção encerrada!"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(itens(), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL WHERE ID_RECEPCAO_PRODUTO = 800"), 0);
}

} // namespace
} // namespace kovra::reception::test
