// The divergence table functions of the plant database on the demo plant: invoice 5601 and its
// reception 820 (picanha whole, tallow 3 % short with a 1 % tolerance).
#include "fixture.h"
#include "platform/db/datetime.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace kovra::plantdb::test {
namespace {

// Runs the divergence table functions and compares whole result sets as text, one line per row
// with cells parted by a bar, so a changed value, order or row count shows in a single comparison.
// The parameterised cases run on each engine through the fixture's connection, changing the demo
// rows before querying where they need another balance. The last case gives up that connection and
// sends its statements to the host program, checking its two output streams.
std::string linhas(const db::ResultSet& rs)
{
    std::string out;
    for (const auto& r : rs.rows) {
        for (std::size_t i = 0; i < r.size(); ++i)
            out += (i ? "|" : "") + show(r[i]);
        out += "\n";
    }
    return out;
}

// NVL turns a missing text into a dash, and the ORDER BY fixes the row order that the text
// comparison depends on.
const char* const kRecepcao =
    "SELECT T.ID_RECEPCAO_PRODUTO, T.NOTA_ENTRADA, T.CODIGO_MATERIAL, T.QTDE_NOTA, T.PESO_NOTA, T.QTDE_RECEPCAO,"
    " T.PESO_RECEPCAO, T.DIFERENCA_QTDE, T.DIFERENCA_PESO, T.TOLERANCIA, NVL(T.DIVERGENCIA, '-'), NVL(T.COMO_RESOLVER, '-')"
    " FROM TABLE(KOVRA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO(:E, :R, :D1, :D2)) T"
    " ORDER BY T.NOTA_ENTRADA, T.ID_RECEPCAO_PRODUTO, T.CODIGO_MATERIAL";

class Divergences : public PlantDbOnEngines {};
KOVRA_PLANTDB_ON_EVERY_ENGINE(Divergences);

TEST_P(Divergences, ReceptionDivergencesPerMaterialWithTextsOnlyOutsideTolerance)
{
    const db::Params dezembro{
        {"E", 1}, {"R", 0}, {"D1", db::makeDateTime(2026, 12, 1)}, {"D2", db::makeDateTime(2026, 12, 31)}};
    // The tallow is 97 - 100 = -3 kg, 3 % of the invoice weight against a tolerance of 0.01. The
    // divergence text appears on both rows of the reception, the way to resolve it only on the
    // material that is short.
    EXPECT_EQ(linhas(q(kRecepcao, dezembro)),
              "820|5601|5001|10|200|10|200|0|0|0.01|5004: Peso recebido 3,00% abaixo da nota (tolerância 1,00%).|-\n"
              "820|5601|5004|4|100|4|97|0|-3|0.01|5004: Peso recebido 3,00% abaixo da nota (tolerância 1,00%).|"
              "Emitir nota fiscal de devolução da diferença.\n");
    // One reception, a period that ends the day before, another company.
    EXPECT_EQ(q(kRecepcao,
                {{"E", 1}, {"R", 820}, {"D1", db::makeDateTime(2026, 12, 10)}, {"D2", db::makeDateTime(2026, 12, 10)}})
                  .rows.size(),
              2u);
    // With R at 0 no reception is singled out and the dates decide: a period up to the 31st finds
    // 820, one up to the 9th does not.
    EXPECT_TRUE(
        q(kRecepcao, {{"E", 1}, {"R", 0}, {"D1", db::makeDateTime(2026, 12, 1)}, {"D2", db::makeDateTime(2026, 12, 9)}})
            .rows.empty());
    EXPECT_TRUE(q(kRecepcao,
                  {{"E", 2}, {"R", 0}, {"D1", db::makeDateTime(2026, 12, 1)}, {"D2", db::makeDateTime(2026, 12, 31)}})
                    .rows.empty());
}

TEST_P(Divergences, ProductItemsCountForTheirProductsMaterial)
{
    // Half of the picanha received as boxes of product 101 (material 5001) instead of material items
    // (reception 820 open again for them: a closed reception takes no item).
    q("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = NULL WHERE ID_RECEPCAO_PRODUTO = 820");
    q("UPDATE KOVRA_VEN.ITEM_RECEPCAO_MATERIAL SET PESO = 100, QUANTIDADE = 5 WHERE ID_ITEM_RECEPCAO_MATERIAL = 82000");
    // Four boxes of 20 and one of 21 make 101 kg; with the 100 kg left as material that is 201
    // against 200, hence +1, and 5 + 5 pieces leave the quantity at 0. The odd last box keeps the
    // weight difference from being zero.
    for (int i = 1; i <= 5; ++i)
        q("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO,"
          " NUMERO_CAIXA, QUANTIDADE, PESO) VALUES (:I, 820, 101, :C, 1, :P)",
          {{"I", 82000 + i}, {"C", "0008200" + std::to_string(i)}, {"P", i == 5 ? 21.0 : 20.0}});
    EXPECT_EQ(linhas(q("SELECT D.CODIGO_MATERIAL, D.DIFERENCA_PESO, D.DIFERENCA_QTDE"
                       " FROM TABLE(KOVRA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(5601)) D ORDER BY 1")),
              "5001|1|0\n5004|-3|0\n");
}

TEST_P(Divergences, InvoiceDivergenceAgreesWithTheReceptionsAndSeesUncommittedItems)
{
    EXPECT_EQ(
        linhas(q("SELECT D.CODIGO_MATERIAL, D.DIFERENCA_PESO, D.DIFERENCA_QTDE, M.NOME"
                 " FROM TABLE(KOVRA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(5601)) D, KOVRA_MAT.MATERIAL M"
                 " WHERE M.CODIGO_MATERIAL = D.CODIGO_MATERIAL AND M.APLICACAO_DIRETA = 0 ORDER BY D.CODIGO_MATERIAL")),
        "5001|0|0|PICANHA BOVINA\n5004|-3|0|SEBO BOVINO INDUSTRIAL\n");
    // The changes stay uncommitted and are queried on the same connection, so the function must
    // read the session's own transaction.
    conn->begin();
    q("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = NULL WHERE ID_RECEPCAO_PRODUTO = 820"); // open again
    // The 3 kg fill the gap exactly: 97 + 3 = 100.
    q("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_MATERIAL (ID_ITEM_RECEPCAO_MATERIAL, PESO, ID_RECEPCAO_PRODUTO, CODIGO_MATERIAL,"
      " QUANTIDADE) VALUES (82002, 3, 820, 5004, 0)");
    EXPECT_EQ(show(one("SELECT D.DIFERENCA_PESO FROM TABLE(KOVRA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(5601)) D"
                       " WHERE D.CODIGO_MATERIAL = 5004")),
              "0");
    conn->rollback();
}

TEST_F(PlantDb, TableFunctionsThroughTheHostConsole)
{
    // The host process opens the same database file, so the fixture's connection is closed first.
    conn.reset();
    QProcess host;
    host.start(KOVRA_HOST_FILE, {"sql", QString::fromStdString(path)});
    ASSERT_TRUE(host.waitForStarted(10000));
    // One statement per line: a valid call, an unknown function, and a known one with an argument
    // too many.
    const std::string input = "SELECT T.CODIGO_MATERIAL, T.DIFERENCA_PESO FROM TABLE(KOVRA_VEN.PKG_RECEPCAO_PRODUTO."
                              "PPL_DIVERGENCIA_RECEPCAO(1, 820, TO_DATE('10/12/2026', 'DD/MM/YYYY'), "
                              "TO_DATE('10/12/2026', 'DD/MM/YYYY'))) T ORDER BY 1\n"
                              "SELECT * FROM TABLE(KOVRA_MAT.PKG_NOTA_ENTRADA.PPL_NADA(1))\n"
                              "SELECT * FROM TABLE(KOVRA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(1, 2))\n";
    host.write(input.data(), static_cast<qint64>(input.size()));
    // Ends the host's input once the pending data is written; a reader waiting for more would
    // never exit.
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(60000));
    // Only the first statement's rows reach standard output; both errors go to the other stream,
    // the second showing that a failed statement does not stop the next.
    EXPECT_EQ(host.readAllStandardOutput().toStdString(), "CODIGO_MATERIAL\tDIFERENCA_PESO\n5001\t0\n5004\t-3\n");
    const std::string err = host.readAllStandardError().toStdString();
    EXPECT_NE(err.find("ORA-00904: KOVRA_MAT.PKG_NOTA_ENTRADA.PPL_NADA"), std::string::npos) << err;
    EXPECT_NE(err.find("PLS-306"), std::string::npos) << err;
}

} // namespace
} // namespace kovra::plantdb::test
