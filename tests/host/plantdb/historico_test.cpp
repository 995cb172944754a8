// Divergence history of a reception: missing, excess, weight differences; justification.
#include "fixture.h"

namespace kovra::plantdb::test {
namespace {

// Compares the boxes read in a reception with those its document announces, and follows the
// resulting rows of HISTORICO_RECEPCAO_PRODUTO through justification and its undoing. Set-up
// stores reception 1; a test adds items through item(), rebuilds the history with gera(), then
// reads it back with situacoes() or a direct query. That order matters, because new items and
// changed weights are checked only after another gera(). Justifying needs generated rows too,
// since their ids must first be put in KOVRA.CLAUSULA_IN.
class PlantDbHistorico : public PlantDbOnEngines {
protected:
    void SetUp() override
    {
        PlantDbOnEngines::SetUp();
        // A fatal failure in the base set-up returns only from that function, so without this
        // check the inserts below would still run.
        if (HasFatalFailure())
            return;
        // Transfer reception of shipping list 800 (four announced boxes); three read, one of
        // them not announced.
        q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, TIPO_DOCUMENTO, NUMERO_ROMANEIO) "
          "VALUES (1, 1, 'E', 'R', 800)");
        item(10, 1, "00000201001", 101, 21.45);
        item(11, 1, "00000201003", 102, 24.95);
        item(12, 1, "00000777777", 101, 20.00);
    }
    void item(int id, int rec, const char* caixa, int produto, double peso)
    {
        q("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO) "
          "VALUES (:I, :R, :C, :P, :W)",
          {{"I", id}, {"R", rec}, {"C", caixa}, {"P", produto}, {"W", peso}});
    }
    // Gives "box:situation:justified " for each row, sorted by box so that the order of insertion
    // does not matter. The trailing space belongs to the expected texts, and a reception without
    // divergences gives "".
    std::string situacoes(int rec)
    {
        std::string s;
        for (const auto& r : q("SELECT NUMERO_CAIXA, SITUACAO, JUSTIFICADO FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO "
                               "WHERE ID_RECEPCAO_PRODUTO = :R ORDER BY NUMERO_CAIXA",
                               {{"R", rec}})
                                 .rows)
            s += show(r[0]) + ":" + show(r[1]) + ":" + show(r[2]) + " ";
        return s;
    }
    void gera(int rec)
    {
        // The block ends with its own COMMIT, so callers add none after a rebuild.
        q(" BEGIN /*PRG #314*/ \n   kovra_ven.pkg_historico_recepcao_produto.gera_historico_recepcao(:id_recepcao_produto); \n   COMMIT; \n END; ",
          {{"id_recepcao_produto", rec}});
    }
};

KOVRA_PLANTDB_ON_EVERY_ENGINE(PlantDbHistorico);

TEST_P(PlantDbHistorico, TransferDivergences)
{
    gera(1);
    // Boxes 00000201001 and 00000201003 were both announced and read, so they leave no row. The
    // other two announced boxes are missing, and 00000777777 is the excess.
    EXPECT_EQ(situacoes(1), "00000201002:FALTOU:0 00000201004:FALTOU:0 00000777777:SOBROU:0 ");
    // A missing box points at its announcement, a box in excess at the item read.
    EXPECT_EQ(
        count(
            "SELECT COUNT(1) FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO H JOIN KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C "
            "ON C.ID_CONSISTENCIA_ITEM_RECEPCAO = H.ID_CONSISTENCIA_ITEM_RECEPCAO AND C.NUMERO_CAIXA = H.NUMERO_CAIXA "
            "WHERE H.SITUACAO = 'FALTOU' AND H.ID_ITEM_RECEPCAO_PRODUTO IS NULL AND H.ID_ITEM_PEDIDO_LOTE IS NULL"),
        2);
    // The query names no reception, so it relies on there being a single SOBROU row, the one for
    // item 12.
    EXPECT_EQ(
        number(
            one("SELECT ID_ITEM_RECEPCAO_PRODUTO FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE SITUACAO = 'SOBROU'")),
        12.0);
    // Rebuilding gives the same rows, not twice as many.
    gera(1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 1"), 3);
    // Reading the missing box removes its divergence.
    item(13, 1, "00000201002", 101, 20.80);
    gera(1);
    // The row disappears instead of turning into a weight difference, so the 20.80 kg read for
    // this box raises no divergence.
    EXPECT_EQ(situacoes(1), "00000201004:FALTOU:0 00000777777:SOBROU:0 ");
}

TEST_P(PlantDbHistorico, JustifyAndUndo)
{
    gera(1);
    // The procedure takes just the text; the rows to justify reach it through CLAUSULA_IN, listed
    // under key 1.
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 1, ID_HISTORICO_RECEPCAO_PRODUTO "
      "FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE NUMERO_CAIXA = '00000777777'");
    const std::string justificar =
        " BEGIN   \n   kovra_ven.pkg_historico_recepcao_produto.justificar(:p_justificativa); \n   COMMIT; \n END; ";
    struct Case {
        // Held as a db::Value so that a null can be tried beside ordinary texts.
        db::Value texto;
        std::string error;
    };
    // The order counts: null and blanks are refused first, and the last case succeeds, leaving the
    // row justified for the checks that follow.
    const Case cases[] = {
        {db::Value(), "ORA-20062"}, {"   ", "ORA-20062"}, {"Caixa da unidade Serra enviada a mais", ""}};
    for (const auto& c : cases) {
        auto err = error(justificar, {{"p_justificativa", c.texto}});
        EXPECT_EQ(oraCode(err), c.error) << err;
    }
    auto j =
        q("SELECT JUSTIFICATIVA, USUARIO_JUSTIFICATIVA, DATA_JUSTIFICATIVA FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO "
          "WHERE NUMERO_CAIXA = '00000777777'");
    EXPECT_EQ(show(j.rows[0][0]), "Caixa da unidade Serra enviada a mais");
    // The call passes neither user nor date, so the procedure itself must fill in both.
    EXPECT_EQ(show(j.rows[0][1]), "KOVRA");
    EXPECT_FALSE(j.rows[0][2].isNull());
    EXPECT_EQ(situacoes(1), "00000201002:FALTOU:0 00000201004:FALTOU:0 00000777777:SOBROU:1 ");
    // A rebuild keeps the justified row and does not add it again.
    gera(1);
    EXPECT_EQ(situacoes(1), "00000201002:FALTOU:0 00000201004:FALTOU:0 00000777777:SOBROU:1 ");
    // Nothing selected under key 1.
    q("DELETE KOVRA.CLAUSULA_IN WHERE CHAVE = 1");
    // The text is acceptable this time, so the refusal comes from the empty selection and carries
    // a code other than the ORA-20062 of a blank text.
    auto err = error(justificar, {{"p_justificativa", "x"}});
    EXPECT_EQ(oraCode(err), "ORA-20063");

    const std::string desfazer =
        "BEGIN \n  kovra_ven.pkg_historico_recepcao_produto.desfazer_justificar(:p_id_recepcao_produto); \n  COMMIT; \nEND; ";
    // Undoing goes by reception, not by selection: CLAUSULA_IN has no row under key 1 at this
    // point and the justified box still returns to 0.
    EXPECT_EQ(error(desfazer, {{"p_id_recepcao_produto", 1}}), "");
    EXPECT_EQ(situacoes(1), "00000201002:FALTOU:0 00000201004:FALTOU:0 00000777777:SOBROU:0 ");
    q("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 1");
    // No row is justified any more, so it is the closing date that brings ORA-20064. An id with no
    // reception gives ORA-20061 instead.
    EXPECT_EQ(oraCode(error(desfazer, {{"p_id_recepcao_produto", 1}})), "ORA-20064");
    EXPECT_EQ(oraCode(error(desfazer, {{"p_id_recepcao_produto", 404}})), "ORA-20061");
}

TEST_P(PlantDbHistorico, StockReturnWeightDifferences)
{
    // Return of invoice 9002 (order 7002): boxes 00000104 and 00000201099 (lot item 3, 50.20 kg
    // over two boxes recorded as 25.10 each) and 00000105 (lot item 4, 25.00 kg), the tallow here
    // invoiced and ordered with the beef (the demo ships it on an order of its own, 7004).
    q("UPDATE KOVRA_VEN.ITEM_PEDIDO SET SEQUENCIAL_PEDIDO = 7002 WHERE SEQUENCIAL_ITEM_PEDIDO = 70041");
    q("UPDATE KOVRA_VEN.ITEM_SAIDA_PRODUTO SET SEQUENCIAL_NOTA_SAIDA = 9002 WHERE SEQUENCIAL_NOTA_SAIDA = 9004");
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, TIPO_DOCUMENTO, SEQUENCIAL_NOTA_SAIDA) "
      "VALUES (2, 1, 'N', 'N', 9002)");
    // Both boxes are read with a weight other than the recorded one: 24.20 against 25.00 here, and
    // 50.20 against 25.10 below. Box 00000201099 is left unread on purpose.
    item(20, 2, "00000105", 104, 24.20);
    item(21, 2, "00000104", 103, 50.20);
    gera(2);
    EXPECT_EQ(situacoes(2), "00000104:DIFERENÇA PESO:0 00000105:DIFERENÇA PESO:0 00000201099:FALTOU:0 ");
    auto dif = q(
        "SELECT ID_ITEM_RECEPCAO_PRODUTO, ID_ITEM_PEDIDO_LOTE, PESO_ESPERADO, PESO_RECEBIDO, ID_CONSISTENCIA_ITEM_RECEPCAO "
        "FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 2 AND NUMERO_CAIXA = '00000105'");
    // Stops the test here if the row is absent, since the lines below index into it.
    ASSERT_EQ(dif.rows.size(), 1u);
    EXPECT_EQ(number(dif.rows[0][0]), 20.0);
    // On a stock return the expected side is the lot item, here 4, and the announcement id stays
    // null. The missing boxes of a transfer are the reverse.
    EXPECT_EQ(number(dif.rows[0][1]), 4.0);
    EXPECT_DOUBLE_EQ(number(dif.rows[0][2]), 25.00);
    EXPECT_DOUBLE_EQ(number(dif.rows[0][3]), 24.20);
    EXPECT_TRUE(dif.rows[0][4].isNull());
    EXPECT_EQ(oraCode(error("BEGIN kovra_ven.pkg_historico_recepcao_produto.gera_historico_recepcao(404); END;")),
              "ORA-20061");
    // A box that left weighed again (its shipped weight) is expected back with that weight, as the
    // stock-return window reads it.
    q("UPDATE KOVRA_PCP.LOTE_ENTRADA SET PESO_EXPEDIDO = 24.20 WHERE NUMERO_CAIXA = '00000105'");
    q("UPDATE KOVRA_PCP.LOTE_ENTRADA SET PESO_EXPEDIDO = 50.20 WHERE NUMERO_CAIXA = '00000104'");
    gera(2);
    EXPECT_EQ(situacoes(2), "00000201099:FALTOU:0 ");
    // Just one row is left for this reception, so no box number is needed. Its shipped weight was
    // not touched here, and the expected weight is still its recorded half of the lot item, 50.20
    // / 2 = 25.10.
    EXPECT_DOUBLE_EQ(
        number(one("SELECT PESO_ESPERADO FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 2")),
        25.10);
}

TEST_P(PlantDbHistorico, OtherDocumentKindsHaveNoDivergences)
{
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, TIPO_DOCUMENTO) VALUES (3, 1, 'C', 'P')");
    // This box has no announcement behind it, so a comparison like the one for transfers would
    // report it as SOBROU. The empty result shows that this kind of document is not compared.
    item(30, 3, "00000900001", 101, 20.0);
    gera(3);
    EXPECT_EQ(situacoes(3), "");
}

} // namespace
} // namespace kovra::plantdb::test
