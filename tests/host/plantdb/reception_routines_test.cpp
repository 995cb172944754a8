// Routines the reception windows and the label job call, on both engines: the announced box of a
// storage-return reception, the triangular export reception and its undoing, a stock box's
// movement and a production programme's state.
#include "fixture.h"

namespace kovra::plantdb::test {
namespace {

class ReceptionRoutines : public PlantDbOnEngines {
protected:
    // A fatal failure in the base SetUp ends only that function, so it is tested here before the
    // clock is set on a connection that may not be ready.
    void SetUp() override
    {
        PlantDbOnEngines::SetUp();
        if (HasFatalFailure())
            return;
        // A fixed clock lets the movement test expect its creation date to the exact fraction.
        setClock(46371.5);
    }
    // Inserts a stock box of product 101 in company 1, not shipped, with 20.5 kg, 12 pieces and a
    // tare of 0.8; the tests expect these figures back. A null itemPedidoLote leaves the box
    // outside any order, and a non-zero cancelado marks it cancelled.
    void box(int id, const char* numero, db::Value itemPedidoLote, int cancelado = 0)
    {
        q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PESO, "
          "QUANTIDADE, DATA_PRODUCAO, ID_ITEM_PEDIDO_LOTE, CANCELADO, EXPEDIDO, TARA_TOTAL) "
          "VALUES (:I, :N, 101, 1, 20.5, 12, TO_DATE('10/12/2026', 'DD/MM/YYYY'), :L, :C, 0, 0.8)",
          {{"I", id}, {"N", numero}, {"L", itemPedidoLote}, {"C", cancelado}});
    }
};
KOVRA_PLANTDB_ON_EVERY_ENGINE(ReceptionRoutines);

TEST_P(ReceptionRoutines, StorageReturnAnnouncesTheCompanysStockBoxOnce)
{
    // Reception 960 has both a document kind and a number. The next two lack the kind and the
    // number in turn, to reach the same refusal by two ways.
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_ROMANEIO, "
      "SERIE) VALUES (960, 1, 'R', 960, '1')");
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA) VALUES (961, 1)");
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO) VALUES (962, 1, 'P')");
    box(9601, "00009601", db::Value());
    const std::string block = "BEGIN kovra_ven.pkg_recepcao_produto.gerar_consistencia_armazenagem("
                              ":p_id_recepcao_produto, :p_numero_caixa); END;";
    struct Case {
        db::Value recepcao, caixa;
        std::string error;
    };
    // An empty error means success. The refusals come first, so that the box is still unannounced
    // when 960 finally takes it; the last case repeats that call and must succeed without a second
    // row. A null reception and an unknown one share a code.
    const Case cases[] = {
        {db::Value(), std::string("00009601"), "ORA-20110"},
        {960, db::Value(), "ORA-20111"},
        {999, std::string("00009601"), "ORA-20110"},
        {961, std::string("00009601"), "ORA-20112"}, // no document kind
        {962, std::string("00009601"), "ORA-20112"}, // no document number
        {960, std::string("00000000"), "ORA-20113"},
        {960, std::string("00009601"), ""},
        {960, std::string("00009601"), ""}, // already announced: nothing added
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.recepcao) + " " + show(c.caixa));
        auto err = error(block, {{"p_id_recepcao_produto", c.recepcao}, {"p_numero_caixa", c.caixa}});
        // The full message is printed on a mismatch, as the code alone would not tell what the
        // engine objected to.
        EXPECT_EQ(oraCode(err), c.error) << err;
    }
    // Aggregates without GROUP BY return one row even when nothing matches, so row 0 can be read
    // directly and the count shows whether the box was announced once.
    auto r = q("SELECT COUNT(1), MIN(SEQUENCIAL_ROMANEIO), MIN(PESO), MIN(ID_LOTE_ENTRADA), MIN(SERIE), "
               "MIN(CODIGO_EMPRESA_DESTINO) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE NUMERO_CAIXA = '00009601'");
    EXPECT_EQ(number(r.rows[0][0]), 1.0);
    EXPECT_EQ(number(r.rows[0][1]), 960.0);
    // Weight and stock box id are copied from the box, while the series and the document number
    // come from the reception.
    EXPECT_DOUBLE_EQ(number(r.rows[0][2]), 20.5);
    EXPECT_EQ(number(r.rows[0][3]), 9601.0);
    EXPECT_EQ(show(r.rows[0][4]), "1");
    EXPECT_EQ(number(r.rows[0][5]), 1.0);
}

TEST_P(ReceptionRoutines, TriangularExportReceptionReceivesTheOrdersBoxesAndUndoesThem)
{
    // Local export order 7900: two stock boxes on its lot, one cancelled.
    q("INSERT INTO KOVRA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
      "PESO) VALUES (79001, 7900, 101, 2, 41.0)");
    // Lot 790 is the link between the order and its boxes: each box below carries it, and 2 boxes
    // of 20.5 kg make its 41.0.
    q("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE, PESO) "
      "VALUES (790, 79001, 2, 41.0)");
    box(7901, "00007901", 790);
    box(7902, "00007902", 790);
    box(7903, "00007903", 790, 1);
    // Only 950 is fit to be received. Of the two after it, 951 names no local order and 952 is
    // already closed by its DATA_ENCERRAMENTO.
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, "
      "SEQUENCIAL_PEDIDO_EXPORT_LOCAL, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO) VALUES (950, 1, 'E', 7900, 10, 1)");
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO) VALUES (951, 1, 'E')");
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, "
      "SEQUENCIAL_PEDIDO_EXPORT_LOCAL, DATA_ENCERRAMENTO) VALUES (952, 1, 'E', 7900, SYSDATE)");
    const std::string fazer =
        "BEGIN KOVRA_VEN.PKG_RECEPCAO_PRODUTO.FAZER_RECEPCAO_EXPORTACAO(:P_ID_RECEPCAO_PRODUTO); END;";
    const std::string desfazer =
        "BEGIN KOVRA_VEN.PKG_RECEPCAO_PRODUTO.DESFAZER_RECEPCAO_EXPORTACAO(:P_ID_RECEPCAO_PRODUTO); END;";
    const std::string itens = "SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 950";
    // 950 is otherwise valid, so this refusal can come only from the flag that the next statement
    // sets. The order matters: once the flag is set, this session no longer meets the error.
    EXPECT_EQ(oraCode(error(fazer, {{"P_ID_RECEPCAO_PRODUTO", 950}})), "ORA-20122"); // not enabled
    EXPECT_EQ(error("BEGIN KOVRA_VEN.PKG_ITEM_PEDIDO_LOTE.SET_RECEPCAO_TRIANGULAR(1); END;"), "");
    struct Case {
        db::Value recepcao;
        std::string error;
        std::int64_t items;
    };
    // The item count is taken on 950 whatever reception the case names, so a refused call is also
    // shown to have added nothing there.
    const Case cases[] = {
        {db::Value(), "ORA-20120", 0},
        {999, "ORA-20120", 0},
        {951, "ORA-20121", 0},
        {952, "ORA-20123", 0},
        {950, "", 2}, // the two boxes not cancelled
        {950, "", 2}, // again: the order's boxes are in a reception of it already
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.recepcao));
        auto err = error(fazer, {{"P_ID_RECEPCAO_PRODUTO", c.recepcao}});
        EXPECT_EQ(oraCode(err), c.error) << err;
        EXPECT_EQ(count(itens), c.items);
    }
    // Joins each received item to the stock box that points back at it, and sorts by box number so
    // that row 0 is box 7901.
    auto item = q("SELECT I.NUMERO_CAIXA, I.PESO, I.FORMA_ENTRADA, I.CODIGO_ALMOXARIFADO, I.TARA_TOTAL, L.EXPEDIDO, "
                  "L.ID_ITEM_PEDIDO_LOTE, L.ID_RECEPCAO_PRODUTO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I, "
                  "KOVRA_PCP.LOTE_ENTRADA L WHERE L.ID_ITEM_RECEPCAO_PRODUTO = I.ID_ITEM_RECEPCAO_PRODUTO "
                  "AND I.ID_RECEPCAO_PRODUTO = 950 ORDER BY I.NUMERO_CAIXA");
    ASSERT_EQ(item.rows.size(), 2u);
    EXPECT_EQ(show(item.rows[0][0]), "00007901");
    EXPECT_DOUBLE_EQ(number(item.rows[0][1]), 20.5);
    EXPECT_EQ(show(item.rows[0][2]), "L");
    EXPECT_EQ(number(item.rows[0][3]), 10.0);
    EXPECT_DOUBLE_EQ(number(item.rows[0][4]), 0.8);
    // The boxes were put in with EXPEDIDO 0; the one tied to the reception reads as shipped, keeps
    // lot 790 and names reception 950.
    EXPECT_EQ(number(item.rows[0][5]), 1.0);
    EXPECT_EQ(number(item.rows[0][6]), 790.0);
    EXPECT_EQ(number(item.rows[0][7]), 950.0);
    // The flag is the session's: another session is refused.
    auto other = conn->openSibling();
    // A call that returns normally reaches ADD_FAILURE, so the missing exception is reported
    // instead of passing unnoticed.
    try {
        other->execute(fazer, {{"P_ID_RECEPCAO_PRODUTO", 950}});
        ADD_FAILURE() << "another session ran the triangular reception";
    } catch (const std::exception& e) {
        EXPECT_EQ(oraCode(e.what()), "ORA-20122");
    }
    // Undone: the items go with their stock boxes; the order's own boxes stay.
    EXPECT_EQ(oraCode(error(desfazer, {{"P_ID_RECEPCAO_PRODUTO", 952}})), "ORA-20123");
    EXPECT_EQ(error(desfazer, {{"P_ID_RECEPCAO_PRODUTO", 950}}), "");
    EXPECT_EQ(count(itens), 0);
    // The three are 7901, 7902 and the cancelled 7903. Fewer would mean that the undoing took the
    // order's own boxes, more that it left received ones behind.
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_PEDIDO_LOTE = 790"), 3);
}

TEST_P(ReceptionRoutines, StockBoxMovementAndProductionProgrammeState)
{
    box(9700, "00009700", db::Value());
    // As the label job posts a reprocessed box: the box first, the movement's figures after it.
    EXPECT_EQ(error("BEGIN kovra_pcp.pkg_conta_corrente_lote.incluir(:ID, NULL, NULL, NULL, NULL, NULL, :PRODUTO, "
                    ":ALMOXARIFADO, :CAIXA, :DATA_PRODUCAO, :PESO, :ID2, :TIPO, :ESPECIE, NULL, 'S', 0); END;",
                    {{"ID", 9700},
                     {"PRODUTO", 101},
                     {"ALMOXARIFADO", 10},
                     {"CAIXA", std::string("00009700")},
                     {"DATA_PRODUCAO", db::makeDateTime(2026, 12, 10)},
                     {"PESO", 20.5},
                     {"ID2", 9700},
                     {"TIPO", std::string("E")},
                     {"ESPECIE", std::string("RP")}}),
              "");
    // One movement must exist for the box, and its creation date must be the database's clock, not
    // the production date passed in the call.
    auto m = q("SELECT COUNT(1), MIN(DATA_CRIACAO) FROM KOVRA_PCP.CONTA_CORRENTE_LOTE WHERE ID_LOTE_ENTRADA = 9700");
    EXPECT_EQ(number(m.rows[0][0]), 1.0);
    EXPECT_EQ(show(m.rows[0][1]), "date:46371.5");
    q("INSERT INTO KOVRA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, SITUACAO) VALUES (31, 1, 'Iniciada')");
    // The SUBSTR around the call must pass a null through, as the second lookup below depends on
    // it.
    const std::string situacao =
        "SELECT SUBSTR(kovra_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(:ORDEM), 1, 30) FROM DUAL";
    EXPECT_EQ(show(one(situacao, {{"ORDEM", 31}})), "Iniciada");
    // Programme 32 has no row: the function answers null and raises no error.
    EXPECT_TRUE(one(situacao, {{"ORDEM", 32}}).isNull());
}

} // namespace
} // namespace kovra::plantdb::test
