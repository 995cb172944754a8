// Where supplier labels are read, the reception's own weighings are still the plant's boxes, and a
// supplier's code keeps its last letter.
#include "reception/reading/reader_fixture.h"

#include "reception/weighing/weighing_code.h"

#include <gtest/gtest.h>

#include <variant>

namespace kovra::test {
namespace {

class SupplierRouting : public ReaderFixture {
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        contexto.parametrosVen = reception::SettingsRow({{"UTILIZA_LEITURA_ETQ_FORNECEDOR", 1}});
        abre("E");
    }
};

TEST_F(SupplierRouting, TheWindowsOwnWeighingIsReadAsThePlantsBox)
{
    reception::PesagemInterna p;
    p.numeroCaixa = "00001234";
    p.ean = "7891000100101";
    p.pesoKg = 12.345;
    p.dataRecepcao = db::makeDateTime(2026, 12, 1);
    const auto codigo = reception::CodigoPesagemInterna(p);
    ASSERT_TRUE(std::holds_alternative<std::string>(codigo));
    ASSERT_EQ(std::get<std::string>(codigo).size(), 38u);

    const auto o = reader->ProcessaCodigoBarras(std::get<std::string>(codigo));
    ASSERT_FALSE(o.recusa) << o.recusa->texto;
    EXPECT_FALSE(o.etiquetaFornecedor);
    EXPECT_TRUE(fornecedor.empty());
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].numeroCaixa, "00001234");
    EXPECT_EQ(gravados[0].peso, 12.345);
    EXPECT_TRUE(gravados[0].etiquetaFornecedor.empty());
}

TEST_F(SupplierRouting, SupplierCodesKeepTheirLastLetterTypedOrFromTheReader)
{
    const auto typed = reader->ProcessaCodigoBarras("LOTE 4471A");
    const auto packet = reader->LeituraPorta("LOTE 4472A\r\n");
    // 37 characters without the marker: a supplier's code like any other.
    const auto sem = reader->ProcessaCodigoBarras(codigo37("00001234"));
    EXPECT_TRUE(typed.etiquetaFornecedor);
    EXPECT_TRUE(packet.etiquetaFornecedor);
    EXPECT_TRUE(sem.etiquetaFornecedor);
    EXPECT_EQ(fornecedor, (std::vector<std::string>{"LOTE4471A", "LOTE 4472A", codigo37("00001234")}));
    EXPECT_TRUE(gravados.empty());
}

TEST_F(SupplierRouting, WithoutSupplierLabelsTheLastLetterIsStillCut)
{
    contexto.parametrosVen = reception::SettingsRow();
    const auto o = reader->ProcessaCodigoBarras(codigo37("00001234") + "  A");
    // 40 characters with blanks: not a marked code; "A" cut, blanks removed, read as 37.
    ASSERT_FALSE(o.recusa) << o.recusa->texto;
    EXPECT_EQ(gravados.size(), 1u);
}

} // namespace
} // namespace kovra::test
