// The spooler choice of a returned box's label and of a hook's: the station's, in the stock return;
// the reception window's labels always go to the port.
#include "stock_return_fixture.h"

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::reception;

namespace {

struct CasoSpool {
    const char* nome;
    int spoolEstacao; // USA_SPOOL_IMPRESSAO_ETIQUETA of the demo station
    bool retorno;     // the stock-return profile (else the reception window's)
    bool gancheira;   // a hook of three weighed (else a label read)
    bool esperado;    // usaSpoolImpressora of the request
};

class ReturnLabelSpool : public test::StockReturnFixture, public ::testing::WithParamInterface<CasoSpool> {};

TEST_P(ReturnLabelSpool, FollowsTheStationInTheStockReturnOnly)
{
    const CasoSpool& c = GetParam();
    exec("UPDATE KOVRA_PCP.PARAMETRO_BALANCA SET USA_SPOOL_IMPRESSAO_ETIQUETA = :S WHERE ESTACAO = 'KOVRA-DEMO'",
         {{"S", c.spoolEstacao}});
    abre(901);
    if (!c.retorno) {
        writer = std::make_unique<ItemWriter>(contexto, servicos, ItemWriterProfile::recepcao());
        writer->tocaSomOk = [] {};
    }
    leitor->janela.imprimeEtiqueta = true;
    LeituraCaixa r;
    if (c.gancheira) {
        leitor->janela.formaEntrada = 1;
        leitor->janela.gancheira = true;
        leitor->janela.spinGancheira = 3;
        leitor->janela.utilizaGancheira = true;
        leitor->janela.pesagem = PesagemRetornoCaixa{10.0, 3.333, 3};
        r = leitor->ProcessaCodigoBarras("00000108"
                                         "7891000005118"
                                         "0003333"
                                         "3"
                                         "261217"
                                         "01");
    } else {
        r = leitor->LeituraPorta(etiqueta("00000106"));
    }
    ASSERT_TRUE(r.recebido) << (r.recusa ? r.recusa->texto : "") << (mensagensWriter.empty() ? "" : mensagensWriter[0]);
    ASSERT_EQ(labels->pedidos.size(), 1u);
    EXPECT_EQ(labels->pedidos[0].idGancheira.number().value_or(0) != 0, c.gancheira);
    EXPECT_EQ(labels->pedidos[0].usaSpoolImpressora, c.esperado);
}

INSTANTIATE_TEST_SUITE_P(StockReturn, ReturnLabelSpool,
                         ::testing::Values(CasoSpool{"SpoolingStationBoxLabel", 1, true, false, true},
                                           CasoSpool{"SpoolingStationHookLabel", 1, true, true, true},
                                           CasoSpool{"PortStationBoxLabel", 0, true, false, false},
                                           CasoSpool{"ReceptionWindowProfileOnASpoolingStation", 1, false, false,
                                                     false}),
                         [](const auto& i) { return std::string(i.param.nome); });

} // namespace
