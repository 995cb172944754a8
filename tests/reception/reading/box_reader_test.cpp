// The box reader on a small plant: a read box becomes one item handed to the writer, with what its
// code, its history and the product say.
#include "reader_fixture.h"

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

using reception::LeituraCaixa;

class BoxReaderTest : public ReaderFixture {};

TEST_F(BoxReaderTest, ABoxNotInThePlantIsReadFromItsCodeAndHandedToTheWriter)
{
    auto& r = abre("E");
    LeituraCaixa o = r.ProcessaCodigoBarras(codigo37("00001234"));
    ASSERT_FALSE(o.recusa) << o.recusa->id << " " << o.recusa->texto;
    EXPECT_TRUE(o.recebido);
    ASSERT_EQ(gravados.size(), 1u);
    const auto& item = gravados[0];
    EXPECT_EQ(item.numeroCaixa, "00001234");
    EXPECT_EQ(item.larguraNumeroCaixa, 8);
    EXPECT_EQ(item.sequencialProduto, 101);
    EXPECT_DOUBLE_EQ(item.peso, 12.345);
    EXPECT_EQ(item.pecas, 2);
    EXPECT_EQ(item.quantidadeEtiquetas, 1);
    EXPECT_EQ(show(item.dataProducao), show(db::Value(db::makeDateTime(2026, 12, 1))));
    EXPECT_EQ(show(item.idDestino), "2");
    EXPECT_EQ(item.formaEntrada, "L");
    EXPECT_EQ(o.caixasContadas, 1);
    EXPECT_EQ(consistencias, std::vector<std::string>{"00001234"});
    EXPECT_TRUE(mostradas.empty());
}

} // namespace
} // namespace kovra::test
