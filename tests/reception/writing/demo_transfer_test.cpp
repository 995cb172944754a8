// The demo plant's open transfer (reception 800, shipping list 800): its four announced boxes
// pass the document check, become items, stock boxes and labels; a box read twice is refused.
#include "writer_fixture.h"

#include "reception/writing/box_checks.h"

#include <gtest/gtest.h>

namespace kovra::reception::test {
namespace {

using kovra::test::show;

// Pins the seeded rows that the writer's tests build on. If the demo plant changes, this test
// fails first and shows which value moved.
TEST_F(WriterTest, TheDemoTransferIsOpenOnShippingList800)
{
    auto rs = session->execute(
        "SELECT R.TIPO_RECEPCAO, R.TIPO_DOCUMENTO, R.NUMERO_ROMANEIO, E.CODIGO_ENTIDADE, R.CODIGO_ALMOXARIFADO, "
        "D.CODIGO_DESTINO, R.DATA_ENCERRAMENTO, R.FORMA_ENTRADA "
        "FROM KOVRA_VEN.RECEPCAO_PRODUTO R JOIN KOVRA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE "
        "JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D ON D.ID_DESTINO_RECEPCAO_PRODUTO = R.ID_DESTINO_RECEPCAO_PRODUTO "
        "WHERE R.ID_RECEPCAO_PRODUTO = 800");
    ASSERT_EQ(rs.rows.size(), 1u);
    std::vector<std::string> got;
    // Turned into text so that numbers, strings and the null closing date fit in one comparison.
    for (const auto& v : rs.rows[0])
        got.push_back(show(v));
    EXPECT_EQ(got, (std::vector<std::string>{"E", "R", "800", "2002", "10", "01", "<null>", "L"}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.IDIOMA WHERE ID_IDIOMA = 1"), 1);
    // Four boxes addressed to company 1 and none received yet; the next test needs all four free.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE SEQUENCIAL_ROMANEIO = 800 "
                    "AND CODIGO_EMPRESA_DESTINO = 1 AND ID_ITEM_RECEPCAO_PRODUTO IS NULL"),
              4);
}

// Check and write alternate for each box, in the order of the station. The write marks the
// announced row as received, so a check made after it would refuse the box.
TEST_F(WriterTest, TheFourAnnouncedBoxesBecomeItemsStockBoxesAndLabels)
{
    auto anunciadas = session->execute(
        "SELECT NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO "
        "WHERE SEQUENCIAL_ROMANEIO = 800 ORDER BY NUMERO_CAIXA");
    ASSERT_EQ(anunciadas.rows.size(), 4u);
    auto w = writer();
    for (const auto& a : anunciadas.rows) {
        const std::string numero = show(a[0]);
        auto check = ValidaCaixaConsistencia(contexto, 0, numero);
        ASSERT_TRUE(check.ok) << numero << ": " << check.mensagem;
        // Product, weight and pieces come from the announced row, so the item repeats what the
        // shipping list says.
        auto item = caixa(numero, a[1].number().value_or(0), a[2].number().value_or(0));
        item.pecas = a[3].number().value_or(1);
        auto r = w.GravaItemRecepcao(item);
        ASSERT_TRUE(r.gravou) << numero << ": " << r.mensagem;
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"), 4);
    EXPECT_EQ(
        conta("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 800 AND CODIGO_EMPRESA = 1"), 4);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE SEQUENCIAL_ROMANEIO = 800 "
                    "AND ID_ITEM_RECEPCAO_PRODUTO IS NULL"),
              0);
    // The labels are sent by the runner in the background; counting before it is idle could find
    // fewer than four.
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    EXPECT_EQ(output->envios().size(), 4u);

    // The first box read again: the document check and the writer both refuse it.
    auto again = ValidaCaixaConsistencia(contexto, 0, "00000201001");
    EXPECT_FALSE(again.ok);
    // The check writes "ja" where the writer's own refusal has "já". They are two separate texts,
    // and the tests compare each one exactly.
    EXPECT_EQ(again.mensagem, "Atenção!\rEsta etiqueta ja foi recepcionada!");
    // The writer is called without the check before it and still recognises the duplicate.
    EXPECT_TRUE(w.GravaItemRecepcao(caixa("00000201001")).duplicada);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"), 4);
}

} // namespace
} // namespace kovra::reception::test
