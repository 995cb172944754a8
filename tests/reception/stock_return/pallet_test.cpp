// A returned box that fills its pallet: the pallet is closed with the box and its label leaves only
// when the box's transaction commits.
#include "reception/writing/writer_fixture.h"
#include "stock_return_fixture.h"

#include "reception/stock_return/stock_return_box_reader.h"

#include <gtest/gtest.h>

namespace kovra::reception::test {
namespace {

// Uses the fixture's print runner and captured output, so the moment a label leaves can be
// observed around a commit.
class ReturnPallet : public WriterTest {};

TEST_F(ReturnPallet, AFullPalletIsClosedWithTheBoxAndItsLabelPrintedAfterTheCommit)
{
    record->close();
    record->setSqlText(kovra::test::kSqlRegistroRetorno);
    record->paramByName("ID").value = db::Value(901);
    record->open();
    // With a capacity of two, the first box leaves the pallet open and the second fills it. Set
    // before the frame is prepared for product 101.
    session->execute("UPDATE KOVRA_VEN.PRODUTO SET QUANTIDADE_CAIXA_PALLET = 2 WHERE SEQUENCIAL_PRODUTO = 101");
    pallets::TF_FramePaletizar frame;
    frame.runner = runner.get();
    frame.setSessao(session);
    frame.PrepararFrame(1, 101, 1, 0, 901, "R");
    // Assigned before the writer and the reader are built from servicos.
    servicos.palletizer = FramePalletizer(frame);
    ItemWriter w(contexto, servicos, ItemWriterProfile::devolucao());
    w.mensagem = [this](const std::string& t, int fonte) { grandes.push_back({t, fonte}); };
    std::vector<Recusa> recusas;
    StockReturnHooks h;
    h.mostraRecusa = [&](const Recusa& r) { recusas.push_back(r); };
    // The lambda holds w by reference, so w is declared first and outlives the reader.
    StockReturnBoxReader leitor(
        contexto, servicos, [&](const ItemRecepcao& i) { return w.GravaItemRecepcao(i); }, h);
    leitor.janela.permiteEnderecarCamara = true;
    leitor.janela.portaImpressora = "LPT1";

    const auto etiqueta = [](const std::string& caixa) {
        return caixa + "7891000001011"
                       "0020600"
                       "3"
                       "261214"
                       "10";
    };
    ASSERT_TRUE(leitor.LeituraPorta(etiqueta("00000106")).recebido) << (recusas.empty() ? "" : recusas[0].texto);
    const double pallet =
        conta("SELECT ID_PALLET FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE NUMERO_CAIXA = '00000106'");
    ASSERT_GT(pallet, 0);
    // One box of two: the pallet is still "I", and it turns to "C" with the second.
    EXPECT_EQ(kovra::test::show(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", pallet}})),
              "I");
    // Waits for the first box's print work to end; otherwise a late job would be counted as
    // printed before the commit.
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    const std::size_t antes = output->envios().size();
    {
        // This outer transaction keeps the second box uncommitted while the test looks at both the
        // pallet and the printer.
        auto t = session->startTransaction();
        ASSERT_TRUE(leitor.LeituraPorta(etiqueta("00000107")).recebido) << (recusas.empty() ? "" : recusas[0].texto);
        EXPECT_EQ(
            kovra::test::show(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", pallet}})),
            "C");
        // Without this wait the count could match merely because a job had not run yet.
        ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
        EXPECT_EQ(output->envios().size(), antes) << "nothing printed before the commit";
        t.commit();
    }
    // Printing happens on the runner, so the label is looked for only once it is idle again.
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    bool palletImpresso = false;
    for (const auto& e : output->envios())
        palletImpresso =
            palletImpresso || e.bytes.find("PALLET " + kovra::test::show(db::Value(pallet))) != std::string::npos;
    EXPECT_TRUE(palletImpresso);
}

} // namespace
} // namespace kovra::reception::test
