// What the database does by itself: a received item's stock box and pallet link, sequences that
// never roll back, session-only IN-lists.
#include "fixture.h"

namespace kovra::plantdb::test {
namespace {

// Adds one reception and one open pallet to the plant. The reception's document type and its
// number 800 tie it to the shipping list whose announced boxes the items are matched against.
class PlantDbReception : public PlantDb {
protected:
    void SetUp() override
    {
        PlantDb::SetUp();
        // A transfer reception of shipping list 800 and an open pallet of product 101.
        q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, ID_ENTIDADE, TIPO_RECEPCAO, TIPO_DOCUMENTO, "
          "NUMERO_ROMANEIO, FORMA_ENTRADA, DATA_RECEPCAO, CODIGO_ALMOXARIFADO, ORIGEM) "
          "VALUES (1, 1, 1, 'E', 'R', 800, 'L', SYSDATE, 10, 'M')");
        q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO, ID_RECEPCAO_PRODUTO, DATA_ABERTURA) "
          "VALUES (900, 'I', 'R', 101, 1, SYSDATE)");
    }

    // Inserts only the item. Whatever the cases then find in LOTE_ENTRADA, or linked in
    // CONSISTENCIA_ITEM_RECEPCAO, was put there by the database. Reception 1, product 101 and the
    // weight are fixed; an empty db::Value as pallet stores NULL, an item on no pallet.
    void insertItem(std::int64_t id, const std::string& caixa, db::Value pallet)
    {
        q("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, "
          "NUMERO_CAIXA, CODIGO_ALMOXARIFADO, QUANTIDADE, PESO, FORMA_ENTRADA, USUARIO, DATA_PRODUCAO, ID_PALLET, NOME_TERMINAL) "
          "VALUES (:ID, 1, 101, :CAIXA, 10, 12, 21.45, 'L', USER, TO_DATE('10/12/2026', 'DD/MM/YYYY'), :PALLET, 'KOVRA-DEMO')",
          {{"ID", id}, {"CAIXA", caixa}, {"PALLET", pallet}});
    }
};

TEST_F(PlantDbReception, ReceivedItemGetsItsStockBoxWithPalletInTheSameTransaction)
{
    // The explicit transaction lets the rollback below show that box, pallet link and
    // announced-box link are undone together with the item.
    conn->begin();
    insertItem(10, "00000201001", 900);
    auto box = q("SELECT NUMERO_CAIXA, ID_PALLET, PESO, CODIGO_EMPRESA, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, CODIGO_SIF "
                 "FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 10");
    ASSERT_EQ(box.rows.size(), 1u);
    EXPECT_EQ(text(box.rows[0][0]), "00000201001");
    EXPECT_EQ(number(box.rows[0][1]), 900.0);
    EXPECT_DOUBLE_EQ(number(box.rows[0][2]), 21.45);
    // The item insert names neither a company nor a SIF code, so the database fills in both.
    // Company 1 is the one on the reception.
    EXPECT_EQ(number(box.rows[0][3]), 1.0);
    EXPECT_EQ(number(box.rows[0][4]), 1.0);
    EXPECT_EQ(number(box.rows[0][5]), 101.0);
    EXPECT_EQ(text(box.rows[0][6]), "1234");
    // Expiry from the product's 45 days of validity: 10/12/2026 + 45.
    EXPECT_EQ(number(one("SELECT DATA_VALIDADE - DATA_PRODUCAO FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 10")), 45.0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_PALLET = 900"), 1);
    // The announced box of shipping list 800 is linked to the item.
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO = 10 "
                    "AND NUMERO_CAIXA = '00000201001'"),
              1);
    // The reception and pallet 900 were inserted before begin, so they outlive this; only what
    // followed from the item must vanish.
    conn->rollback();
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 10"), 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 10"), 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_PALLET = 900"), 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"), 0);
}

// Draws a number by hand, then expects the box to get the very next one: if the query returns 500,
// the box must be 501. This also pins that receiving an item uses up no other number of that
// sequence on the way.
TEST_F(PlantDbReception, StockBoxIdsComeFromTheBoxSequence)
{
    auto next = number(one("SELECT KOVRA_PCP.SQ_LOTE_ENTRADA.NEXTVAL FROM DUAL"));
    insertItem(11, "00000201002", db::Value());
    auto id = number(one("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 11"));
    EXPECT_EQ(id, next + 1);
    // An item without a pallet still gets its box, with the pallet left null.
    EXPECT_TRUE(one("SELECT ID_PALLET FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 11").isNull());
}

// The missing link is no error: the item goes in and has its stock box, and no announced box is
// marked as received.
TEST_F(PlantDbReception, ABoxNotAnnouncedIsReceivedWithoutLink)
{
    insertItem(12, "99999999999", db::Value());
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 12"), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"), 0);
}

// The box number is the announced one that links in the first case, but reception 2 carries no
// document type or list number. Matching on the box number alone would therefore wrongly link it.
TEST_F(PlantDbReception, AReceptionWithoutDocumentLinksNoAnnouncedBox)
{
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO) VALUES (2, 1, 'C')");
    q("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO) "
      "VALUES (20, 2, 101, '00000201001', 20)");
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 20"), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"), 0);
}

// The box follows its item on update as well as on insert: from 900 to 901, and then to no pallet
// when the item's pallet is cleared. Code that moves an item need not touch the box itself.
TEST_F(PlantDbReception, MovingAnItemToAnotherPalletMovesItsBox)
{
    insertItem(13, "00000201001", 900);
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO, ID_RECEPCAO_PRODUTO) VALUES (901, 'I', 'R', 101, 1)");
    q("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_PALLET = 901 WHERE ID_ITEM_RECEPCAO_PRODUTO = 13");
    EXPECT_EQ(number(one("SELECT ID_PALLET FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 13")), 901.0);
    q("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_PALLET = NULL WHERE ID_ITEM_RECEPCAO_PRODUTO = 13");
    EXPECT_TRUE(one("SELECT ID_PALLET FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 13").isNull());
}

// Both effects of the insert are reversed: the stock box goes, and the announced box loses its
// item id, so it no longer counts as received.
TEST_F(PlantDbReception, DeletingAnItemRemovesItsBoxAndFreesTheAnnouncedBox)
{
    insertItem(14, "00000201001", 900);
    q("DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 14");
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 14"), 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"), 0);
}

// A number drawn in a transaction stays used after a rollback, so ids may have gaps but are not
// handed out twice. The checks ask for greater, not for exactly one more.
TEST_F(PlantDb, SequencesKeepClimbingAcrossARollback)
{
    for (const char* seq : {"KOVRA_VEN.SQ_RECEPCAO_PRODUTO", "KOVRA_VEN.SQ_ITEM_RECEPCAO_PRODUTO", "KOVRA_PCP.SQ_NUMERO_CAIXA",
                            "KOVRA_PCP.SQ_PALLET", "KOVRA.SQ_LOG_LEITURA_ETIQUETA", "KOVRA_MAT.SQ_INTEGRACAO_LOG"}) {
        // Names the sequence in a failure message, which the loop would otherwise hide.
        SCOPED_TRACE(seq);
        const std::string sql = std::string("SELECT ") + seq + ".NEXTVAL FROM DUAL";
        conn->begin();
        double inside = number(one(sql));
        conn->rollback();
        double after = number(one(sql));
        EXPECT_GT(after, inside);
        // Another connection continues from there as well.
        auto other = std::static_pointer_cast<sqlite::SqliteConnection>(conn->openSibling());
        // The sibling must go on from the shared counter. One kept per connection could repeat a
        // number already drawn here.
        EXPECT_GT(number(other->execute(sql).rows[0][0]), after);
    }
}

TEST_F(PlantDb, SequencesSurviveReopeningTheFile)
{
    double v = number(one("SELECT KOVRA_VEN.SQ_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL"));
    // The old connection is released before the file is opened again, so the counter has to come
    // from the file and not from memory.
    conn.reset();
    conn = openPlantConnection(path);
    EXPECT_GT(number(one("SELECT KOVRA_VEN.SQ_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL")), v);
}

// The IN-list table behaves like a private scratch table: both connections use the same name and
// key 0, yet each reads only its own rows.
TEST_F(PlantDb, ASecondConnectionDoesNotSeeAnothersInListRows)
{
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7001)");
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'ABC')");
    auto other = conn->openSibling();
    EXPECT_EQ(number(other->execute("SELECT COUNT(1) FROM KOVRA.CLAUSULA_IN").rows[0][0]), 0.0);
    other->execute("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7002)");
    // The two rows inserted here, 7001 and ABC; the other connection's 7002 is not among them.
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA.CLAUSULA_IN"), 2);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0 AND NUMERO = 7002"), 0);
    // Committing does not publish them either.
    conn->begin();
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (33, 1)");
    conn->commit();
    // Still just the other connection's own 7002, although row 33 has been committed here.
    EXPECT_EQ(number(other->execute("SELECT COUNT(1) FROM KOVRA.CLAUSULA_IN").rows[0][0]), 1.0);
}

} // namespace
} // namespace kovra::plantdb::test
