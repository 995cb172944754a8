// The anonymous blocks with declarations or control flow that the label job and the certificates
// send: one table of cases of their effects, OUT binds and errors, answered alike by the embedded
// plant's handlers and the server plant's functions; and how a block stands in its caller's
// transaction (atomic, its COMMIT the caller's, or its own outside one).
#include "fixture.h"

#include "certificate_host.h"
#include "devices/labels/label_blocks.h"
#include "platform/db/format.h"
#include "platform/sqlite/oracle_dialect.h"
#include "printing/lot_marking_block.h"

#include <functional>

namespace kovra::plantdb::test {
namespace {

std::string linhas(const std::vector<std::string>& l)
{
    std::string s;
    for (const auto& x : l)
        s += x + "\n";
    return s;
}

class Blocks : public PlantDbOnEngines {
public:
    void SetUp() override
    {
        PlantDbOnEngines::SetUp();
        host::registraBlocosMarcacaoLotes(*conn);
    }
    // The rows of a query, a value of a row separated by blanks, rows by "; ".
    std::string rows(const std::string& sql)
    {
        std::string s;
        for (const auto& r : q(sql).rows) {
            if (!s.empty())
                s += "; ";
            for (std::size_t c = 0; c < r.size(); ++c)
                s += (c ? " " : "") + show(r[c]);
        }
        return s;
    }
    db::Value packageVariable(const std::string& name)
    {
        if (server())
            return one("SELECT KOVRA.VARIAVEL_PACOTE(:N) FROM DUAL", {{"N", name}});
        return sqlite::OracleDialect::packageVariable(*embedded, name);
    }
    // Shelf 1 (number 1, corridor A) of product 101 with slots 1..3, shelf 2 of any product with 4..5.
    void prateleiras()
    {
        q("DELETE FROM KOVRA_PCP.ITEM_PRATELEIRA");
        q("DELETE FROM KOVRA_PCP.PRATELEIRA");
        q("INSERT INTO KOVRA_PCP.PRATELEIRA (ID_PRATELEIRA, NUMERO_PRATELEIRA, CORREDOR, SEQUENCIAL_PRODUTO) "
          "VALUES (1, 1, 'A', 101)");
        q("INSERT INTO KOVRA_PCP.PRATELEIRA (ID_PRATELEIRA, NUMERO_PRATELEIRA, CORREDOR, SEQUENCIAL_PRODUTO) "
          "VALUES (2, 2, 'B', NULL)");
        for (int i = 1; i <= 5; ++i)
            q("INSERT INTO KOVRA_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ORDEM, ID_PRATELEIRA) VALUES (:I, :O, :P)",
              {{"I", i}, {"O", i <= 3 ? i : i - 3}, {"P", i <= 3 ? 1 : 2}});
    }
    db::ResultSet ocupa(const std::string& tipo, const db::Value& lote, const std::string& caixa = "")
    {
        return q(devices::BlocoOcupaPrateleira(), {{"TIPO_PRATELEIRA", tipo},
                                                   {"SEQUENCIAL_PRODUTO", 101},
                                                   {"NUMERO_CAIXA", caixa},
                                                   {"ID_LOTE_ENTRADA", lote},
                                                   {"ID_ITEM_PRATELEIRA", db::Value()}});
    }
};
KOVRA_PLANTDB_ON_EVERY_ENGINE(Blocks);

const char* const kMarcas = "SELECT ID_LOTE_ENTRADA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM KOVRA_PCP.LOTE_ENTRADA "
                            "WHERE TIPO_DOCUMENTO IS NOT NULL ORDER BY ID_LOTE_ENTRADA";
const char* const kVagas = "SELECT ID_ITEM_PRATELEIRA, ID_LOTE_ENTRADA FROM KOVRA_PCP.ITEM_PRATELEIRA "
                           "WHERE ID_LOTE_ENTRADA IS NOT NULL ORDER BY ID_ITEM_PRATELEIRA";
const char* const kLotesAbate = "SELECT ID_LOTE_ENTRADA_LOTE_ABATE, ID_LOTE_ENTRADA, ID_LOTE_ABATE, QUANTIDADE_PECA "
                                "FROM KOVRA_PCP.LOTE_ENTRADA_LOTE_ABATE ORDER BY 1";

struct Caso {
    const char* nome;
    std::function<void(Blocks&)> prepara;
    std::string bloco;
    db::Params binds;
    std::string saidas; // the OUT binds returned: "NAME=value ..." ("" when the block returns none)
    std::string erro;   // the start of the error ("" when the block succeeds)
    const char* consulta;
    std::string linhas; // what the query finds afterwards (the work before the block when it fails)
};

TEST_P(Blocks, EachBlockDoesWhatTheEmbeddedHandlerDoes)
{
    auto nada = [](Blocks&) {};
    auto comPrateleiras = [](Blocks& t) { t.prateleiras(); };
    auto abate = [](Blocks& t) {
        t.q("DELETE FROM KOVRA_PCP.LOTE_ENTRADA_LOTE_ABATE");
        t.q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA_LOTE_ABATE (ID_LOTE_ENTRADA_LOTE_ABATE, ID_LOTE_ENTRADA, "
            "ID_LOTE_ABATE, QUANTIDADE_PECA) VALUES (70, 1, 501, 6)");
    };
    const std::string porLinha = linhas(printing::BlocoMarcacaoLotes(true));
    const std::string porSelecao = linhas(printing::BlocoMarcacaoLotes(false));
    const std::string comEtiquetas = linhas(printing::BlocoMarcacaoLotes(true, "/*PRG# 6111*/", "/*PRG# 6112*/"));
    const std::string porLinhas = linhas(printing::BlocoMarcacaoLotesLinhas());
    const std::string porLinhasComEtiquetas = linhas(printing::BlocoMarcacaoLotesLinhas("/*PRG# 6111*/", ""));
    auto comLinhas = [](const db::Value& l) {
        return db::Params{{"LINHAS", l}, {"TIPO_DOCUMENTO", "G"}, {"NUMERO_DOCUMENTO", 557}};
    };
    const db::Params linha7001 = {
        {"SEQUENCIAL_PEDIDO", 7001}, {"SEQUENCIAL_PRODUTO", 101}, {"TIPO_DOCUMENTO", "C"}, {"NUMERO_DOCUMENTO", 555}};
    const db::Params ocupa = {{"TIPO_PRATELEIRA", "P"},
                              {"SEQUENCIAL_PRODUTO", 101},
                              {"NUMERO_CAIXA", db::Value()},
                              {"ID_LOTE_ENTRADA", 3},
                              {"ID_ITEM_PRATELEIRA", db::Value()}};
    auto com = [](db::Params p, const std::string& nome, const db::Value& v) {
        for (auto& [n, valor] : p)
            if (n == nome)
                valor = v;
        return p;
    };
    const Caso casos[] = {
        {"LotsOfOneOrderAndProduct", nada, porLinha, linha7001, "", "", kMarcas, "1 C 555; 2 C 555"},
        {"ProgramTagsLeaveTheBlockAsItIs", nada, comEtiquetas, linha7001, "", "", kMarcas, "1 C 555; 2 C 555"},
        {"AnEmptyReportMarksNothing", nada, porLinha,
         com(com(linha7001, "SEQUENCIAL_PEDIDO", 0), "SEQUENCIAL_PRODUTO", 0), "", "", kMarcas, ""},
        // Box 5 of order 7002 was produced by the sister plant (SIF 5678): not this document's;
        // box 6 is order 7004's tallow.
        {"LotsOfTheOrderListOfTheOwnPlant",
         [](Blocks& t) {
             t.q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7002)");
             t.q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7004)");
         },
         porSelecao,
         {{"TIPO_DOCUMENTO", "G"}, {"NUMERO_DOCUMENTO", 556}},
         "",
         "",
         kMarcas,
         "4 G 556; 6 G 556"},
        // 7002's ACEM is boxes 4 and 5 (the sister plant's); a product the order does not have, a
        // number written otherwise than Oracle writes it, a word that is no row: no box.
        {"LotsOfManyRowsAtOnce", nada, porLinhas, comLinhas(" 7001:102 7002:103 7002:999 07001:101 x 7001:101:5 "), "",
         "", kMarcas, "3 G 557; 4 G 557"},
        {"ManyRowsWithProgramTags", nada, porLinhasComEtiquetas, comLinhas(" 7001:101 7004:104 "), "", "", kMarcas,
         "1 G 557; 2 G 557; 6 G 557"},
        {"NoRowsMarkNothing", nada, porLinhas, comLinhas(db::Value()), "", "", kMarcas, ""},
        {"ShelfSlotOfAGivenBox", comPrateleiras, devices::BlocoOcupaPrateleira(), ocupa, "ID_ITEM_PRATELEIRA=1", "",
         kVagas, "1 3"},
        {"ShelfSlotOfTheBoxNumbered", comPrateleiras, devices::BlocoOcupaPrateleira(),
         com(com(ocupa, "ID_LOTE_ENTRADA", db::Value()), "NUMERO_CAIXA", "00000102"), "ID_ITEM_PRATELEIRA=1", "",
         kVagas, "1 2"},
        {"ShelfSlotAfterTheLastTaken",
         [](Blocks& t) {
             t.prateleiras();
             t.q("UPDATE KOVRA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = 1 WHERE ID_ITEM_PRATELEIRA = 1");
         },
         devices::BlocoOcupaPrateleira(), ocupa, "ID_ITEM_PRATELEIRA=2", "", kVagas, "1 1; 2 3"},
        {"ShelfOfAnyProduct", comPrateleiras, devices::BlocoOcupaPrateleira(), com(ocupa, "TIPO_PRATELEIRA", "A"),
         "ID_ITEM_PRATELEIRA=4", "", kVagas, "4 3"},
        {"ShelfOfAnotherKindTakesNothing", comPrateleiras, devices::BlocoOcupaPrateleira(),
         com(ocupa, "TIPO_PRATELEIRA", "X"), "ID_ITEM_PRATELEIRA=<null>", "", kVagas, ""},
        {"NoFreeShelfSlot",
         [](Blocks& t) {
             t.prateleiras();
             t.q("UPDATE KOVRA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = 1 WHERE ID_PRATELEIRA = 1");
         },
         devices::BlocoOcupaPrateleira(), ocupa, "ID_ITEM_PRATELEIRA=<null>", "", kVagas, "1 1; 2 1; 3 1"},
        {"ShelfBoxNotFound", comPrateleiras, devices::BlocoOcupaPrateleira(),
         com(com(ocupa, "ID_LOTE_ENTRADA", db::Value()), "NUMERO_CAIXA", "CX999"), "",
         "ORA-20001: Caixa CX999 não encontrada.", kVagas, ""},
        {"ShelfBoxNumberedTwice",
         [](Blocks& t) {
             t.prateleiras();
             t.q("UPDATE KOVRA_PCP.LOTE_ENTRADA SET NUMERO_CAIXA = '00000101' WHERE ID_LOTE_ENTRADA = 2");
         },
         devices::BlocoOcupaPrateleira(), com(com(ocupa, "ID_LOTE_ENTRADA", db::Value()), "NUMERO_CAIXA", "00000101"),
         "", "ORA-20001: Caixa 00000101 encontrada mais de uma vez.", kVagas, ""},
        {"SlaughterLotNewRow",
         abate,
         devices::BlocoGravaLoteAbate(),
         {{"QUANTIDADE_PECA", 4}, {"ID", 71}, {"ID_LOTE_ENTRADA", 1}, {"ID_LOTE_ABATE", 502}},
         "",
         "",
         kLotesAbate,
         "70 1 501 6; 71 1 502 4"},
        {"SlaughterLotSameLotSums",
         abate,
         devices::BlocoGravaLoteAbate(),
         {{"QUANTIDADE_PECA", 2}, {"ID", 71}, {"ID_LOTE_ENTRADA", 1}, {"ID_LOTE_ABATE", 501}},
         "",
         "",
         kLotesAbate,
         "70 1 501 8"},
        {"SlaughterLotRowIdTaken",
         abate,
         devices::BlocoGravaLoteAbate(),
         {{"QUANTIDADE_PECA", 2}, {"ID", 70}, {"ID_LOTE_ENTRADA", 2}, {"ID_LOTE_ABATE", 501}},
         "",
         "ORA-00001",
         kLotesAbate,
         "70 1 501 6"},
        {"UndoOfAFailedPrintDeletesTheBox",
         [](Blocks& t) {
             t.q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO) "
                 "VALUES (900, 'CX900', 101)");
         },
         devices::BlocoDesfazLoteEntrada(),
         {{"MOTIVO", "01-sem papel"}, {"ID", 900}},
         "",
         "",
         "SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 900",
         "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        conn->begin();
        c.prepara(*this);
        const std::string antes = rows(c.consulta);
        std::string erro, saidas;
        try {
            const auto rs = q(c.bloco, c.binds);
            for (std::size_t k = 0; k < rs.columns.size(); ++k)
                saidas += (k ? " " : "") + rs.columns[k].name + "=" + (rs.rows.empty() ? "?" : show(rs.rows[0][k]));
            EXPECT_LE(rs.rows.size(), 1u);
        } catch (const std::exception& e) {
            erro = e.what();
        }
        EXPECT_EQ(erro.substr(0, c.erro.size()), c.erro) << erro;
        if (c.erro.empty()) {
            EXPECT_EQ(erro, "");
        }
        EXPECT_EQ(saidas, c.saidas);
        EXPECT_EQ(rows(c.consulta), c.erro.empty() ? c.linhas : antes);
        EXPECT_TRUE(conn->inTransaction()); // the caller's transaction goes on, also after a failure
        conn->rollback();
    }
}

TEST_P(Blocks, TheUndoTellsTheReasonThroughThePackageVariables)
{
    q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO) VALUES (900, 'CX900', 101)");
    q(devices::BlocoDesfazLoteEntrada(), {{"MOTIVO", "01-sem papel"}, {"ID", 900}});
    EXPECT_EQ(db::valueToString(packageVariable("PKG_LOTE_ENTRADA.V_MOTIVO_NAO_IMPRESSAO")), "01-sem papel");
    EXPECT_EQ(db::valueToString(packageVariable("PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO")), "0");
}

// Outside a transaction the block is one of its own, committed (the shelf block's COMMIT): a
// second session sees the slot taken.
TEST_P(Blocks, OutsideATransactionTheBlockCommitsItsOwnWork)
{
    prateleiras();
    const auto rs = ocupa("P", 3);
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_FALSE(conn->inTransaction());
    auto outra = conn->openSibling();
    EXPECT_EQ(outra->execute("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.ITEM_PRATELEIRA WHERE ID_ITEM_PRATELEIRA = 1")
                  .rows[0][0]
                  .number(),
              3.0);
}

// Inside the caller's transaction the block's COMMIT commits nothing: the caller's rollback takes
// the slot back, and the work before the block with it.
TEST_P(Blocks, InsideTheCallersTransactionItsCommitIsTheCallers)
{
    prateleiras();
    conn->begin();
    q("UPDATE KOVRA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = 1 WHERE ID_ITEM_PRATELEIRA = 5");
    EXPECT_EQ(show(ocupa("P", 3).rows.at(0).at(0)), "1");
    EXPECT_TRUE(conn->inTransaction());
    auto outra = conn->openSibling();
    EXPECT_EQ(outra->execute(kVagas).rows.size(), 0u); // nothing committed yet
    conn->rollback();
    EXPECT_EQ(rows(kVagas), "");
}

// A block nobody registered, with control flow, is refused on both engines, and runs nothing.
TEST_P(Blocks, AnUnknownBlockIsRefused)
{
    const std::string bloco = "BEGIN\n  IF :X = 1 THEN\n    DELETE FROM KOVRA_PCP.LOTE_ENTRADA;\n  END IF;\nEND;";
    EXPECT_EQ(oraCode(error(bloco, {{"X", 1}})), "ORA-06550");
    EXPECT_GT(count("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA"), 0);
}

} // namespace
} // namespace kovra::plantdb::test
