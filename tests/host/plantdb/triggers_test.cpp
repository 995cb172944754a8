// What the database does by itself: a received item's stock box and pallet link (on both engines:
// the embedded engine's triggers and their PL/pgSQL form on the server), sequences that never roll
// back, session-only IN-lists.
#include "fixture.h"

namespace kovra::plantdb::test {
namespace {

// Parameterised fixture, so each test runs once per engine. The tests write items, receptions and
// pallets, and never insert into LOTE_ENTRADA or CONSISTENCIA_ITEM_RECEPCAO: a box or a link found
// there was put there by the database itself.
class PlantDbReception : public PlantDbOnEngines {
protected:
    void SetUp() override
    {
        PlantDbOnEngines::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked here. Without the early return the inserts below would run on a plant that was
        // not set up.
        if (HasFatalFailure())
            return;
        // A transfer reception of shipping list 800 and an open pallet of product 101.
        q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, ID_ENTIDADE, TIPO_RECEPCAO, TIPO_DOCUMENTO, "
          "NUMERO_ROMANEIO, FORMA_ENTRADA, DATA_RECEPCAO, CODIGO_ALMOXARIFADO, ORIGEM) "
          "VALUES (1, 1, 1, 'E', 'R', 800, 'L', SYSDATE, 10, 'M')");
        // The pallet names reception 1, which is why the reception is inserted first. It starts
        // empty, so a later count of boxes on pallet 900 sees only what the test itself received.
        q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO, ID_RECEPCAO_PRODUTO, DATA_ABERTURA) "
          "VALUES (900, 'I', 'R', 101, 1, SYSDATE)");
    }

    // Everything except the id, the box number and the pallet is fixed: reception 1, product 101,
    // 12 pieces, 21.45 of weight. The tests compare the stock box with these constants, so a
    // change here must be carried into their expectations. An empty db::Value as pallet stores
    // NULL, an item received loose.
    void insertItem(std::int64_t id, const std::string& caixa, db::Value pallet)
    {
        // The date has an explicit day-first mask, so 10/12/2026 is 10 December whatever date
        // format the session uses.
        q("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, "
          "NUMERO_CAIXA, CODIGO_ALMOXARIFADO, QUANTIDADE, PESO, FORMA_ENTRADA, USUARIO, DATA_PRODUCAO, ID_PALLET, NOME_TERMINAL) "
          "VALUES (:ID, 1, 101, :CAIXA, 10, 12, 21.45, 'L', USER, TO_DATE('10/12/2026', 'DD/MM/YYYY'), :PALLET, 'KOVRA-DEMO')",
          {{"ID", id}, {"CAIXA", caixa}, {"PALLET", pallet}});
    }
};

// A TEST_P suite runs only once it is instantiated; without this line the tests below would have
// no engine to run on.
KOVRA_PLANTDB_ON_EVERY_ENGINE(PlantDbReception);

TEST_P(PlantDbReception, ReceivedItemGetsItsStockBoxWithPalletInTheSameTransaction)
{
    // The item and what the triggers derive from it stay uncommitted until the rollback further
    // down. That rollback is what proves the box and the links belong to the caller's transaction.
    conn->begin();
    insertItem(10, "00000201001", 900);
    auto box =
        q("SELECT NUMERO_CAIXA, ID_PALLET, PESO, CODIGO_EMPRESA, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, CODIGO_SIF "
          "FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 10");
    // ASSERT rather than EXPECT, because the checks that follow index the first row and would read
    // past the end of an empty result.
    ASSERT_EQ(box.rows.size(), 1u);
    EXPECT_EQ(show(box.rows[0][0]), "00000201001");
    EXPECT_EQ(number(box.rows[0][1]), 900.0);
    // 21.45 has no exact binary form, so the weight is compared with the few-units tolerance of
    // EXPECT_DOUBLE_EQ. The ids are whole numbers and compare exactly.
    EXPECT_DOUBLE_EQ(number(box.rows[0][2]), 21.45);
    // The item insert names no company; the box must still carry one, and 1 is the company of
    // reception 1.
    EXPECT_EQ(number(box.rows[0][3]), 1.0);
    EXPECT_EQ(number(box.rows[0][4]), 1.0);
    EXPECT_EQ(number(box.rows[0][5]), 101.0);
    // The item insert leaves out the SIF too, so 1234 can only have been filled in by the
    // database.
    EXPECT_EQ(show(box.rows[0][6]), "1234");
    // Expiry from the product's 45 days of validity: 10/12/2026 + 45.
    EXPECT_EQ(
        number(one(
            "SELECT DATA_VALIDADE - DATA_PRODUCAO FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 10")),
        45.0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_PALLET = 900"), 1);
    // The announced box of shipping list 800 is linked to the item.
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO = 10 "
                    "AND NUMERO_CAIXA = '00000201001'"),
              1);
    // A trigger that wrote outside the transaction would leave its row behind here. The last count
    // looks for any linked row instead of counting the table, because the announced boxes exist
    // before the test and remain after the rollback; only the link must be undone.
    conn->rollback();
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 10"), 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 10"), 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_PALLET = 900"), 0);
    EXPECT_EQ(
        count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"),
        0);
}

// The received-item insert as the reception detail window sends it (29 columns, zero ids as NULL).
TEST_P(PlantDbReception, TheWindowsItemInsertRegistersTheBox)
{
    // The repeated names inside DECODE are bound once by name. DECODE(:X, 0, NULL, :X) stores NULL
    // for 0 and any other value as it is: pallet 900 stays 900, while hook 0 becomes NULL.
    const std::string insert =
        "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, "
        "NUMERO_CAIXA, CODIGO_ALMOXARIFADO, QUANTIDADE, PESO, FORMA_ENTRADA, USUARIO, DATA_PRODUCAO, "
        "ID_DESTINO_RECEPCAO_PRODUTO, TARA_EMBALAGEM, TARA_CAIXA, TARA_TOTAL, ID_IDIOMA, SEQUENCIA_RASTREABILIDADE, BANDA, "
        "ID_RECEPCAO_ITEM_RASTREADO, SEQUENCIAL_PRODUTO_ORIGEM, DATA_ABATE, DATA_VALIDADE, NUMERO_LOTE, ID_GANCHEIRA, "
        "QUANTIDADE_GANCHEIRA, SIF, ETIQUETA_FORNECEDOR, ID_PALLET, NUMERO_NOTA_ENTRADA, NOME_TERMINAL) VALUES ("
        ":ID_ITEM_RECEPCAO_PRODUTO, :ID_RECEPCAO_PRODUTO, :SEQUENCIAL_PRODUTO, :NUMERO_CAIXA, :CODIGO_ALMOXARIFADO, "
        ":QUANTIDADE, :PESO, :FORMA_ENTRADA, :USUARIO, :DATA_PRODUCAO, :ID_DESTINO_RECEPCAO_PRODUTO, :TARA_EMBALAGEM, "
        ":TARA_CAIXA, :TARA_TOTAL, DECODE(:ID_IDIOMA, 0, NULL, :ID_IDIOMA), :SEQUENCIA_RASTREABILIDADE, :BANDA, "
        "DECODE(:ID_RECEPCAO_ITEM_RASTREADO, 0, NULL, :ID_RECEPCAO_ITEM_RASTREADO), "
        "DECODE(:SEQUENCIAL_PRODUTO_ORIGEM, 0, NULL, :SEQUENCIAL_PRODUTO_ORIGEM), :DATA_ABATE, :DATA_VALIDADE, :NUMERO_LOTE, "
        "DECODE(:ID_GANCHEIRA, 0, NULL, :ID_GANCHEIRA), :QUANTIDADE_GANCHEIRA, :SIF, :ETIQUETA_FORNECEDOR, "
        "DECODE(:ID_PALLET, 0, NULL, :ID_PALLET), :NUMERO_NOTA_ENTRADA, :NOME_TERMINAL)";
    // The id is drawn before the insert and then bound, so the item's key is known to the caller
    // and does not have to be read back.
    auto id = one("SELECT KOVRA_VEN.SQ_ITEM_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL");
    conn->begin();
    // Absent values arrive in three forms: 0 for the ids wrapped in DECODE, an empty db::Value for
    // plain NULLs, and an empty string for the lot number. The production date is bound as a date
    // value, not as text to be converted.
    q(insert, {{"ID_ITEM_RECEPCAO_PRODUTO", id},
               {"ID_RECEPCAO_PRODUTO", 1},
               {"SEQUENCIAL_PRODUTO", 102},
               {"NUMERO_CAIXA", "00000201003"},
               {"CODIGO_ALMOXARIFADO", 10},
               {"QUANTIDADE", 6},
               {"PESO", 24.95},
               {"FORMA_ENTRADA", "L"},
               {"USUARIO", "KOVRA"},
               {"DATA_PRODUCAO", db::DateTime{46367}},
               {"ID_DESTINO_RECEPCAO_PRODUTO", 1},
               {"TARA_EMBALAGEM", 0.0},
               {"TARA_CAIXA", 0.85},
               {"TARA_TOTAL", 0.85},
               {"ID_IDIOMA", 1},
               {"SEQUENCIA_RASTREABILIDADE", db::Value()},
               {"BANDA", db::Value()},
               {"ID_RECEPCAO_ITEM_RASTREADO", 0},
               {"SEQUENCIAL_PRODUTO_ORIGEM", 0},
               {"DATA_ABATE", db::Value()},
               {"DATA_VALIDADE", db::Value()},
               {"NUMERO_LOTE", ""},
               {"ID_GANCHEIRA", 0},
               {"QUANTIDADE_GANCHEIRA", db::Value()},
               {"SIF", db::Value()},
               {"ETIQUETA_FORNECEDOR", db::Value()},
               {"ID_PALLET", 900},
               {"NUMERO_NOTA_ENTRADA", 2201},
               {"NOME_TERMINAL", "KOVRA-DEMO"}});
    // The box is looked up by its number because the item id came from a sequence. The join back
    // to the item shows in one row what was stored on the item and what the trigger copied to the
    // box.
    auto box = q(
        "SELECT LE.ID_PALLET, LE.ID_IDIOMA, LE.NOME_TERMINAL, LE.ID_GANCHEIRA, LE.DATA_VALIDADE, I.ID_RECEPCAO_ITEM_RASTREADO "
        "FROM KOVRA_PCP.LOTE_ENTRADA LE JOIN KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I "
        "ON I.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO WHERE LE.NUMERO_CAIXA = '00000201003'");
    ASSERT_EQ(box.rows.size(), 1u);
    EXPECT_EQ(number(box.rows[0][0]), 900.0);
    EXPECT_EQ(number(box.rows[0][1]), 1.0);
    EXPECT_EQ(show(box.rows[0][2]), "KOVRA-DEMO");
    // The hook was bound as 0. NULL here shows that the conversion happened on the item and that
    // the box took over the NULL, not a zero that would point to no hook.
    EXPECT_TRUE(box.rows[0][3].isNull());
    // The expiry was bound as NULL, so it is worked out from the product's validity: day 46367 +
    // 45 = day 46412. Product 102 therefore has the same 45 days as product 101 in the test above.
    EXPECT_EQ(number(box.rows[0][4]), 46367.0 + 45);
    EXPECT_TRUE(box.rows[0][5].isNull());
    conn->commit();
    // The window's duplicate check finds the row.
    EXPECT_EQ(
        count(
            "SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE sequencial_produto = :s AND id_recepcao_produto = :r "
            "AND numero_caixa = :c",
            {{"s", 102}, {"r", 1}, {"c", "00000201003"}}),
        1);
}

TEST_P(PlantDbReception, StockBoxIdsComeFromTheBoxSequence)
{
    // Reading NEXTVAL uses the number up. If this returns 7, the trigger has to take 8, so the
    // test fails when the trigger draws more than one number per box or counts in some other way.
    auto next = number(one("SELECT KOVRA_PCP.SQ_LOTE_ENTRADA.NEXTVAL FROM DUAL"));
    insertItem(11, "00000201002", db::Value());
    auto id = number(one("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 11"));
    EXPECT_EQ(id, next + 1);
    // An item without a pallet still gets its box, and the box has no pallet either.
    EXPECT_TRUE(one("SELECT ID_PALLET FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 11").isNull());
}

TEST_P(PlantDbReception, ABoxNotAnnouncedIsReceivedWithoutLink)
{
    // This number is not among the announced boxes. The missing announcement must not block the
    // reception: the stock box is created, and no announced row is linked by mistake.
    insertItem(12, "99999999999", db::Value());
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 12"), 1);
    EXPECT_EQ(
        count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"),
        0);
}

TEST_P(PlantDbReception, AReceptionWithoutDocumentLinksNoAnnouncedBox)
{
    // This reception has neither a document type nor a shipping list number. The item below uses
    // 00000201001, the same box that is linked under list 800 in the first test, so a match on the
    // box number alone would wrongly link it here.
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO) VALUES (2, 1, 'C')");
    q("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO) "
      "VALUES (20, 2, 101, '00000201001', 20)");
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 20"), 1);
    EXPECT_EQ(
        count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"),
        0);
}

TEST_P(PlantDbReception, AnItemOfNoReceptionIsRefusedAndLeavesNoRow)
{
    // Without its reception the item could get no stock box: refused instead of stored without one.
    const std::string err =
        error("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
              "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO) VALUES (30, :R, 101, '00000201001', 20)",
              {{"R", 77}});
    // The full message is kept in err because the last check hands it to mensagem_erro, which has
    // to reduce it to the sentence meant for the operator.
    EXPECT_EQ(oraCode(err), "ORA-20010") << err;
    // A NULL reception is a case of its own: NULL equals no id, so a lookup finds nothing. It must
    // end in the same error as the unknown id 77.
    EXPECT_EQ(
        oraCode(error("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                      "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO) VALUES (31, NULL, 101, '00000201001', 20)")),
        "ORA-20010");
    // Both refused ids are looked up in the item table as well as in the stock, so a refusal that
    // came after the row was stored would show.
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO IN (30, 31)"),
              0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO IN (30, 31)"), 0);
    EXPECT_EQ(
        count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"),
        0);
    // The operator reads the package's own wording.
    EXPECT_EQ(show(one("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", err}})),
              "Recepção do item não cadastrada.");
}

TEST_P(PlantDbReception, MovingAnItemToAnotherPalletMovesItsBox)
{
    // The box starts on pallet 900, so finding it on 901 later can only be the effect of the
    // update.
    insertItem(13, "00000201001", 900);
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO, ID_RECEPCAO_PRODUTO) VALUES (901, 'I', 'R', 101, 1)");
    q("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_PALLET = 901 WHERE ID_ITEM_RECEPCAO_PRODUTO = 13");
    EXPECT_EQ(number(one("SELECT ID_PALLET FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 13")), 901.0);
    // Taking an item off its pallet is tested apart from moving it: a trigger that copied only
    // non-null pallets would pass the first update and leave the box on 901.
    q("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_PALLET = NULL WHERE ID_ITEM_RECEPCAO_PRODUTO = 13");
    EXPECT_TRUE(one("SELECT ID_PALLET FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 13").isNull());
}

TEST_P(PlantDbReception, DeletingAnItemRemovesItsBoxAndFreesTheAnnouncedBox)
{
    // The box has to be an announced one, so that the insert creates a link for the delete to
    // clear. With an unannounced number the last count would be 0 from the start and prove
    // nothing.
    insertItem(14, "00000201001", 900);
    q("DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 14");
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 14"), 0);
    EXPECT_EQ(
        count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL"),
        0);
}

TEST_F(PlantDb, SequencesKeepClimbingAcrossARollback)
{
    // One sequence from each area is not enough to generalise, so several across four schemas are
    // tried; the trace names the one that failed.
    for (const char* seq :
         {"KOVRA_VEN.SQ_RECEPCAO_PRODUTO", "KOVRA_VEN.SQ_ITEM_RECEPCAO_PRODUTO", "KOVRA_PCP.SQ_NUMERO_CAIXA",
          "KOVRA_PCP.SQ_PALLET", "KOVRA.SQ_LOG_LEITURA_ETIQUETA", "KOVRA_MAT.SQ_INTEGRACAO_LOG"}) {
        SCOPED_TRACE(seq);
        // The sequence name is joined into the text because a bind variable can stand for a value
        // but not for an identifier.
        const std::string sql = std::string("SELECT ") + seq + ".NEXTVAL FROM DUAL";
        conn->begin();
        double inside = number(one(sql));
        conn->rollback();
        double after = number(one(sql));
        // If the number drawn inside the transaction was 41, the next must be at least 42 although
        // 41 was rolled back. Only "greater" is required, so gaps are allowed but reuse is not.
        EXPECT_GT(after, inside);
        // Another connection continues from there as well.
        auto other = std::static_pointer_cast<sqlite::SqliteConnection>(conn->openSibling());
        // The comparison is with the last number of the first connection: two sessions drawing
        // from one sequence must not receive the same value.
        EXPECT_GT(number(other->execute(sql).rows[0][0]), after);
    }
}

TEST_F(PlantDb, SequencesSurviveReopeningTheFile)
{
    double v = number(one("SELECT KOVRA_VEN.SQ_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL"));
    // The fixture lets go of its connection before the file is opened again, so the second number
    // must come from what was stored and not from state held by the old connection.
    conn.reset();
    conn = openPlantConnection(path);
    EXPECT_GT(number(one("SELECT KOVRA_VEN.SQ_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL")), v);
}

// Adds nothing to its base; it gives these tests a suite of their own, without the reception and
// pallet that PlantDbReception inserts.
class SessionTables : public PlantDbOnEngines {};
KOVRA_PLANTDB_ON_EVERY_ENGINE(SessionTables);

TEST_P(SessionTables, ASecondConnectionDoesNotSeeAnothersInListRows)
{
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7001)");
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'ABC')");
    auto other = conn->openSibling();
    EXPECT_EQ(number(other->execute("SELECT COUNT(1) FROM KOVRA.CLAUSULA_IN").rows[0][0]), 0.0);
    // The second session uses key 0, the same as the first, so its row would mix into the first
    // session's list if the table were shared. Each side must go on seeing only its own rows: two
    // here, one there.
    other->execute("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7002)");
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA.CLAUSULA_IN"), 2);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0 AND NUMERO = 7002"), 0);
    // Committing does not publish them either.
    conn->begin();
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (33, 1)");
    conn->commit();
    // The single row is the second session's own 7002. Had the commit published the other
    // session's rows, the count would be 4.
    EXPECT_EQ(number(other->execute("SELECT COUNT(1) FROM KOVRA.CLAUSULA_IN").rows[0][0]), 1.0);
}

} // namespace
} // namespace kovra::plantdb::test
