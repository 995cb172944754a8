// What already happened to a box decides, by reception type, whether it may be received: a table
// of box histories; and which of the plant's two records of a box a reception reads.
#include "reader_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace kovra::test {
namespace {

// An order-lot item of an order in the given situation (with an outgoing invoice when asked),
// pointed to by the stock box of `caixa`.
void vendida(ReaderFixture& f, double idLote, const std::string& situacao, bool comNota = false)
{
    f.exec("INSERT INTO KOVRA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, SITUACAO) VALUES (:I, :S)",
           {{"I", idLote}, {"S", situacao}});
    f.exec("INSERT INTO KOVRA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (:I, :I)",
           {{"I", idLote}});
    f.exec("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (:I, :I)",
           {{"I", idLote}});
    if (comNota)
        f.exec("INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (:I, :I)",
               {{"I", idLote}});
}

struct Historia {
    std::string nome;
    std::string tipo;
    std::function<void(ReaderFixture&)> prepara; // the history of box 00007000
    std::string esperado;                        // refusal id, "" when received
    bool informouCaixa = true;
    int produtoTerceiro = 0;
};

const std::vector<Historia>& historias()
{
    static const std::vector<Historia> h = {
        {"Transfer_FreshStockBox", "E", [](ReaderFixture& f) { f.estoque(1, "00007000", 101); }, ""},
        {"Transfer_ReceivedBefore", "E", [](ReaderFixture& f) { f.recebida(1, 400, "00007000", 101); }, "R13"},
        {"Transfer_ReceivedThenShipped", "E",
         [](ReaderFixture& f) {
             f.recebida(1, 400, "00007000", 101);
             f.exec("UPDATE KOVRA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1 WHERE NUMERO_CAIXA = '00007000'");
         },
         ""},
        {"Transfer_ReceivedByAnotherCompanyOnly", "E", [](ReaderFixture& f) { f.recebida(1, 402, "00007000", 101); },
         ""},
        {"Purchase_NeverShipped", "C", [](ReaderFixture& f) { f.estoque(1, "00007000", 101); }, "R11"},
        {"Purchase_ShippedFlagWithoutOrder", "C",
         [](ReaderFixture& f) { f.estoque(1, "00007000", 101, ", EXPEDIDO", ", 1"); }, ""},
        {"Purchase_ShippedOnOrder", "C",
         [](ReaderFixture& f) {
             vendida(f, 1, "F");
             f.estoque(1, "00007000", 101, ", ID_ITEM_PEDIDO_LOTE", ", 1");
         },
         "R14"},
        {"Purchase_ShippedOnOrderAndStockedAgain", "C",
         [](ReaderFixture& f) {
             vendida(f, 1, "F");
             f.estoque(1, "00007000", 101, ", ID_ITEM_PEDIDO_LOTE", ", 1");
             f.estoque(2, "00007000", 101);
         },
         "R11"},
        {"Purchase_ReceivedBefore", "C", [](ReaderFixture& f) { f.recebida(1, 400, "00007000", 101); }, "R13"},
        {"Return_ShippedAndInvoiced", "D",
         [](ReaderFixture& f) {
             vendida(f, 1, "F");
             f.estoque(1, "00007000", 101, ", ID_ITEM_PEDIDO_LOTE", ", 1");
         },
         ""},
        {"Return_CancelledOrderWithInvoice", "D",
         [](ReaderFixture& f) {
             vendida(f, 1, "C", true);
             f.estoque(1, "00007000", 101, ", ID_ITEM_PEDIDO_LOTE", ", 1");
         },
         ""},
        {"Return_CancelledOrderWithoutInvoice", "D",
         [](ReaderFixture& f) {
             vendida(f, 1, "C");
             f.estoque(1, "00007000", 101, ", ID_ITEM_PEDIDO_LOTE", ", 1");
         },
         "R12"},
        {"Return_OpenOrder", "D",
         [](ReaderFixture& f) {
             vendida(f, 1, "A");
             f.estoque(1, "00007000", 101, ", ID_ITEM_PEDIDO_LOTE", ", 1");
         },
         "R12"},
        {"Return_AlreadyReturned", "D",
         [](ReaderFixture& f) {
             f.estoque(1, "00007000", 101, ", EXPEDIDO", ", 1");
             f.recebida(1, 401, "00007000", 101);
         },
         "R10"},
        {"Return_NeverShipped", "D", [](ReaderFixture& f) { f.estoque(1, "00007000", 101); }, "R11"},
        {"Return_NeverShippedWeighedBox", "D", [](ReaderFixture& f) { f.estoque(1, "00007000", 101); }, "", false},
        {"Return_ThirdPartyWeighedBoxSkipsEveryCheck", "D",
         [](ReaderFixture& f) {
             f.estoque(1, "00007000", 101, ", EXPEDIDO", ", 1");
             f.recebida(1, 401, "00007000", 101);
         },
         "", false, 1},
        {"Return_ThirdPartyTypedBox", "D", [](ReaderFixture& f) { f.estoque(1, "00007000", 101); }, "R11", true, 1},
        {"StorageReturn_NoStatusCheck", "A", [](ReaderFixture& f) { f.recebida(1, 400, "00007000", 101); }, ""},
        {"Material_NoStatusCheck", "M", [](ReaderFixture& f) { f.estoque(1, "00007000", 101); }, ""},
    };
    return h;
}

class StatusChecks : public ReaderFixture, public ::testing::WithParamInterface<Historia> {};

TEST_P(StatusChecks, ByReceptionType)
{
    const Historia& h = GetParam();
    h.prepara(*this);
    abre(h.tipo);
    reader->janela.informouCaixa = h.informouCaixa;
    reader->janela.produtoTerceiro = h.produtoTerceiro;
    const auto o = reader->AdicionaItemCodigoBarras(codigo37("00007000"));
    if (h.esperado.empty()) {
        EXPECT_FALSE(o.recusa) << o.recusa->id << ": " << o.recusa->texto;
        ASSERT_EQ(gravados.size(), 1u);
        EXPECT_EQ(gravados[0].numeroCaixa, "00007000");
    } else {
        ASSERT_TRUE(o.recusa) << "accepted";
        EXPECT_EQ(o.recusa->id, h.esperado);
        EXPECT_TRUE(gravados.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, StatusChecks, ::testing::ValuesIn(historias()),
                         [](const ::testing::TestParamInfo<Historia>& i) { return i.param.nome; });

class BoxSources : public ReaderFixture {
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        estoque(1, "00007000", 101);   // 18.5 kg of product 101, made 01/12/2026
        anunciada(1, "00007000", 102); // 21 kg of product 102, made 10/12/2026
    }
};

TEST_F(BoxSources, ATransferReadsTheAnnouncedBox)
{
    abre("E");
    ASSERT_FALSE(reader->AdicionaItemCodigoBarras(codigo37("00007000")).recusa);
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].sequencialProduto, 102);
    EXPECT_EQ(gravados[0].peso, 21.0);
    EXPECT_EQ(gravados[0].pecas, 4);
    EXPECT_EQ(show(gravados[0].dataProducao), show(db::Value(db::makeDateTime(2026, 12, 10))));
}

TEST_F(BoxSources, EveryOtherTypeReadsTheStockBoxAndItsTares)
{
    abre("A");
    ASSERT_FALSE(reader->AdicionaItemCodigoBarras(codigo37("00007000")).recusa);
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].sequencialProduto, 101);
    EXPECT_EQ(gravados[0].peso, 18.5);
    EXPECT_EQ(gravados[0].pecas, 3);
    EXPECT_EQ(gravados[0].taraTotal, 0.75);
    EXPECT_EQ(gravados[0].taraEmbalagem, 0.25);
    EXPECT_EQ(gravados[0].taraCaixa, 0.5);
}

TEST_F(BoxSources, AnotherCompanysAnnouncedBoxIsNotRead)
{
    exec("UPDATE KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET CODIGO_EMPRESA_DESTINO = 2");
    abre("E");
    ASSERT_FALSE(reader->AdicionaItemCodigoBarras(codigo37("00007000")).recusa);
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].sequencialProduto, 101); // the stock box
}

} // namespace
} // namespace kovra::test
