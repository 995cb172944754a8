// The stock return's weighing as an operator drives it on the demo's receptions: a box whose product
// was not shipped on the document is refused and nothing of its weighing can be confirmed (the
// scale's settled weight enables nothing, the confirm writes nothing); a hook whose boxes cannot all
// weigh more than zero is refused before a row is written; a label without "Paletizar" goes to
// the first port of the window's list, "PRN".
#include "devsim/scale_sim.h"
#include "reception/stock_return/stock_return_lookups.h"
#include "stock_return_window_fixture.h"

#include <QSignalBlocker>
#include <QTest>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::reception;

namespace {

class StockReturnWeighingFaults : public test::StockReturnWindowFixture {
protected:
    // Reception `id` on the scale entry form, its window shown and active.
    TF_RecepcaoProdutoDetalheRetornoEstoque& naBalanca(double id)
    {
        exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'B' WHERE ID_RECEPCAO_PRODUTO = :ID", {{"ID", id}});
        abre(id);
        auto& j = mostra();
        j.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&j));
        return j;
    }
    // Settled frames of `kg` on the station's scale while the weight field has the focus; true when
    // the confirm button came on. A refused product keeps the focus (leaving it refuses it again):
    // its frames reach a weight field without the focus.
    bool pesa(TF_RecepcaoProdutoDetalheRetornoEstoque& j, const std::string& kg)
    {
        j.edtPesoBruto->setFocus();
        static_cast<void>(QTest::qWaitFor([&] { return j.edtPesoBruto->hasFocus(); }, 500));
        const devsim::ScaleSim sim(j.controle().dispositivos.parametroPeriferico, devsim::Transport::Serial);
        for (const auto& f : sim.frames(devsim::parseWeights("0x2," + kg + "x3")))
            balancaPty.write(std::string(f.constData(), static_cast<std::size_t>(f.size())));
        // The frames wait for the station's delay on the scheduler: let them all through.
        return QTest::qWaitFor(
            [&] {
                relogioManual->advance(std::chrono::milliseconds(200));
                return j.btnPesagem->isEnabled();
            },
            1500);
    }
    double linhas(const char* tabela) { return numero(std::string("SELECT COUNT(*) FROM ") + tabela); }
};

TEST_F(StockReturnWeighingFaults, ACouponBoxWhoseProductWasNotShippedIsRefusedAndItsWeighingStoresNothing)
{
    auto& j = naBalanca(902);
    j.edtNumeroCaixa->setText("00000110");
    j.edtNumeroCaixaExit();
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().text, MensagemProdutoNaoExpedido("1504"));
    EXPECT_EQ(j.edtProduto->text().toStdString(), "1001") << "the refused code stays for the operator to see";

    {
        // Even with the weight field focused (the product's exit held back), a settled weight of the
        // refused product enables no confirmation.
        const QSignalBlocker semSaida(j.edtProduto);
        EXPECT_FALSE(pesa(j, "20,000"));
        EXPECT_TRUE(j.edtPesoBruto->hasFocus());
    }
    EXPECT_FALSE(j.btnPesagem->isEnabled());
    j.btnPesagemClick();
    // Straight to the confirmation, as a settled weight with "Pesagem Automática" would go.
    CamposPesagemRetorno c;
    c.codigoProduto = "1001";
    c.numeroCaixa = "00000110";
    c.pesoCampo = 20.0;
    EXPECT_FALSE(j.controle().ExecutaPesagemRetorno(c));
    EXPECT_EQ(dialogos->shown.back().text, MensagemProdutoNaoExpedido("1504"));
    EXPECT_EQ(itens(902), 0) << "nothing of the refused box is stored";
}

TEST_F(StockReturnWeighingFaults, AfterARefusalAValidBoxAndProductWeighAgain)
{
    auto& j = naBalanca(901);
    j.edtNumeroCaixa->setText("00000109");
    j.edtProduto->setText("999"); // a product the document did not ship
    j.edtProdutoExit();
    EXPECT_FALSE(pesa(j, "10,000"));
    j.edtNumeroCaixa->setText("00000109");
    j.edtNumeroCaixaExit();
    EXPECT_EQ(j.edtProduto->text().toStdString(), "1052");
    ASSERT_TRUE(pesa(j, "10,000")) << "the box of the document and its product are weighed";
    j.btnPesagemClick();
    EXPECT_EQ(itens(901), 1) << (mensagens.empty() ? "" : mensagens[0]);
}

struct CasoGancheira {
    const char* nome;
    const char* peso; // the weight field
    int caixas;       // SpinGancheira
    bool grava;
};

class StockReturnHookBoxes : public StockReturnWeighingFaults, public ::testing::WithParamInterface<CasoGancheira> {};

TEST_P(StockReturnHookBoxes, EveryBoxOfAHookWeighsMoreThanZeroOrTheHookIsRefused)
{
    const CasoGancheira& c = GetParam();
    exec("UPDATE KOVRA_VEN.PARAMETROS SET ARREDONDA_PESO_GANCHEIRA = 0 WHERE CODIGO_EMPRESA = 1");
    auto& j = naBalanca(901);
    const double lotes = linhas("KOVRA_PCP.LOTE_ENTRADA");
    const double ganchos = linhas("KOVRA_PCP.GANCHEIRA");
    j.ckbImprimeEtiqueta->setChecked(true);
    j.ckbGancheira->setChecked(true);
    j.edtIdioma->setText("1");
    j.edtNumeroCaixa->setText("00000108");
    j.edtNumeroCaixaExit();
    ASSERT_EQ(j.edtProduto->text().toStdString(), "1051") << "the hooked hind quarter";
    j.SpinGancheira->setValue(c.caixas);
    j.edtPesoBruto->setText(c.peso);
    j.btnPesagemClick();
    if (!c.grava) {
        ASSERT_EQ(mensagens.size(), 1u);
        EXPECT_EQ(mensagens[0], "Peso do produto deve ser maior que zero!");
        EXPECT_EQ(fontes[0], 26);
        EXPECT_EQ(itens(901), 0);
        EXPECT_EQ(linhas("KOVRA_PCP.LOTE_ENTRADA"), lotes);
        EXPECT_EQ(linhas("KOVRA_PCP.GANCHEIRA"), ganchos) << "no hook row either";
        return;
    }
    ASSERT_EQ(itens(901), c.caixas) << (mensagens.empty() ? "" : mensagens[0])
                                    << (mensagensWriter.empty() ? "" : mensagensWriter[0]);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901 "
                     "AND PESO <= 0"),
              0);
}

INSTANTIATE_TEST_SUITE_P(StockReturn, StockReturnHookBoxes,
                         ::testing::Values(CasoGancheira{"FourNineFiveOnAHundredBoxes", "4,950", 100, false},
                                           CasoGancheira{"TenKilosOnSixThousandBoxes", "10,000", 6000, false},
                                           CasoGancheira{"TenKilosOnThreeBoxes", "10,000", 3, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(StockReturnWeighingFaults, ALabelWithoutPaletizarGoesToPrnTheFirstPortOfTheList)
{
    auto& j = naBalanca(901);
    ASSERT_GE(j.cmbPortaImpressora->count(), 8);
    EXPECT_EQ(j.cmbPortaImpressora->itemText(0).toStdString(), "PRN");
    EXPECT_EQ(j.cmbPortaImpressora->itemText(1).toStdString(), "TSPRN");
    j.ckbImprimeEtiqueta->setChecked(true);
    EXPECT_TRUE(j.pnlPortaImpressora->isVisibleTo(&j));
    EXPECT_EQ(j.cmbPortaImpressora->currentText().toStdString(), "PRN");
    j.edtIdioma->setText("1");
    j.edtNumeroCaixa->setText("00000109");
    j.edtNumeroCaixaExit();
    j.edtPesoBruto->setText("9,600");
    j.btnPesagemClick();
    ASSERT_EQ(itens(901), 1) << (mensagens.empty() ? "" : mensagens[0]);
    ASSERT_EQ(labels->pedidos.size(), 1u);
    EXPECT_EQ(labels->pedidos[0].portaImpressora, "PRN");
}

} // namespace
