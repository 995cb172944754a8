/*
 * Drives the palletising frame against a real plant database: finding or opening a pallet, listing
 * pallets in the grid, closing one and printing its label. A fixture builds one frame, already
 * prepared for product 101 of reception 900, on the runner it gets from its base. Cases write rows
 * straight into the tables, call the frame's methods or button handlers, then read back the
 * tables, the recorded dialog texts and the captured print output. Printing goes through the
 * runner, so the captured output is read only after waiting for the runner to be idle.
 */
#include "pallet_fixture.h"

#include "pallets/U_FramePaletizar.h"
#include "plantdb/plantdb.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>

namespace kovra::pallets::test {
namespace {

using namespace std::chrono_literals;
using kovra::test::Engine;

// The frame on the demo plant, on each engine: every case runs on the embedded engine's file and on
// a database of the private server cluster (Engines/FrameTest.Case/Sqlite, .../Postgres).
class FrameFixture : public PalletTest {
public:
    // The base set-up has to come first: the frame takes its runner as a raw pointer, so the
    // runner must already exist.
    void SetUp() override
    {
        PalletTest::SetUp();
        frame = std::make_unique<TF_FramePaletizar>();
        frame->runner = runner.get();
        frame->porta_impressora = "LPT1";
        frame->PrepararFrame(1, 101, 1, 0, 900, "R");
    }
    // Reverse order of the set-up: the frame goes while the runner it points to is still alive.
    void TearDown() override
    {
        frame.reset();
        PalletTest::TearDown();
    }
    // Returns the pallet ids in the order the grid shows them. The walk ends past the last row, so
    // it goes back to the first one: the buttons follow the current row, and a case may check them
    // right after this call.
    std::vector<double> grade()
    {
        std::vector<double> ids;
        for (frame->Q_Pallet->first(); !frame->Q_Pallet->eof(); frame->Q_Pallet->next())
            ids.push_back(frame->Q_Pallet->fieldByName("ID_PALLET").asFloat());
        frame->Q_Pallet->first();
        return ids;
    }
    std::unique_ptr<TF_FramePaletizar> frame;
};

class FrameTest : public FrameFixture, public ::testing::WithParamInterface<Engine> {
public:
    Engine engine() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, FrameTest, ::testing::ValuesIn(kovra::test::kEngines), kovra::test::engineParamName);

// Pallet 5000 is there to be ignored twice: it is closed, so it can't take the box, and its higher
// id must not influence the new one. The pallet opened is 100, not 5001, so ids are not taken from
// the highest id in the table.
TEST_P(FrameTest, FirstBoxOpensAnOpenPalletAndTheNextFindsItPastClosedOnes)
{
    pallet(5000, "C", 101); // an older closed pallet of the product, with a higher id
    q("UPDATE KOVRA_PCP.PALLET SET ID_RECEPCAO_PRODUTO = 900 WHERE ID_PALLET = 5000");
    const double id = frame->RetornaPallet(101, 10, 900, 0);
    EXPECT_EQ(id, 100.0);
    auto r = session->execute(
        "SELECT SITUACAO, ORIGEM, TIPO, CODIGO_CLIENTE, ID_CAMARA, ID_ORDEM_VENDA, ID_DESTINO_ABATE, TARA_PALLET, TARA_RACK, "
        "TARA_STRECH, TARA_CANTONEIRA, ID_RECEPCAO_PRODUTO, ID_LOTE_DEVOLUCAO, CODIGO_ALMOXARIFADO, SEQUENCIAL_PRODUTO, "
        "DESMONTAR_AUTOMATICO, DATA_ABERTURA FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 100");
    ASSERT_EQ(r.rows.size(), 1u);
    const auto& p = r.rows[0];
    EXPECT_EQ(db::valueToString(p[0]), "I");
    EXPECT_EQ(db::valueToString(p[1]), "R");
    EXPECT_EQ(db::valueToString(p[2]), "N");
    // The numbers are positions in the SELECT list above, so a column added in the middle shifts
    // them. These are client, chamber, sales order, slaughter destination and return lot, which
    // stay null for a pallet opened by a reception.
    for (int c : {3, 4, 5, 6, 12})
        EXPECT_TRUE(p[static_cast<std::size_t>(c)].isNull()) << c;
    // The four tares and DESMONTAR_AUTOMATICO start at 0.
    for (int c : {7, 8, 9, 10, 15})
        EXPECT_EQ(p[static_cast<std::size_t>(c)].number(), 0.0) << c;
    EXPECT_EQ(p[11].number(), 900.0);
    EXPECT_EQ(p[13].number(), 10.0);
    EXPECT_EQ(p[14].number(), 101.0);
    EXPECT_FALSE(p[16].isNull());
    EXPECT_FALSE(session->inTransaction()); // committed

    // A pallet that holds a box but still has room is returned again instead of a new one being
    // opened.
    caixa(100);
    EXPECT_EQ(frame->RetornaPallet(101, 10, 900, 0), 100.0);
    // Another reception, or another product, gets a pallet of its own.
    EXPECT_EQ(frame->RetornaPallet(101, 10, 901, 0), 101.0);
    EXPECT_EQ(frame->RetornaPallet(102, 10, 900, 0), 102.0);
    // Pallets 100, 101 and 102. The closed 5000 fails the SITUACAO condition.
    EXPECT_EQ(
        num("SELECT COUNT(*) FROM KOVRA_PCP.PALLET WHERE SITUACAO = 'I' AND ORIGEM = 'R' AND SEQUENCIAL_PRODUTO IS NOT NULL"),
        3.0);
}

TEST_P(FrameTest, GridListsOpenPalletsFirstNewestFirstAndButtonsFollowTheRow)
{
    frame->AtualizaGridPallet(101, 1, 0, 900);
    EXPECT_TRUE(grade().empty());
    EXPECT_FALSE(frame->btnEncerrarPallet->isEnabled());
    EXPECT_FALSE(frame->btnEtiquetaPallet->isEnabled());
    EXPECT_FALSE(frame->btnEnderecarPallet->isEnabled());

    // Open and closed ids alternate on purpose: sorting by id alone would give 203, 202, 201, 200,
    // while open first and newest first gives 202, 200, 203, 201.
    for (auto [id, sit] : {std::pair{200, "I"}, {201, "C"}, {202, "I"}, {203, "C"}})
        pallet(id, sit, 101);
    pallet(204, "I", 102); // another product
    // There is no WHERE, so pallet 204 joins reception 900 as well and only its product keeps it
    // out of the grid.
    q("UPDATE KOVRA_PCP.PALLET SET ID_RECEPCAO_PRODUTO = 900");
    for (int i = 0; i < 3; ++i)
        caixa(202);
    frame->AtualizaGridPallet(101, 1, 0, 900);
    EXPECT_EQ(grade(), (std::vector<double>{202, 200, 203, 201}));
    auto& f = *frame->Q_Pallet;
    // Checked on the first row, pallet 202: capacity 48 less its 3 boxes leaves 45.
    EXPECT_EQ(f.fieldByName("CAPACIDADE").asFloat(), 48.0);
    EXPECT_EQ(f.fieldByName("ETIQUETAS_PALLET").asFloat(), 3.0);
    EXPECT_EQ(f.fieldByName("RESTANTE").asFloat(), 45.0);
    EXPECT_EQ(f.fieldByName("ID_PALLET").displayName(), "Pallet");
    EXPECT_TRUE(frame->btnEncerrarPallet->isEnabled());
    EXPECT_FALSE(frame->btnEtiquetaPallet->isEnabled());
    EXPECT_TRUE(frame->btnEnderecarPallet->isEnabled());
    // Row 3 is pallet 203. Moving the cursor is enough to switch the buttons, with no reload of
    // the grid.
    f.moveTo(3); // a closed pallet
    EXPECT_FALSE(frame->btnEncerrarPallet->isEnabled());
    EXPECT_TRUE(frame->btnEtiquetaPallet->isEnabled());
    // Full is Restante 0 or less, so an over-full pallet counts too.
    for (int i = 0; i < 50; ++i)
        caixa(202);
    // Pallet 202 now holds 3 + 50 = 53 boxes against 48, so its Restante is -5. Row 2 is pallet
    // 200, which has no box.
    frame->AtualizaGridPallet(101, 1, 0, 900);
    EXPECT_TRUE(frame->PalletCompleto(1));
    EXPECT_FALSE(frame->PalletCompleto(2));
    // Asking about row 2 must leave the cursor on row 1, as the buttons and their handlers depend
    // on the current row.
    EXPECT_EQ(f.recNo(), 1);
}

// A refusal shows its text and ends the handler early, which guarded reports as false. Answering
// No to the question is a normal end and gives true.
TEST_P(FrameTest, RefusalsShowTheirTextAndChangeNothing)
{
    pallet(300, "I", 101);
    q("UPDATE KOVRA_PCP.PALLET SET ID_RECEPCAO_PRODUTO = 900");
    frame->AtualizaGridPallet(101, 1, 0, 900);
    // No box yet: no close.
    EXPECT_FALSE(ui::guarded([&] { frame->btnEncerrarPalletClick(); }));
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_EQ(dialogos->texts()[0],
              "Atenção! Não é possível encerrar um pallet que ainda não começou a ser produzido!");
    // An open pallet gets no label.
    ui::guarded([&] { frame->btnEtiquetaPalletClick(); });
    EXPECT_EQ(dialogos->texts().back(),
              "Atenção! Somente é possível realizar a Impressão de Pallets Completos/Encerrados.");
    // Answering No closes nothing.
    caixa(300);
    // Loaded again so that the row counts the box just added; the earlier load saw an empty
    // pallet.
    frame->AtualizaGridPallet(101, 1, 0, 900);
    // The answer is queued before the click, because the handler asks its question while it runs.
    dialogos->answers.push_back(ui::mrNo);
    EXPECT_TRUE(ui::guarded([&] { frame->btnEncerrarPalletClick(); }));
    EXPECT_EQ(dialogos->texts().back(), "Deseja encerrar o Pallet: 300 e emitir a etiqueta do mesmo?");
    EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 300")), "I");
    // Waiting for idle gives the empty output its meaning: without it, a job still under way could
    // print after the check.
    EXPECT_TRUE(runner->aguardaOcioso(5s));
    EXPECT_TRUE(output->envios().empty());
}

// One way for the pallet's label layout to be unusable: preparo is the SQL that brings it about,
// mensagem the exact text the user must see, and nome goes into the test's name.
struct LayoutCase {
    const char* nome;
    const char* preparo;
    const char* mensagem;
};

// The tuple order, case first and engine second, must match the order of the generators given to
// Combine.
class FrameLayout : public FrameFixture, public ::testing::WithParamInterface<std::tuple<LayoutCase, Engine>> {
public:
    Engine engine() const override { return std::get<1>(GetParam()); }
    const LayoutCase& caso() const { return std::get<0>(GetParam()); }
};

TEST_P(FrameLayout, AFullPalletClosesWithTheMessageWithoutAJobAndTheNextBoxOpensANewOne)
{
    // The pallet is full (48 boxes): its close stays although its label is refused, so boxes never
    // pile past its capacity.
    pallet(310, "I", 101);
    q("UPDATE KOVRA_PCP.PALLET SET ID_RECEPCAO_PRODUTO = 900");
    for (int i = 0; i < 48; ++i)
        caixa(310);
    q(caso().preparo);
    // The fixture prepared the frame before preparo changed the layout settings, so it is prepared
    // again here.
    frame->PrepararFrame(1, 101, 1, 0, 900, "R");
    frame->AtualizaGridPallet(101, 1, 0, 900);
    ASSERT_TRUE(frame->PalletCompleto(1));
    // False because the label was refused, yet the close is already committed: no transaction is
    // left open and the row reads C.
    EXPECT_FALSE(ui::guarded([&] { frame->FechaPallet(310, 1, "LPT1"); }));
    EXPECT_EQ(dialogos->texts().back(), caso().mensagem);
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 310")), "C");
    const double proximo = frame->RetornaPallet(101, 10, 900, 0);
    EXPECT_NE(proximo, 310.0);
    EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", proximo}})),
              "I");
    EXPECT_TRUE(runner->aguardaOcioso(5s));
    EXPECT_TRUE(output->envios().empty());
}

// Layout 3 switched off, a layout number 77 without a usable layout, and no number at all, which
// leaves the brackets in the message empty. The name generator joins case and engine with an
// underscore, since GoogleTest accepts only letters, digits and underscores and needs unique
// names.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FrameLayout,
    ::testing::Combine(
        ::testing::Values(LayoutCase{"Inativo", "UPDATE KOVRA_VEN.LAYOUT_EXP SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 3",
                                     "O Layout (3) encontra-se inativo! Por favor, verifique! "},
                          LayoutCase{"Inexistente", "UPDATE KOVRA_PCP.PARAMETROS SET LAYOUT_PALLET_HOMOGENEO = 77",
                                     "O Layout (77) encontra-se inativo! Por favor, verifique! "},
                          LayoutCase{"NaoConfigurado", "UPDATE KOVRA_PCP.PARAMETROS SET LAYOUT_PALLET_HOMOGENEO = NULL",
                                     "O Layout () encontra-se inativo! Por favor, verifique! "}),
        ::testing::ValuesIn(kovra::test::kEngines)),
    [](const auto& caso) {
        return std::string(std::get<0>(caso.param).nome) + "_" + kovra::test::engineName(std::get<1>(caso.param));
    });

TEST_P(FrameTest, TheCloseAndItsLabelWaitForTheOwnersCommit)
{
    pallet(320, "I", 101);
    q("UPDATE KOVRA_PCP.PALLET SET ID_RECEPCAO_PRODUTO = 900");
    caixa(320);
    frame->AtualizaGridPallet(101, 1, 0, 900);
    // Taken before printing, to prove at the end that a pallet label adds no stock box.
    const double caixas = num("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA");
    {
        // The owner's transaction rolls back: the pallet stays open and no label prints.
        db::Transaction dono = session->startTransaction();
        dialogos->answers.push_back(ui::mrYes);
        EXPECT_TRUE(ui::guarded([&] { frame->btnEncerrarPalletClick(); }));
        // The session reads its own uncommitted close, so C shows here while the label is still
        // held back.
        EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 320")), "C");
        EXPECT_TRUE(runner->aguardaOcioso(5s));
        EXPECT_TRUE(output->envios().empty());
        dono.rollback();
    }
    EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 320")), "I");
    EXPECT_TRUE(runner->aguardaOcioso(5s));
    EXPECT_TRUE(output->envios().empty());

    // Committed: one label of the pallet, on the frame's port, through the company's pallet layout.
    dialogos->answers.push_back(ui::mrYes);
    // With no outer transaction now, the click's own commit is the outermost one and releases the
    // label.
    EXPECT_TRUE(ui::guarded([&] { frame->btnEncerrarPalletClick(); }));
    EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 320")), "C");
    ASSERT_TRUE(runner->aguardaOcioso(20s));
    const auto envios = output->envios();
    // An ASSERT, since the lines below index the first entry.
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].porta, "LPT1");
    EXPECT_NE(envios[0].bytes.find("PALLET 320"), std::string::npos) << envios[0].bytes;
    EXPECT_NE(envios[0].bytes.find("P320"), std::string::npos);
    EXPECT_NE(envios[0].bytes.find("1001"), std::string::npos); // the product's code
    // No box numbered and no stock box registered for a pallet label.
    EXPECT_EQ(num("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA"), caixas);

    // The label button reprints a closed pallet at once.
    frame->AtualizaGridPallet(101, 1, 0, 900);
    EXPECT_TRUE(ui::guarded([&] { frame->btnEtiquetaPalletClick(); }));
    ASSERT_TRUE(runner->aguardaOcioso(20s));
    EXPECT_EQ(output->envios().size(), 2u);
}

// Station A searches first and B starts only after that search. Without a lock both would find
// nothing and open a pallet each. With it, B's search waits until A has opened its pallet, then
// finds that one, so both ids are equal.
TEST_P(FrameTest, TwoStationsRacingShareOneOpenPallet)
{
    // Station B: its own connection to the same plant and its own frame.
    auto sessaoB = db::Session::create("Estacao_B", openStation());
    sessaoB->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
    TF_FramePaletizar b;
    b.setSessao(sessaoB);
    b.PrepararFrame(1, 101, 1, 0, 900, "R");

    // Atomic because each flag is set in one thread and polled in the other.
    std::atomic<bool> aProcurou{false}, bProcurou{false};
    frame->filler().Q_BuscaPallet->afterOpen = [&](db::Query&) {
        aProcurou = true;
        // Give B the chance to look too (it cannot while A holds the lock of the open pallets).
        const auto fim = std::chrono::steady_clock::now() + 300ms;
        // The time limit is needed: while A holds the lock B can't search, so waiting for
        // bProcurou alone would never end.
        while (!bProcurou && std::chrono::steady_clock::now() < fim)
            std::this_thread::yield();
    };
    b.filler().Q_BuscaPallet->afterOpen = [&](db::Query&) { bProcurou = true; };
    double idA = 0, idB = 0;
    std::thread ta([&] { idA = frame->RetornaPallet(101, 10, 900, 0); });
    std::thread tb([&] {
        while (!aProcurou)
            std::this_thread::yield();
        idB = b.RetornaPallet(101, 10, 900, 0);
    });
    // Both joins must come before the ids are read, as idA and idB are plain doubles written by
    // the threads.
    ta.join();
    tb.join();
    EXPECT_EQ(idA, idB);
    EXPECT_EQ(num("SELECT COUNT(*) FROM KOVRA_PCP.PALLET WHERE SEQUENCIAL_PRODUTO = 101 AND SITUACAO = 'I'"), 1.0);
    sessaoB->unregister();
}

} // namespace
} // namespace kovra::pallets::test
