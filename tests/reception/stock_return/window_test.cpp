// The stock-return window offscreen on the demo's reception 901, its station's serial reader and
// generic scale on pseudo-terminals: reader frames become items; a box weighed on the simulated
// scale becomes an item of the weighed net; palletizing needs the station's printer; the printer
// port is stored in the station folder; the list opens the window for type N.
#include "devsim/scale_sim.h"
#include "platform/devices/ini_file.h"
#include "reception/list/reception_opening.h"
#include "reception/stock_return/stock_return_lookups.h"
#include "stock_return_window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::reception;

namespace {

class StockReturnWindow : public test::StockReturnWindowFixture {};

TEST_F(StockReturnWindow, ReaderFramesOnThePtyBecomeItemsAndARepeatedBoxIsRefused)
{
    auto& j = mostra();
    ASSERT_TRUE(j.controle().dispositivos.ComPortLeitor.connected()) << "the station's serial reader";
    EXPECT_FALSE(w("pnlTopoCodBar")->isVisibleTo(&j));
    // The second label is cut after 20 characters and finished by the next write, so the reader
    // has to keep the partial frame until its line end arrives. Both boxes must still become
    // items.
    leitorPty.write(etiqueta("00000106") + "\r\n" + etiqueta("00000107").substr(0, 20));
    leitorPty.write(etiqueta("00000107").substr(20) + "\r\n");
    // The port is read by the event loop, so the test waits for the count instead of checking it
    // right after the write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return itens() == 2; }, 5000)) << (mostradas.empty() ? "" : mostradas[0].texto);
    leitorPty.write(etiqueta("00000106") + "\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mostradas.empty(); }, 5000));
    EXPECT_EQ(mostradas[0].texto, "Atenção!\rEsta Caixa ja foi recepcionada!");
    EXPECT_EQ(itens(), 2);
    // Two items were stored but the grid has one row, since it gathers the boxes by product.
    EXPECT_EQ(j.Q_ItemRecepcaoProduto.recordCount(), 1) << "both boxes are of product 101";
    EXPECT_TRUE(j.estadoAtual().cabecalhoSomenteLeitura) << "a reception with items keeps its header";
}

// A frame the reader sends while a read is processed (its message open) is not read, then or later;
// the window says so in red until the next read.
TEST_F(StockReturnWindow, ABoxReadWhileAReadIsProcessedIsNotReadAndTheWindowSaysSo)
{
    auto& j = mostra();
    auto* aviso = j.findChild<QLabel*>("lblLeituraIgnorada");
    ASSERT_NE(aviso, nullptr);
    EXPECT_FALSE(aviso->isVisibleTo(&j));
    std::vector<std::string> lidas;
    // Takes the place of the normal handling of a read, so short codes such as "A" will do and
    // nothing is written to the plant.
    j.controle().dispositivos.setLeituraHandler([&](const std::string& c) {
        lidas.push_back(c);
        if (c == "A") { // the read's message is up meanwhile
            // Written from inside the handler, and the wait that follows runs the event loop, so
            // the frame arrives while "A" is still being processed. Without that wait it would
            // only arrive after the handler had returned and would be an ordinary read.
            leitorPty.write(etiqueta("00000107") + "\r\n");
            QTest::qWait(300);
        }
    });
    leitorPty.write("A\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return aviso->isVisibleTo(&j); }, 5000));
    EXPECT_EQ(aviso->text().toStdString(), ReceptionDetailController::kTextoLeituraIgnorada);
    // Gives a queued frame time to be delivered late before lidas is checked.
    QTest::qWait(300);
    EXPECT_EQ(lidas, std::vector<std::string>{"A"}) << "nothing late";
    leitorPty.write("B\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lidas.size() == 2; }, 5000));
    EXPECT_FALSE(aviso->isVisibleTo(&j)) << "the next read clears it";
}

TEST_F(StockReturnWindow, ABoxWeighedOnTheSimulatedScaleBecomesAnItemOfItsNet)
{
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'B' WHERE ID_RECEPCAO_PRODUTO = 901");
    abre(901);
    auto& j = mostra();
    ASSERT_TRUE(j.GroupBoxPesagem->isVisibleTo(&j));
    // Setting the text does not run the exit check, so it is called by hand; it looks the box up
    // and fills the product and pieces.
    j.edtNumeroCaixa->setText("00000109");
    j.edtNumeroCaixaExit();
    EXPECT_EQ(j.edtProduto->text().toStdString(), "1052") << "the box of the document gives its product";
    EXPECT_EQ(j.edtPecas->text().toStdString(), "12");
    EXPECT_EQ(j.txtProduto->text().toStdString(), "HAMBURGUER BOVINO CONGELADO");
    // A widget has the focus only in the active window, and the weight field must have it for the
    // scale's frames to be taken.
    j.activateWindow();
    j.edtPesoBruto->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.edtPesoBruto->hasFocus(); }, 2000));

    // Built from the window's own scale parameters, so the frames have the layout this station
    // expects.
    const devsim::ScaleSim sim(j.controle().dispositivos.parametroPeriferico, devsim::Transport::Serial);
    for (const auto& f : sim.frames(devsim::parseWeights("0x2,10,000x3")))
        balancaPty.write(std::string(f.constData(), static_cast<std::size_t>(f.size())));
    // Frames wait for the station's delay on the scheduler; advance until the button is ready.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The scheduler runs on a manual clock that moves only here: each poll adds 200 ms of
            // station time while the event loop brings in the bytes. Without it the frames would
            // wait forever.
            relogioManual->advance(std::chrono::milliseconds(200));
            return j.btnPesagem->isEnabled();
        },
        5000));
    // The scale shows 10 kg and product 1052 has a tare of 0.4 kg, which leaves 9.6.
    EXPECT_EQ(j.edtPesoBruto->text().toStdString(), "9,600");
    j.btnPesagem->click();
    ASSERT_EQ(itens(), 1) << (mensagens.empty() ? "" : mensagens[0]) << (mostradas.empty() ? "" : mostradas[0].texto);
    auto rs = connection->execute(
        "SELECT NUMERO_CAIXA, PESO, FORMA_ENTRADA, SEQUENCIAL_PRODUTO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
        "WHERE ID_RECEPCAO_PRODUTO = 901");
    EXPECT_EQ(test::show(rs.rows[0][0]), "00000109");
    EXPECT_EQ(test::show(rs.rows[0][1]), "9.6");
    EXPECT_EQ(test::show(rs.rows[0][2]), "B");
    // The product's sequence number, not its code 1052.
    EXPECT_EQ(test::show(rs.rows[0][3]), "152");
    // The box number is emptied once the item is stored, ready for the next box.
    EXPECT_TRUE(j.edtNumeroCaixa->text().isEmpty());
}

TEST_F(StockReturnWindow, OutOfRangeNetWritesNothingAndStaysArmed)
{
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'B' WHERE ID_RECEPCAO_PRODUTO = 901");
    abre(901);
    auto& j = mostra();
    j.edtNumeroCaixa->setText("00000109");
    // Only the product's exit check is run here, and it is enough to arm the weighing.
    j.edtProduto->setText("1052");
    j.edtProdutoExit();
    ASSERT_TRUE(j.controle().maquina->NovaPesagem());
    CamposPesagemRetorno c;
    c.codigoProduto = "1052";
    c.numeroCaixa = "00000109";
    // Exactly the upper limit: the net must be below 300, so 300 itself is refused. The weighing
    // is called directly, so no scale frames are needed.
    c.pesoCampo = 300.0;
    EXPECT_FALSE(j.controle().ExecutaPesagemRetorno(c));
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0], "Peso líquido fora da faixa permitida (acima de 1 e abaixo de 300 kg)!");
    // The refusal does not use up the weighing, so the operator can weigh the same product again.
    EXPECT_TRUE(j.controle().maquina->NovaPesagem());
    EXPECT_EQ(itens(), 0);
}

TEST_F(StockReturnWindow, PalletizingIsRefusedWithoutTheStationsPrinter)
{
    exec("UPDATE KOVRA_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = NULL WHERE ESTACAO = 'KOVRA-DEMO'");
    auto& j = mostra();
    j.cbPaletizar->click();
    // The click ticks the box by itself, so finding it unticked means that the refusal put it
    // back.
    EXPECT_FALSE(j.cbPaletizar->isChecked());
    EXPECT_FALSE(j.pnlPaletizar->isVisibleTo(&j));
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().text, kMsgPaletizarSemImpressora);
}

TEST_F(StockReturnWindow, ClosingStoresThePrinterPortInTheStationFolder)
{
    auto& j = mostra();
    j.cmbPortaImpressora->setCurrentText("LPT2");
    j.close();
    // The port is stored under the window's own section. The file is read back from disk, so the
    // test does not rely on what the window still holds.
    const auto valor = devices::IniFile::load(tmp_.filePath("estacao").toStdString() + "/PORTIMPRESSORA.INI")
                           .value("F_RecepcaoProdutoDetalheRetornoEstoque", "PORTIMPRESSORA");
    ASSERT_TRUE(valor);
    EXPECT_EQ(*valor, "LPT2");
    EXPECT_FALSE(j.controle().dispositivos.ComPortLeitor.connected());
}

TEST_F(StockReturnWindow, EachOpeningStartsTheWeighingAfresh)
{
    auto& j = mostra();
    // Armed by hand so that there is something to lose; the same window object is then closed and
    // shown again.
    j.controle().maquina->arma();
    j.close();
    j.show();
    EXPECT_NE(j.controle().maquina.get(), nullptr);
    EXPECT_FALSE(j.controle().maquina->NovaPesagem()) << "nothing of the last opening survives";
}

TEST_F(StockReturnWindow, TheListsFactoryOpensTheStockReturnWindowForTypeN)
{
    const auto& fabrica = FabricaJanelaDetalhe();
    auto janelaN = fabrica("N", contexto, servicos, nullptr);
    ASSERT_TRUE(janelaN);
    // The cast checks the real type, since the factory returns a more general window.
    EXPECT_NE(dynamic_cast<TF_RecepcaoProdutoDetalheRetornoEstoque*>(janelaN.get()), nullptr);
}

} // namespace

namespace {

TEST_F(StockReturnWindow, ANumberInTwoSeriesOpensTheSearchWhichAnswersWithTheDocumentsKey)
{
    // A second invoice with number 1503, in series 2 and for the same customer, also cancelled. It
    // makes the number ambiguous, so it no longer points at one document.
    exec("INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, CODIGO_CLIENTE, "
         "SITUACAO, DATA_SAIDA, ESPECIE) VALUES (9105, 1503, '2', 1, 3001, 'C', DATE '2026-12-17', 'NFe')");
    auto& j = mostra();
    registro->edit();
    std::vector<db::Params> buscas;
    // The answer is the document's key (9503), not its number, because both candidates share the
    // number.
    double resposta = 9503; // the operator picks the older one, series 1
    j.pesquisa = [&](const std::string&, int, int, int, const db::Params& p) {
        buscas.push_back(p);
        return db::Value(resposta);
    };
    j.edtNumeroDocumento->setText("1503");
    // Looks the number up and opens the search only when more than one document matches; the
    // scripted answer then fills key and series.
    j.edtNumeroDocumentoExit();
    ASSERT_EQ(buscas.size(), 1u) << "two documents carry the number: the operator chooses";
    EXPECT_EQ(test::show(contexto.campo("SEQUENCIAL_NOTA_SAIDA")), "9503");
    EXPECT_EQ(test::show(contexto.campo("SERIE_NOTA_SAIDA")), "1");
    EXPECT_EQ(j.txtSerie->text().toStdString(), "1");

    // One document only: taken without asking.
    j.edtNumeroDocumento->setText("1504");
    j.edtNumeroDocumentoExit();
    EXPECT_EQ(buscas.size(), 1u);
    EXPECT_EQ(test::show(contexto.campo("SEQUENCIAL_NOTA_SAIDA")), "9504");

    // None: the message names the number and the situation required.
    j.edtNumeroDocumento->setText("1501");
    j.edtNumeroDocumentoExit();
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().text,
              "Documento Fiscal 1501, não localizado. O Documento deverá estar Cancelado.");
    // The failed lookup keeps the key of 1504, the last document that was found.
    EXPECT_EQ(test::show(contexto.campo("SEQUENCIAL_NOTA_SAIDA")), "9504");
}

TEST_F(StockReturnWindow, TheDocumentSearchNeedsAnEntity)
{
    auto& j = mostra();
    bool buscou = false;
    j.pesquisa = [&](const std::string&, int, int, int, const db::Params&) {
        buscou = true;
        return db::Value();
    };
    // The reception comes with an entity, so it is cleared to reach the refusal.
    j.edtEntidade->clear();
    j.btnNumeroDocumentoClick();
    EXPECT_FALSE(buscou);
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().text, "Atenção! É necessário infiormar uma Entidade. Por favor verifique.");
}

TEST_F(StockReturnWindow, ReversalGoesThroughTheSeamAndRefreshesTheItems)
{
    auto& j = mostra();
    ASSERT_TRUE(j.controle().LeCodigo(etiqueta("00000106"), false).recebido);
    ASSERT_EQ(j.Q_ItemRecepcaoProduto.recordCount(), 1);
    int chamadas = 0;
    // Stands in for the reversal window: it gets the reception's context and deletes the rows
    // itself, so only the window's part is tested.
    j.abrirEstorno = [&](ReceptionContext& c) {
        ++chamadas;
        EXPECT_EQ(c.idRecepcao(), 901);
        // The reversal takes the box back.
        exec("DELETE FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 901");
        exec("DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901");
    };
    j.btnEstornar->click();
    EXPECT_EQ(chamadas, 1);
    // The test does not refresh the grid, so the drop from 1 to 0 shows that the window read the
    // items again after the call returned.
    EXPECT_EQ(j.Q_ItemRecepcaoProduto.recordCount(), 0);
    j.abrirEstorno = nullptr;
    // Calling an empty std::function throws, so the button has to check it before the call.
    j.btnEstornar->click(); // not connected: nothing happens
}

} // namespace
