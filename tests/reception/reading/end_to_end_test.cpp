// A read box through the real item writer: the item and its stock box committed, the announced box
// marked, one label request after the commit; a pallet read keeps what it wrote before a refusal.
#include "reader_fixture.h"
#include "reception/recording_labels.h"

#include "reception/detail/reader_wiring.h"
#include "reception/writing/box_checks.h"

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

// Uses the fixture's plant but not its stubs: the reader gets the real item writer and the
// reception's own checks. So gravados and consistencias stay empty here, and the tests look at the
// tables and the label requests instead.
class EndToEnd : public ReaderFixture {
protected:
    void SetUp() override
    {
        ReaderFixture::SetUp();
        // The recorder is given the session so that it can note whether a transaction is open at
        // each request.
        labels = std::make_shared<RecordingLabels>(session);
        servicos.labels = labels;
        // The label layout setting and the label service are set before the writer is built from
        // contexto and servicos.
        contexto.parametrosVen = reception::SettingsRow({{"ID_LAYOUT_TESTEIRA_RECEPCAO", 1}});
        writer = std::make_unique<reception::ItemWriter>(contexto, servicos);
        // Kept so that a failed assertion can print what the writer would have shown to the user.
        writer->mensagem = [this](const std::string& t, int) { mensagensWriter.push_back(t); };
        writer->tocaSomOk = [] {};
        imprime = true;
        // Called only to set the type and open the record; the recording reader it builds is
        // replaced by the next statement, which is why idioma is set again below.
        abre("E");
        reader = std::make_unique<reception::BoxReader>(
            contexto, servicos, [this](const reception::ItemRecepcao& i) { return writer->GravaItemRecepcao(i); },
            checks(), ganchos());
        reader->janela.idioma = "1";
        reader->janela.portaImpressora = "LPT1";
    }
    reception::BoxChecks checks() { return reception::ChecksDaRecepcao(contexto); }
    reception::ReaderHooks ganchos()
    {
        reception::ReaderHooks h;
        h.mostraRecusa = [this](const reception::Recusa& r) { mostradas.push_back(r); };
        h.DefineImpressaoEtiqueta = [](double) { return true; };
        return h;
    }
    std::shared_ptr<RecordingLabels> labels;
    std::unique_ptr<reception::ItemWriter> writer;
    std::vector<std::string> mensagensWriter;
};

TEST_F(EndToEnd, AnAnnouncedBoxBecomesItemStockBoxAndOneLabelAfterTheCommit)
{
    anunciada(1, "00007000", 101, 21.0);
    // Port packets end with a line break; the reader has to drop it, or the code would no longer
    // be 37 characters long.
    const auto o = reader->LeituraPorta(codigo37("00007000") + "\r\n");
    ASSERT_FALSE(o.recusa) << o.recusa->texto;
    ASSERT_TRUE(o.recebido) << (mensagensWriter.empty() ? "" : mensagensWriter[0]);
    ASSERT_EQ(o.idsItens.size(), 1u);
    const db::Params id{{"ID", o.idsItens[0]}};
    EXPECT_EQ(show(scalar(
                  "SELECT NUMERO_CAIXA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID", id)),
              "00007000");
    // The announced weight of 21 is kept; the label itself says 12.345.
    EXPECT_EQ(show(scalar("SELECT PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID", id)),
              "21");
    EXPECT_EQ(
        show(scalar(
            "SELECT ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID",
            id)),
        "2");
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID", id)),
              "1");
    // The announced row now holds the id of the new item, and that link is what makes the second
    // read below a refusal.
    EXPECT_EQ(
        show(scalar(
            "SELECT ID_ITEM_RECEPCAO_PRODUTO FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_CONSISTENCIA_ITEM_RECEPCAO = 1")),
        show(db::Value(o.idsItens[0])));
    ASSERT_EQ(labels->pedidos.size(), 1u);
    // The request is queued in the box's transaction and sent after the commit, so a box that is
    // rolled back cannot leave a printed label behind.
    EXPECT_EQ(labels->pedidoNaTransacao, std::vector<bool>{true}) << "asked inside the box's transaction";
    EXPECT_FALSE(labels->emTransacao[0]) << "sent after its commit";
    EXPECT_FALSE(session->inTransaction());

    // Read again: the document check finds the announced box received; nothing more is written.
    const auto outra = reader->LeituraPorta(codigo37("00007000") + "\r\n");
    ASSERT_TRUE(outra.recusa);
    EXPECT_EQ(outra.recusa->id, "DOCUMENTO");
    EXPECT_EQ(outra.recusa->texto, "Atenção!\rEsta etiqueta ja foi recepcionada!");
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 500")),
              "1");
    EXPECT_EQ(labels->pedidos.size(), 1u);
}

// Each box of a pallet is committed by itself. 8001 stays, with its one label, when 8002 is
// refused for its manual movement, and 8003 is never reached.
TEST_F(EndToEnd, APalletReadKeepsTheBoxesWrittenBeforeTheFirstRefusal)
{
    anunciada(1, "00008001", 101, 20, 123);
    anunciada(2, "00008002", 103, 20, 123); // manual movement: refused (R8)
    anunciada(3, "00008003", 101, 20, 123);
    anunciada(4, "00008004", 101, 20, 124); // another pallet
    const auto o = reader->LeCaixasPallet("P123");
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->id, "R8");
    EXPECT_EQ(o.idsItens.size(), 1u);
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 500")),
              "1");
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE NUMERO_CAIXA = '00008003'")),
              "0");
    EXPECT_EQ(labels->pedidos.size(), 1u);
}

} // namespace
} // namespace kovra::test
