// The stock-return window's scale list over the station's scales: the choice closes the old scale's
// port, opens the new one with that scale's settings, and only the new scale's frames reach the
// weighing; the list is off with one scale; the lamp's hint says whether the scale is on. The
// scales are pseudo-terminals (COM1 the demo's default scale, COM3 a second one added here).
#include "devsim/scale_sim.h"
#include "stock_return_window_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::reception;

namespace {

class StockReturnScaleList : public test::StockReturnWindowFixture {
protected:
    void SetUp() override
    {
        test::StockReturnWindowFixture::SetUp();
        exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'B' WHERE ID_RECEPCAO_PRODUTO = 901");
    }
    void segundaBalancaSerial()
    {
        exec(
            "INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, "
            "DESCRICAO_BALANCA, INDICE, PADRAO, PORTA, COMUNICACAO, TAMANHO_BUFFER, DETECTAR_PORTA_SERIAL, "
            "PROTOCOLO_CAPTURA_PESO, COMANDO_LEITURA_BALANCA) VALUES (3, 1, 1, 'BALANCA PISO', 3, 0, 'COM3', 'S', 0, 0, 0, 0)");
    }
    void escolhe(TF_RecepcaoProdutoDetalheRetornoEstoque& j, int item)
    {
        const int i = j.cmbBalanca->findData(item);
        ASSERT_GE(i, 0) << item;
        j.cmbBalanca->setCurrentIndex(i);
        emit j.cmbBalanca->activated(i);
    }
    // Frames of `pesos` as the window's current scale sends them, on `pty`.
    static void envia(TF_RecepcaoProdutoDetalheRetornoEstoque& j, kovra::testing::PtyPair& pty,
                      const std::string& pesos)
    {
        const devsim::ScaleSim sim(j.controle().dispositivos.parametroPeriferico, devsim::Transport::Serial);
        for (const auto& f : sim.frames(devsim::parseWeights(pesos)))
            pty.write(std::string(f.constData(), static_cast<std::size_t>(f.size())));
    }
    // Lets the delay line read what arrived; true once `pronto` holds.
    bool aguarda(const std::function<bool()>& pronto, int ms = 3000)
    {
        return QTest::qWaitFor(
            [&] {
                relogioManual->advance(std::chrono::milliseconds(200));
                return pronto();
            },
            ms);
    }
};

TEST_F(StockReturnScaleList, ChoosingTheSecondScaleClosesTheFirstPortAndOnlyTheSecondScalesFramesAreWeighed)
{
    segundaBalancaSerial();
    abre(901);
    auto& j = mostra();
    ASSERT_EQ(j.cmbBalanca->count(), 3);
    EXPECT_EQ(j.cmbBalanca->currentText().toStdString(), "BALANCA PLATAFORMA") << "the default scale first";
    EXPECT_TRUE(j.cmbBalanca->isEnabled());
    EXPECT_EQ(abertos(balancaPty.slavePath()), 2) << "the default scale's port is open";
    EXPECT_EQ(j.LedProduto->toolTip().toStdString(), "Balança Ativada.");

    // A product is being weighed when the operator changes the scale.
    j.edtNumeroCaixa->setText("00000109");
    j.edtNumeroCaixaExit();
    ASSERT_TRUE(j.controle().maquina->NovaPesagem());
    j.activateWindow();
    j.edtPesoBruto->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.edtPesoBruto->hasFocus(); }, 2000));

    escolhe(j, 3);
    EXPECT_EQ(j.controle().itemBalanca, 3);
    EXPECT_EQ(j.controle().dispositivos.parametroPeriferico.PortaComunicacao, "COM3");
    EXPECT_EQ(abertos(balancaPty.slavePath()), 1) << "the first scale's port is closed";
    EXPECT_EQ(abertos(balanca2Pty.slavePath()), 2) << "the second scale's port is open";
    EXPECT_TRUE(j.controle().maquina->NovaPesagem()) << "the weighing in progress stays armed";
    EXPECT_EQ(j.LedProduto->toolTip().toStdString(), "Balança Ativada.");

    // What the first scale still sends is not read.
    envia(j, balancaPty, "0x2,7,000x3");
    EXPECT_FALSE(aguarda([&] { return j.btnPesagem->isEnabled(); }, 600));
    EXPECT_EQ(j.controle().pipeline->pendentes(), 0u);

    envia(j, balanca2Pty, "0x2,10,000x3");
    ASSERT_TRUE(aguarda([&] { return j.btnPesagem->isEnabled(); }));
    EXPECT_EQ(j.edtPesoBruto->text().toStdString(), "9,600") << "10 kg less the product's tare";
    j.btnPesagem->click();
    ASSERT_EQ(itens(), 1) << (mensagens.empty() ? "" : mensagens[0]) << (mostradas.empty() ? "" : mostradas[0].texto);
    EXPECT_EQ(test::show(scalar("SELECT PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901")),
              "9.6");

    // Back to the first scale: its port opens again, the second one's closes.
    escolhe(j, 1);
    EXPECT_EQ(abertos(balancaPty.slavePath()), 2);
    EXPECT_EQ(abertos(balanca2Pty.slavePath()), 1);
}

TEST_F(StockReturnScaleList, ANetworkScaleChosenHereLeavesNoSerialPortOpenAndTheLampSaysSo)
{
    abre(901);
    auto& j = mostra();
    ASSERT_EQ(j.cmbBalanca->count(), 2);
    escolhe(j, 2);
    EXPECT_EQ(abertos(balancaPty.slavePath()), 1);
    EXPECT_FALSE(j.controle().dispositivos.balanca.ComPortBalanca.connected());
    EXPECT_EQ(j.LedProduto->toolTip().toStdString(), "Balança Desativada.");
}

TEST_F(StockReturnScaleList, WithOneScaleTheListIsOff)
{
    exec("DELETE FROM KOVRA_PCP.PARAMETRO_BALANCA_ITEM WHERE ID_PARAMETRO_BALANCA_ITEM = 2");
    abre(901);
    auto& j = mostra();
    EXPECT_EQ(j.cmbBalanca->count(), 1);
    EXPECT_FALSE(j.cmbBalanca->isEnabled());
}

} // namespace
