// The item writer on the demo plant's open transfer: rows, stock boxes, announced boxes, label
// requests asked inside the box's transaction and sent after its commit, and what a refusal or a failure leaves (nothing).
#include "writer_fixture.h"

#include "platform/db/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace kovra::reception::test {
namespace {

using kovra::test::show;

// Follows one box through everything a single call leaves behind: the item, its stock box, the
// mark on the announced row, the label request and the printed label.
TEST_F(WriterTest, ABoxGivesItemStockBoxAnnouncedMarkAndOneLabelAfterCommit)
{
    auto w = writer();
    auto r = w.GravaItemRecepcao(caixa("00000201001"));
    ASSERT_TRUE(r.gravou) << r.mensagem;
    // One label was asked for, so one item was written; its id ties the rows read below together.
    ASSERT_EQ(r.idsItens.size(), 1u);
    const double id = r.idsItens[0];

    auto item = session->execute(
        "SELECT NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, FORMA_ENTRADA, NUMERO_NOTA_ENTRADA, "
        "NOME_TERMINAL, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO, ID_IDIOMA, USUARIO, ID_PALLET "
        "FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID",
        {{"ID", id}});
    ASSERT_EQ(item.rows.size(), 1u);
    std::vector<std::string> got;
    for (const auto& v : item.rows[0])
        got.push_back(show(v));
    // The user is read from the database because it depends on the session. The pallet is null
    // because no palletizer was set among the services.
    EXPECT_EQ(got, (std::vector<std::string>{"00000201001", "101", "21.45", "12", "L", "2201", "KOVRA-DEMO", "10", "1",
                                             "1", show(scalar("SELECT USER FROM DUAL")), "<null>"}));
    // The stock box of the item, and the announced box marked as received.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID", {{"ID", id}}),
              1);
    // Reads the id itself and not a count: the announced row must point to this very item.
    EXPECT_EQ(
        conta(
            "SELECT ID_ITEM_RECEPCAO_PRODUTO FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_CONSISTENCIA_ITEM_RECEPCAO = 1"),
        id);

    // One label request, asked inside the box's transaction and sent after its commit, for the
    // existing stock box.
    ASSERT_EQ(requester->pedidos.size(), 1u);
    // Two moments are recorded for a request. Here it was asked while the box's transaction was
    // open, so a refusal can still undo the box; the next line shows that it was sent when no
    // transaction was open any more.
    EXPECT_EQ(requester->pedidoNaTransacao, std::vector<bool>{true});
    EXPECT_FALSE(requester->emTransacao[0]);
    const auto& etq = requester->pedidos[0];
    // The writer has already created the stock box, so the label must use that one and not
    // generate another.
    EXPECT_FALSE(etq.geraLoteEntrada);
    EXPECT_EQ(etq.numeroCaixa, "00000201001");
    EXPECT_EQ(show(etq.idLoteEntrada),
              show(scalar("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID",
                          {{"ID", id}})));
    EXPECT_EQ(etq.idLayoutImpressao, 1);
    EXPECT_EQ(etq.portaImpressora, "LPT1");
    EXPECT_EQ(etq.qtdEtiquetas, 1);
    // The port is written to in the background, so its output may be read only once the runner is
    // idle.
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    auto envios = output->envios();
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_NE(envios[0].bytes.find("00000201001"), std::string::npos);
    // One beep for one item stored.
    EXPECT_EQ(som->beeps, 1);
    EXPECT_TRUE(dialogs.value()->shown.empty());
    // The label was recorded with its box, and marked printed once the port took it.
    EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.ETIQUETA_PENDENTE WHERE ID_LOTE_ENTRADA = :C",
                                       {{"C", etq.idLoteEntrada}})),
              "I");
}

// When the caller already holds a transaction, the writer joins it. A result with gravou true then
// means written but not yet final: label and beep wait for the caller's commit, and a rollback
// takes them away with the rows.
TEST_F(WriterTest, InsideTheCallersTransactionTheRequestWaitsForItsCommitAndGoesWithItsRollback)
{
    auto w = writer();
    {
        auto t = session->startTransaction();
        ASSERT_TRUE(w.GravaItemRecepcao(caixa("00000201001")).gravou);
        // The write has succeeded, yet nothing may go out while the caller can still roll back.
        EXPECT_TRUE(requester->pedidos.empty());
        EXPECT_EQ(som->beeps, 0);
        t.rollback();
    }
    EXPECT_TRUE(requester->pedidos.empty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"), 0);
    // The engine had the request in hand: nothing reached the port, nothing stays in its outbox.
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    EXPECT_TRUE(output->envios().empty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.ETIQUETA_PENDENTE"), 0);
    {
        auto t = session->startTransaction();
        ASSERT_TRUE(w.GravaItemRecepcao(caixa("00000201002")).gravou);
        EXPECT_TRUE(requester->pedidos.empty());
        t.commit();
    }
    ASSERT_EQ(requester->pedidos.size(), 1u);
    EXPECT_EQ(requester->pedidos[0].numeroCaixa, "00000201002");
    // Two entries against a single request sent: the request of the box rolled back was also asked
    // inside its transaction, but never left it.
    EXPECT_EQ(requester->pedidoNaTransacao, (std::vector<bool>{true, true}));
    EXPECT_EQ(som->beeps, 1);
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    ASSERT_EQ(output->envios().size(), 1u);
    EXPECT_NE(output->envios()[0].bytes.find("00000201002"), std::string::npos);
}

// A label request the engine refuses (no label runner, a request it cannot take) fails inside the
// box's transaction: the box is not received, and the operator is told, never a box received without
// its label and without a word.
TEST_F(WriterTest, ALabelRequestTheEngineRefusesUndoesTheBoxAndSaysSo)
{
    // Stands in for a label engine that cannot take the request.
    struct Recusa : LabelRequester {
        void CriarEtq(const devices::TEtiqueta&, bool) override
        {
            throw std::runtime_error("A impressão de etiquetas não foi iniciada (DBSync).");
        }
    };
    // Replaced before the writer is built, as with the other services swapped in these tests.
    servicos.labels = std::make_shared<Recusa>();
    auto w = writer();
    const auto r = w.GravaItemRecepcao(caixa("00000201001"));
    EXPECT_FALSE(r.gravou);
    // A fixed first line, then the text of the exception after a carriage return. The same text
    // goes to the dialog and to the outcome.
    EXPECT_EQ(r.mensagem,
              "Problemas ao Gravar o Item da Recepção!\rA impressão de etiquetas não foi iniciada (DBSync).");
    ASSERT_EQ(dialogs.value()->shown.size(), 1u);
    EXPECT_EQ(dialogs.value()->shown[0].text, r.mensagem);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 800"), 0);
    EXPECT_EQ(som->beeps, 0);
}

// The second call must leave the counts of the first as they were: one item, one request, one
// beep. The refusal is shown through the large message, in font 28.
TEST_F(WriterTest, ADuplicateBoxIsRefusedWithItsMessageAndChangesNothing)
{
    auto w = writer();
    ASSERT_TRUE(w.GravaItemRecepcao(caixa("00000201001")).gravou);
    auto r = w.GravaItemRecepcao(caixa("00000201001"));
    EXPECT_FALSE(r.gravou);
    EXPECT_TRUE(r.duplicada);
    ASSERT_EQ(grandes.size(), 1u);
    EXPECT_EQ(grandes[0].texto, "Atenção!\rEsta etiqueta já foi recepcionada!");
    EXPECT_EQ(grandes[0].fonte, 28);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"), 1);
    EXPECT_EQ(requester->pedidos.size(), 1u);
    EXPECT_EQ(som->beeps, 1);
}

// The check for duplicates alone leaves a gap before the insert. The hook depoisDaVerificacao runs
// in exactly that gap and lets a second writer take the box number there, so only the unique index
// can stop the first one.
TEST_F(WriterTest, AWriterRacingPastTheCheckIsStoppedByTheUniqueIndexWithTheSameMessage)
{
    auto a = writer();
    auto b = writer();
    ItemWriteOutcome deB;
    // B writes the same box between A's check and A's insert.
    a.depoisDaVerificacao = [&](const std::string&) {
        // B writes only once, even if the hook were called again. B has no hook of its own, so its
        // call does not lead back here.
        if (deB.idsItens.empty())
            deB = b.GravaItemRecepcao(caixa("00000201001"));
    };
    auto r = a.GravaItemRecepcao(caixa("00000201001"));
    // Still true although B's row is gone by now: the outcome describes B's call, and the rollback
    // of A's surrounding transaction came later.
    EXPECT_TRUE(deB.gravou); // B got in first ...
    EXPECT_FALSE(r.gravou);  // ... and A's insert met the index
    EXPECT_TRUE(r.duplicada);
    EXPECT_EQ(r.mensagem, "Atenção!\rEsta etiqueta já foi recepcionada!");
    // B wrote inside A's transaction, which rolled back: nothing stays, nothing is requested.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 800"), 0);
    // B's request was waiting for the outer commit, which never came.
    EXPECT_TRUE(requester->pedidos.empty());
    EXPECT_EQ(som->beeps, 0);
}

// Tests the index itself, without the writer, since the race above relies on it.
TEST_F(WriterTest, TheUniqueIndexRefusesASecondRowOfTheSameBox)
{
    const std::string insert =
        "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
        "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO) VALUES (:ID, 800, 101, 'X1', 1)";
    session->execute(insert, {{"ID", 1}});
    // The id differs from the first row's, so the refusal cannot come from a repeated id.
    // Reception, product and box number are the same.
    EXPECT_THROW(session->execute(insert, {{"ID", 2}}), DatabaseError);
    // Another product or another box is another row.
    session->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                     "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO) VALUES (3, 800, 102, 'X1', 1)");
}

// The tag is looked for after the item has been inserted, so this failure comes when there is
// already something to undo.
TEST_F(WriterTest, AFailureAfterTheInsertRollsTheWholeCallBack)
{
    auto w = writer();
    auto item = caixa("00000201001");
    item.vinculaTagRfid = true; // station and product use tags, and the antenna has read none
    auto r = w.GravaItemRecepcao(item);
    EXPECT_FALSE(r.gravou);
    ASSERT_EQ(dialogs.value()->shown.size(), 1u);
    EXPECT_EQ(
        dialogs.value()->shown[0].text,
        "Problemas ao Gravar o Item da Recepção!\rATENÇÃO!  Não foi possível fazer a leitura da Tag. Verifique se a "
        "carretilha está próximo ao leitor  ou se a Tag não está danificada!");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 800"), 0);
    // The mark on the announced box is undone as well; if it stayed, the next reading would be
    // refused as already received although no item exists.
    EXPECT_EQ(
        show(scalar(
            "SELECT ID_ITEM_RECEPCAO_PRODUTO FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_CONSISTENCIA_ITEM_RECEPCAO = 1")),
        "<null>");
    EXPECT_TRUE(requester->pedidos.empty());
    EXPECT_EQ(som->beeps, 0);
}

// An antenna that holds one tag, set by the test. An empty text means that none has been read.
class RfidAntenna : public RfidLink {
public:
    std::string tag;
    std::string ultimaTag() const override { return tag; }
    void limpaTag() override { tag.clear(); }
};

TEST_F(WriterTest, TheAntennasTagIsLinkedToTheNewStockBoxAndCleared)
{
    auto antena = std::make_shared<RfidAntenna>();
    antena->tag = "E200341201";
    servicos.rfid = antena;
    auto w = writer();
    auto item = caixa("00000201001");
    item.vinculaTagRfid = true;
    auto r = w.GravaItemRecepcao(item);
    ASSERT_TRUE(r.gravou) << r.mensagem;
    // Cleared after the link, so the next box cannot be given the tag of this one.
    EXPECT_EQ(antena->tag, "");
    // The tag points to the stock box and not to the item, so the item's id is first turned into
    // that of its stock box.
    EXPECT_EQ(show(scalar("SELECT T.ID_LOTE_ENTRADA FROM KOVRA_PCP.TAG_RFID T WHERE T.RFID = 'E200341201'")),
              show(scalar("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID",
                          {{"ID", r.idsItens[0]}})));
}

// One setting of the rounding parameter with the weights the three rows of a hook should get.
struct CasoGancheira {
    const char* nome;
    int arredonda;                  // ARREDONDA_PESO_GANCHEIRA
    std::vector<std::string> pesos; // the three rows
};

class HookLabels : public WriterTest, public ::testing::WithParamInterface<CasoGancheira> {};

// One weighing with three labels becomes three items on one hook. Each has its own box number and
// stock box, but the hook gets a single label.
TEST_P(HookLabels, ThreeLabelsGiveThreeBoxNumbersOneHookAndOneHookLabel)
{
    session->execute("UPDATE KOVRA_VEN.PARAMETROS SET ARREDONDA_PESO_GANCHEIRA = :A WHERE CODIGO_EMPRESA = 1",
                     {{"A", GetParam().arredonda}});
    // The parameter was changed in the database after the fixture's setup, so it has to be read
    // again before the writer is built.
    leParametros();
    servicos.hooks = std::make_shared<DbHookWriter>(contexto);
    requester->encaminha = false;
    auto w = writer();
    auto item = pesagemGancheira();
    // Asking for NEXTVAL uses up a number, so the writer's first draw is one higher. If the query
    // gives 41, the second row gets 00000042 and the third 00000043.
    const double proxima = conta("SELECT KOVRA_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL") + 1;
    auto r = w.GravaItemRecepcao(item);
    ASSERT_TRUE(r.gravou) << r.mensagem;
    char b1[16], b2[16];
    // A double printed without decimals and filled with zeros to eight places, the form the writer
    // gives a new box number.
    std::snprintf(b1, sizeof b1, "%08.0f", proxima);
    std::snprintf(b2, sizeof b2, "%08.0f", proxima + 1);
    // The first row keeps the number the box came with; only the further rows draw from the
    // sequence.
    EXPECT_EQ(r.numerosCaixa, (std::vector<std::string>{"00000201001", b1, b2}));

    // Sorted by item id, which follows the order of writing, so that the last weight is that of
    // the last row.
    auto rows = session->execute(
        "SELECT NUMERO_CAIXA, PESO, ID_GANCHEIRA, QUANTIDADE_GANCHEIRA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
        "ORDER BY ID_ITEM_RECEPCAO_PRODUTO");
    ASSERT_EQ(rows.rows.size(), 3u);
    std::vector<std::string> pesos;
    for (const auto& row : rows.rows) {
        pesos.push_back(show(row[1]));
        // Each row carries the same hook and the full count of three, not its own position on the
        // hook.
        EXPECT_EQ(row[2].number().value_or(0), r.idGancheira);
        EXPECT_EQ(show(row[3]), "3");
    }
    EXPECT_EQ(pesos, GetParam().pesos);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.GANCHEIRA"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 800"), 3);
    // No box labels: the hook's label, once, for the last row.
    ASSERT_EQ(requester->pedidos.size(), 1u);
    EXPECT_EQ(show(requester->pedidos[0].idGancheira), show(db::Value(r.idGancheira)));
    // The layout comes from the company's hook parameter and not from the box label's layout.
    EXPECT_EQ(requester->pedidos[0].idLayoutImpressao,
              conta("SELECT LAYOUT_GANCHEIRA FROM KOVRA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
    // Beeps follow the rows and not the labels: three items and one label give three.
    EXPECT_EQ(som->beeps, 3);
}

// With rounding off the weights add up to 10: two rows of 3.333 make 6.666, and the last takes the
// remaining 3.334. With rounding on each row keeps 3.333, 9.999 in all.
INSTANTIATE_TEST_SUITE_P(
    Rounding, HookLabels,
    ::testing::Values(CasoGancheira{"RoundingOff_LastRowTakesTheRest", 0, {"3.333", "3.333", "3.334"}},
                      CasoGancheira{"RoundingOn_EveryRowAsWeighed", 1, {"3.333", "3.333", "3.333"}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The series is all or nothing. The first label's number is free, the second meets a row that
// already exists, and the first must then disappear as well.
TEST_F(WriterTest, ADuplicateAsTheSecondLabelLeavesNothingOfTheSeries)
{
    servicos.hooks = std::make_shared<DbHookWriter>(contexto);
    // The next number of the sequence is the one the writer will draw for its second label, so a
    // row with that number is put in its way.
    const double proxima = conta("SELECT KOVRA_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL") + 1;
    char numero[16];
    std::snprintf(numero, sizeof numero, "%08.0f", proxima);
    session->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                     "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO) VALUES (500, 800, 101, :N, 1)",
                     {{"N", std::string(numero)}});
    auto w = writer();
    auto item = pesagemGancheira();
    auto r = w.GravaItemRecepcao(item);
    EXPECT_FALSE(r.gravou);
    EXPECT_TRUE(r.duplicada);
    // The one row left is the one inserted above with id 500.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.GANCHEIRA"), 0);
    EXPECT_TRUE(requester->pedidos.empty());
}

// A number that does not fit the width is refused and not shortened. The width applies to numbers
// drawn from the sequence, the first of which is needed for the second label, and nothing written
// for the first may stay.
TEST_F(WriterTest, ABoxNumberTooLongForTheWidthStopsTheSeries)
{
    servicos.hooks = std::make_shared<DbHookWriter>(contexto);
    auto w = writer();
    auto item = pesagemGancheira();
    item.larguraNumeroCaixa = 3; // the box sequence is past 999
    auto r = w.GravaItemRecepcao(item);
    EXPECT_FALSE(r.gravou);
    ASSERT_EQ(dialogs.value()->shown.size(), 1u);
    EXPECT_EQ(dialogs.value()->shown[0].caption, ".:: Advertência ::.");
    EXPECT_EQ(dialogs.value()->shown[0].text,
              "Problemas ao gerar um numero de caixa novo.\r\nProcesso não concluído na totalidade!");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_PCP.GANCHEIRA"), 0);
    EXPECT_TRUE(requester->pedidos.empty());
}

// Two boxes in the same reception that differ in number and entry form. The form of each item
// decides, so one reception can hold items with and without an invoice number.
TEST_F(WriterTest, EntryFormBWritesNoInvoiceNumber)
{
    auto w = writer();
    auto l = caixa("00000201001");
    ASSERT_TRUE(w.GravaItemRecepcao(l).gravou);
    auto b = caixa("00000201002");
    b.formaEntrada = "B";
    ASSERT_TRUE(w.GravaItemRecepcao(b).gravou);
    auto rs = session->execute(
        "SELECT FORMA_ENTRADA, NUMERO_NOTA_ENTRADA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO ORDER BY ID_ITEM_RECEPCAO_PRODUTO");
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(show(rs.rows[0][1]), "2201");
    EXPECT_EQ(show(rs.rows[1][0]), "B");
    EXPECT_EQ(show(rs.rows[1][1]), "<null>");
}

// The same box written with the default profile stores 2201 and KOVRA-DEMO, as the first test
// shows; here only the profile differs.
TEST_F(WriterTest, TheStockReturnProfileWritesNeitherInvoiceNumberNorStation)
{
    auto w = writer(ItemWriterProfile::devolucao());
    ASSERT_TRUE(w.GravaItemRecepcao(caixa("00000201001")).gravou);
    auto rs = session->execute("SELECT NUMERO_NOTA_ENTRADA, NOME_TERMINAL FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO");
    // Reading with at makes an empty result fail the test by exception and not read past the end.
    EXPECT_EQ(show(rs.rows.at(0)[0]), "<null>");
    EXPECT_EQ(show(rs.rows.at(0)[1]), "<null>");
}

// Two boxes fill the pallet. The first opens it with situation I, the second brings it to its
// count and closes it with C, and the label of the pallet waits for the commit just as the label
// of the box does.
TEST_F(WriterTest, APalletReachingItsCountWithSituationIIsClosedAndItsLabelPrintedAfterCommit)
{
    // Set before the frame is prepared for product 102, with a count small enough for two boxes.
    session->execute("UPDATE KOVRA_VEN.PRODUTO SET QUANTIDADE_CAIXA_PALLET = 2 WHERE SEQUENCIAL_PRODUTO = 102");
    pallets::TF_FramePaletizar frame;
    frame.runner = runner.get();
    frame.setSessao(session);
    frame.PrepararFrame(1, 102, 1, 0, 800, "R");
    servicos.palletizer = FramePalletizer(frame);
    auto w = writer();

    ASSERT_TRUE(w.GravaItemRecepcao(caixa("00000201003", 102, 24.95)).gravou);
    const double pallet =
        conta("SELECT ID_PALLET FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE NUMERO_CAIXA = '00000201003'");
    // Zero would mean that the box was put on no pallet, and the queries that follow would look
    // for nothing.
    ASSERT_GT(pallet, 0);
    EXPECT_EQ(show(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", pallet}})), "I");
    // Lets the first box's label go out before the count is taken, so that it cannot be mistaken
    // for one of the second box.
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    const std::size_t antes = output->envios().size();

    {
        auto t = session->startTransaction();
        // This number is not among the announced boxes: the writer stores the box without that, as
        // the announcement is the concern of the document check.
        ASSERT_TRUE(w.GravaItemRecepcao(caixa("00000201099", 102, 24.10)).gravou);
        // Read through the same session, which sees its own change before the commit.
        EXPECT_EQ(show(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", pallet}})), "C");
        ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
        EXPECT_EQ(output->envios().size(), antes); // nothing printed before the commit
        t.commit();
    }
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    auto envios = output->envios();
    ASSERT_EQ(envios.size(), antes + 2); // the box label and the pallet label
    bool palletImpresso = false;
    // Searched by its text, so the test does not depend on which of the two labels reaches the
    // port first.
    for (const auto& e : envios)
        palletImpresso = palletImpresso || e.bytes.find("PALLET " + show(db::Value(pallet))) != std::string::npos;
    EXPECT_TRUE(palletImpresso);
    EXPECT_EQ(conta("SELECT ID_PALLET FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE NUMERO_CAIXA = '00000201099'"),
              pallet);
}

// The opposite of a refused box label, which undoes the box. When the pallet's label is refused,
// the operator sees the reason, but the box stays received and the pallet stays closed.
TEST_F(WriterTest, APalletLabelTheFrameRefusesClosesThePalletAndLeavesTheBoxReceived)
{
    // With a count of 1 the first box already fills the pallet and triggers its label.
    session->execute("UPDATE KOVRA_VEN.PRODUTO SET QUANTIDADE_CAIXA_PALLET = 1 WHERE SEQUENCIAL_PRODUTO = 102");
    session->execute("UPDATE KOVRA_VEN.LAYOUT_EXP SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 3"); // the pallet layout
    pallets::TF_FramePaletizar frame;
    frame.runner = runner.get();
    frame.setSessao(session);
    frame.PrepararFrame(1, 102, 1, 0, 800, "R");
    servicos.palletizer = FramePalletizer(frame);
    auto w = writer();
    auto r = w.GravaItemRecepcao(caixa("00000201003", 102, 24.95));
    ASSERT_TRUE(r.gravou) << r.mensagem;
    const double pallet =
        conta("SELECT ID_PALLET FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE NUMERO_CAIXA = '00000201003'");
    EXPECT_EQ(show(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", pallet}})), "C");
    ASSERT_EQ(dialogs.value()->shown.size(), 1u);
    EXPECT_EQ(dialogs.value()->shown[0].text, "O Layout (3) encontra-se inativo! Por favor, verifique! ");
    ASSERT_EQ(requester->pedidos.size(), 1u); // the box label only
}

// The number of labels decides how many rows are written: three gave three items above, so zero
// gives none, and with them no request for a label.
TEST_F(WriterTest, NoLabelCountWritesNothing)
{
    auto w = writer();
    auto item = caixa("00000201001");
    item.quantidadeEtiquetas = 0;
    auto r = w.GravaItemRecepcao(item);
    EXPECT_TRUE(r.idsItens.empty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"), 0);
    EXPECT_TRUE(requester->pedidos.empty());
}

} // namespace
} // namespace kovra::reception::test
