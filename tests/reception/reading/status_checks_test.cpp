// What already happened to a box decides, by reception type, whether it may be received: a table
// of box histories; and which of the plant's two records of a box a reception reads.
#include "reader_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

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

using Preparo = std::function<void(ReaderFixture&)>;

struct Historia {
    std::string nome;
    std::string tipo;
    Preparo prepara;      // the history of box 00007000
    std::string esperado; // refusal id, "" when received
    bool informouCaixa = true;
    int produtoTerceiro = 0;
};

// The histories the table combines, each of box 00007000 of product 101.
void emEstoque(ReaderFixture& f) { f.estoque(1, "00007000", 101); }
void expedidaSemPedido(ReaderFixture& f) { f.estoque(1, "00007000", 101, ", EXPEDIDO", ", 1"); }
// Received by reception `recepcao` (400 and 401 of company 1, 402 of another company).
Preparo recebidaPor(double recepcao)
{
    return [recepcao](ReaderFixture& f) { f.recebida(1, recepcao, "00007000", 101); };
}
// In stock on an order-lot item of an order in `situacao` (with an outgoing invoice when asked).
Preparo noPedido(const std::string& situacao, bool comNota = false)
{
    return [situacao, comNota](ReaderFixture& f) {
        vendida(f, 1, situacao, comNota);
        f.estoque(1, "00007000", 101, ", ID_ITEM_PEDIDO_LOTE", ", 1");
    };
}
// Shipped without an order, then received back by reception 401.
void devolvida(ReaderFixture& f)
{
    expedidaSemPedido(f);
    f.recebida(1, 401, "00007000", 101);
}

const std::vector<Historia>& historias()
{
    static const std::vector<Historia> h = {
        {"Transfer_FreshStockBox", "E", emEstoque, ""},
        {"Transfer_ReceivedBefore", "E", recebidaPor(400), "R13"},
        {"Transfer_ReceivedThenShipped", "E",
         [](ReaderFixture& f) {
             recebidaPor(400)(f);
             f.exec("UPDATE KOVRA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1 WHERE NUMERO_CAIXA = '00007000'");
         },
         ""},
        {"Transfer_ReceivedByAnotherCompanyOnly", "E", recebidaPor(402), ""},
        {"Purchase_NeverShipped", "C", emEstoque, "R11"},
        {"Purchase_ShippedFlagWithoutOrder", "C", expedidaSemPedido, ""},
        {"Purchase_ShippedOnOrder", "C", noPedido("F"), "R14"},
        {"Purchase_ShippedOnOrderAndStockedAgain", "C",
         [](ReaderFixture& f) {
             noPedido("F")(f);
             f.estoque(2, "00007000", 101);
         },
         "R11"},
        {"Purchase_ReceivedBefore", "C", recebidaPor(400), "R13"},
        {"Return_ShippedAndInvoiced", "D", noPedido("F"), ""},
        {"Return_CancelledOrderWithInvoice", "D", noPedido("C", true), ""},
        {"Return_CancelledOrderWithoutInvoice", "D", noPedido("C"), "R12"},
        {"Return_OpenOrder", "D", noPedido("A"), "R12"},
        {"Return_AlreadyReturned", "D", devolvida, "R10"},
        {"Return_NeverShipped", "D", emEstoque, "R11"},
        {"Return_NeverShippedWeighedBox", "D", emEstoque, "", false},
        {"Return_ThirdPartyWeighedBoxSkipsEveryCheck", "D", devolvida, "", false, 1},
        {"Return_ThirdPartyTypedBox", "D", emEstoque, "R11", true, 1},
        {"StorageReturn_NoStatusCheck", "A", recebidaPor(400), ""},
        {"Material_NoStatusCheck", "M", emEstoque, ""},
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

// Box 00007000 is both in stock (18.5 kg of product 101, 3 pieces, made 01/12/2026) and announced
// by a transfer (21 kg of product 102, 4 pieces, made 10/12/2026): which of the two a reception
// reads. What a case leaves empty it does not check.
struct Fonte {
    std::string nome;
    std::string tipo;
    bool anunciadaParaOutraEmpresa;
    double produto;
    std::optional<double> peso;
    std::optional<double> pecas;
    std::optional<db::Value> producao;
    std::optional<std::array<double, 3>> taras; // total, packaging, box
};

class BoxSources : public ReaderFixture, public ::testing::WithParamInterface<Fonte> {
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        estoque(1, "00007000", 101);
        anunciada(1, "00007000", 102);
    }
};

TEST_P(BoxSources, ReadsTheBoxOfItsSource)
{
    const Fonte& c = GetParam();
    if (c.anunciadaParaOutraEmpresa)
        exec("UPDATE KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET CODIGO_EMPRESA_DESTINO = 2");
    abre(c.tipo);
    ASSERT_FALSE(reader->AdicionaItemCodigoBarras(codigo37("00007000")).recusa);
    ASSERT_EQ(gravados.size(), 1u);
    const auto& g = gravados[0];
    EXPECT_EQ(g.sequencialProduto, c.produto);
    if (c.peso) {
        EXPECT_EQ(g.peso, *c.peso);
    }
    if (c.pecas) {
        EXPECT_EQ(g.pecas, *c.pecas);
    }
    if (c.producao) {
        EXPECT_EQ(show(g.dataProducao), show(*c.producao));
    }
    if (c.taras) {
        EXPECT_EQ(g.taraTotal, (*c.taras)[0]);
        EXPECT_EQ(g.taraEmbalagem, (*c.taras)[1]);
        EXPECT_EQ(g.taraCaixa, (*c.taras)[2]);
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, BoxSources,
                         ::testing::Values(Fonte{"ATransferReadsTheAnnouncedBox", "E", false, 102, 21.0, 4,
                                                 db::Value(db::makeDateTime(2026, 12, 10)), std::nullopt},
                                           Fonte{"EveryOtherTypeReadsTheStockBoxAndItsTares", "A", false, 101, 18.5, 3,
                                                 std::nullopt, std::array<double, 3>{0.75, 0.25, 0.5}},
                                           Fonte{"AnotherCompanysAnnouncedBoxIsNotRead", "E", true, 101, std::nullopt,
                                                 std::nullopt, std::nullopt, std::nullopt}),
                         [](const ::testing::TestParamInfo<Fonte>& i) { return i.param.nome; });

} // namespace
} // namespace kovra::test
