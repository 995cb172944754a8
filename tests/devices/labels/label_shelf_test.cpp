// Shelf slots and slaughter lots of a registered box: which slot a box takes, what a failure
// undoes, two stations at once, and the lot rows of a request.
#include "label_fixture.h"

#include "platform/sqlite/oracle_dialect.h"

#include <latch>
#include <optional>
#include <ostream>
#include <thread>

namespace kovra::devices::test {
namespace {

// Checks how a box is placed on a shelf slot, how slaughter-lot rows are stored with it, and what
// is undone when one of those steps or the print fails. The fixture plants shelves, slots and
// boxes by SQL. A test then either calls the steps of one job directly on the test's session, or
// sends a whole request through the runner. Results are read back from the tables, from the
// messages shown and from the bytes sent to the port. Direct calls follow the label's own order:
// register the box, then take the slot or store the lots, because the later steps work on the box
// registered before them.
class ShelfFixture : public LabelTest {
public:
    void SetUp() override
    {
        // The base set-up has to run first, because the statements below use the session this
        // class inherits.
        LabelTest::SetUp();
        // Slots go before shelves because each slot row points at its shelf. Starting with neither
        // lets a test state exactly which slot ids exist.
        session->execute("DELETE FROM KOVRA_PCP.ITEM_PRATELEIRA");
        session->execute("DELETE FROM KOVRA_PCP.PRATELEIRA");
        // The whole text of layout 93 is the box number, so a printed label can be compared byte
        // for byte with the number in the request.
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
            "VALUES (93, 'CAIXA', 1, 1, 'SELECT :NUMERO_CAIXA CAIXA FROM DUAL', '<<CAIXA>>')");
    }
    // Adds one shelf and its free slots. Slot ids run on from primeiro while ORDEM restarts at 1,
    // so prateleira(2, 2, "A", 101, 3, 4) gives slots 4, 5 and 6 with orders 1, 2 and 3. Without a
    // produto the shelf's product is stored as NULL, which makes it a shelf for any product.
    void prateleira(int id, int numero, const std::string& corredor, std::optional<int> produto, int vagas,
                    int primeiro)
    {
        session->execute(
            "INSERT INTO KOVRA_PCP.PRATELEIRA (ID_PRATELEIRA, NUMERO_PRATELEIRA, CORREDOR, SEQUENCIAL_PRODUTO) "
            "VALUES (:ID, :N, :C, :P)",
            {{"ID", id}, {"N", numero}, {"C", corredor}, {"P", produto ? db::Value(*produto) : db::Value()}});
        // Callers must choose primeiro so that the id ranges of two shelves do not overlap, since
        // the tests identify a slot by its id alone.
        for (int o = 1; o <= vagas; ++o)
            session->execute(
                "INSERT INTO KOVRA_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ORDEM, ID_PRATELEIRA) VALUES (:I, :O, :P)",
                {{"I", primeiro + o - 1}, {"O", o}, {"P", id}});
    }
    // Marks a slot as taken by a lot number derived from its id, for example 9003 for slot 3. The
    // numbers differ from slot to slot and stay clear of the box ids used in these tests, so
    // slotDe cannot mistake a filler for a real box.
    void ocupa(int slot)
    {
        session->execute(
            "UPDATE KOVRA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = 9000 + ID_ITEM_PRATELEIRA WHERE ID_ITEM_PRATELEIRA = :I",
            {{"I", slot}});
    }
    // Inserts a box of product 101 directly, without the registration step. The number need not be
    // unique: some tests give two ids the same number on purpose. No terminal name is set, so the
    // counts by terminal leave these boxes out.
    void caixa(int id, const std::string& numero)
    {
        session->execute(
            "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO) VALUES (:I, :N, 101)",
            {{"I", id}, {"N", numero}});
    }
    // Finds the slot through the box id. A null value is how the tests recognise a box that has no
    // slot.
    db::Value slotDe(int lote)
    {
        return scalar("SELECT ID_ITEM_PRATELEIRA FROM KOVRA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA = :L",
                      {{"L", lote}});
    }
    // Reads the reason that an undo left in the package variable. The tests that use it run the
    // job on their own session, so that the value can be read there afterwards.
    std::string motivo() { return db::valueToString(packageVariable("PKG_LOTE_ENTRADA.V_MOTIVO_NAO_IMPRESSAO")); }
    // A request for an already existing box: it names box CX1 and does not ask for registration.
    // Kind "P" looks at the shelves of the product, "A" at those open to any product.
    static TEtiqueta pedido(const std::string& tipo = "P")
    {
        TEtiqueta e;
        e.imprimeTesteira = true;
        e.portaImpressora = "LPT1";
        e.idLayoutImpressao = 93;
        e.qtdEtiquetas = 1;
        e.atualizaPrateleira = true;
        e.tipoPrateleira = tipo;
        e.sequencialProduto = 101;
        e.numeroCaixa = "CX1";
        return e;
    }
    // The same request turned into a registration. The box number is cleared because the new box
    // gets its own, and the terminal name is what the tests later count by to find the boxes
    // registered this way.
    static TEtiqueta registro(const std::string& tipo = "P")
    {
        TEtiqueta e = pedido(tipo);
        e.numeroCaixa.clear();
        e.geraLoteEntrada = true;
        e.idLinhaProducao = 1;
        e.pesoLiquido = 20;
        e.qtdPC = 4;
        e.dataProducao = db::DateTime{46372.5};
        e.nomeTerminal = "KOVRA-DEMO";
        return e;
    }
    // std::get throws if the count comes back as another type, so an unexpected column type fails
    // the test instead of being converted quietly.
    std::int64_t contagem(const std::string& sql) { return std::get<std::int64_t>(scalar(sql).storage()); }
};

// Every case on each engine: the embedded plant's handlers and the server plant's functions.
class ShelfTest : public ShelfFixture, public ::testing::WithParamInterface<kovra::test::Engine> {
public:
    kovra::test::Engine engine() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Engines, ShelfTest, ::testing::ValuesIn(kovra::test::kEngines), kovra::test::engineParamName);

// Product 101: A-1 slots 1..3, A-2 slots 4..6. Any product: B-3 slots 7..10.
void grade(ShelfFixture& t)
{
    t.prateleira(1, 1, "A", 101, 3, 1);
    t.prateleira(2, 2, "A", 101, 3, 4);
    t.prateleira(3, 3, "B", std::nullopt, 4, 7);
}
// Number 1 in two corridors: A-1 slots 1..3 and B-1 slots 4..6 (the number's last slot is 6); A-2 7..9.
void doisCorredores(ShelfFixture& t)
{
    t.prateleira(1, 1, "A", 101, 3, 1);
    t.prateleira(2, 1, "B", 101, 3, 4);
    t.prateleira(3, 2, "A", 101, 3, 7);
}

// One shelf grid with its expected outcome. An empty slot alone does not mean failure: finding no
// free slot is a success that takes nothing, and only a non-empty erro marks a step that must
// return false.
struct Caso {
    const char* nome;
    // Runs after box 500 exists, so a case may rename that box or add a second one with its
    // number.
    std::function<void(ShelfFixture&)> prepara;
    const char* tipo;
    std::optional<int> slot; // slot taken
    const char* erro;        // start of the undo reason ("" when the step succeeds)
};
// GoogleTest finds this by argument-dependent lookup and prints the case name; otherwise it would
// dump the bytes of the struct.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class ShelfTable : public ShelfFixture, public ::testing::WithParamInterface<std::tuple<Caso, kovra::test::Engine>> {
public:
    kovra::test::Engine engine() const override { return std::get<1>(GetParam()); }
};

TEST_P(ShelfTable, TakesTheExpectedSlotOrFailsNamingTheBox)
{
    const Caso& c = std::get<0>(GetParam());
    // The box is created before the grid is prepared, because the case of the box not found
    // renames it.
    caixa(500, "CX1");
    c.prepara(*this);
    auto j = job(pedido(c.tipo));
    const bool ok = j->OcupaPrateleira();
    // The result is tied to the reason alone, so the cases with no slot and no reason still expect
    // true.
    EXPECT_EQ(ok, std::string(c.erro).empty());
    if (c.slot) {
        EXPECT_EQ(j->idItemPrateleira.number(), *c.slot);
        EXPECT_EQ(slotDe(500).number(), *c.slot);
    } else {
        // Both sides are checked: the job must not remember a slot, and no slot row may point at
        // the box.
        EXPECT_TRUE(j->idItemPrateleira.isNull());
        EXPECT_TRUE(slotDe(500).isNull());
    }
    // rfind from position 0 tests for a prefix. With an empty erro it matches any text, so a
    // successful case does not check the reason here.
    EXPECT_EQ(j->motivoDesfeita.rfind(c.erro, 0), 0u) << j->motivoDesfeita;
    EXPECT_TRUE(msgs().empty()); // without registration a shelf failure shows nothing
}

// The grids pin down the choice of slot. While the last slot of a shelf number is free, that
// number stays the current one; once it is taken, free slots on other shelves come into play as
// well. The empty grid gives slot 1, and an unknown kind such as "X" takes nothing without
// failing.
const Caso kGrades[] = {
    Caso{"Empty", grade, "P", 1, ""},
    Caso{"PartlyFull",
         [](ShelfFixture& g) {
             // Slot 3, the last of A-1, is still free, so it is used although slot 4 on A-2 has a
             // smaller order.
             grade(g);
             g.ocupa(1);
             g.ocupa(2);
         },
         "P", 3, ""},
    Caso{"FirstShelfFilledStartsTheNext",
         [](ShelfFixture& g) {
             grade(g);
             g.ocupa(1);
             g.ocupa(2);
             g.ocupa(3);
         },
         "P", 4, ""},
    Caso{"ALastSlotTakenFillsTheSmallestFreeOrder",
         [](ShelfFixture& g) {
             // Slot 3 is the last of A-1, so that shelf no longer holds the choice. Free slots are
             // now 1, 2, 5 and 6 with orders 1, 2, 2 and 3, and slot 1 wins by its order.
             grade(g);
             g.ocupa(3);
             g.ocupa(4);
         },
         "P", 1, ""},
    Caso{"TwoCorridorsOneNumberAreNotFullUntilTheNumbersLastSlot",
         [](ShelfFixture& g) {
             // Corridor A's part of number 1 is full, but the number's last slot, 6, is free. The
             // number therefore still counts as open, and the box gets no slot even though 4 to 6
             // are empty.
             doisCorredores(g);
             g.ocupa(1);
             g.ocupa(2);
             g.ocupa(3);
         },
         "P", std::nullopt, ""},
    Caso{"TwoCorridorsOneNumberFullByCorridorB",
         [](ShelfFixture& g) {
             // With slot 6 taken, number 1 counts as full although 2 to 5 are free. Slot 7, first
             // in order on A-2, is expected.
             doisCorredores(g);
             g.ocupa(6);
             g.ocupa(1);
         },
         "P", 7, ""},
    Caso{"NoFreeSlot",
         [](ShelfFixture& g) {
             // All slots for product 101 are taken. Slots 7 to 10 are free but belong to the
             // any-product shelf, which kind "P" does not use.
             grade(g);
             for (int s = 1; s <= 6; ++s)
                 g.ocupa(s);
         },
         "P", std::nullopt, ""},
    Caso{"AnyProductShelves",
         [](ShelfFixture& g) {
             grade(g);
             g.ocupa(7);
         },
         "A", 8, ""},
    Caso{"OtherKindTakesNothing", grade, "X", std::nullopt, ""},
    Caso{"BoxNotFound",
         [](ShelfFixture& g) {
             grade(g);
             g.session->execute("UPDATE KOVRA_PCP.LOTE_ENTRADA SET NUMERO_CAIXA = 'OUTRA' WHERE NUMERO_CAIXA = 'CX1'");
         },
         "P", std::nullopt, "01-ORA-20001: Caixa CX1 não encontrada."},
    Caso{"BoxFoundTwice",
         [](ShelfFixture& g) {
             // Two boxes share the number and the request has no registered id to tell them apart,
             // so the step refuses instead of choosing one.
             grade(g);
             g.caixa(501, "CX1");
         },
         "P", std::nullopt, "01-ORA-20001: Caixa CX1 encontrada mais de uma vez."}};

INSTANTIATE_TEST_SUITE_P(Grids, ShelfTable,
                         ::testing::Combine(::testing::ValuesIn(kGrades), ::testing::ValuesIn(kovra::test::kEngines)),
                         [](const auto& caso) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, hence the case name joined to the engine name.
                             return std::string(std::get<0>(caso.param).nome) + "_" +
                                    kovra::test::engineName(std::get<1>(caso.param));
                         });

TEST_P(ShelfTest, TwoStationsAtOnceTakeTwoSlots)
{
    grade(*this);
    caixa(601, "CX601");
    caixa(602, "CX602");
    // Holds both threads until each is ready. Without it the first step could finish before the
    // second began, and the two would not compete for a slot.
    std::latch largada(2);
    std::vector<std::shared_ptr<TGeraEtiquetaTesteira>> jobs;
    for (int k : {601, 602}) {
        TEtiqueta e = pedido();
        e.numeroCaixa = "CX" + std::to_string(k);
        auto j = std::make_shared<TGeraEtiquetaTesteira>(std::move(e), false);
        // Each job needs a session of its own, so that the two steps run as separate stations with
        // separate transactions.
        j->sessao = session->openSecond("ESTACAO_" + std::to_string(k));
        jobs.push_back(j);
    }
    // Integers rather than bool: vector<bool> packs its elements into shared bytes, and the two
    // threads writing neighbouring results would race.
    std::vector<int> ok(2, 0);
    std::vector<std::thread> ts;
    ts.reserve(2);
    for (int k = 0; k < 2; ++k)
        ts.emplace_back([&, k] {
            largada.arrive_and_wait();
            ok[static_cast<std::size_t>(k)] = jobs[static_cast<std::size_t>(k)]->OcupaPrateleira() ? 1 : 0;
        });
    for (auto& t : ts)
        t.join();
    EXPECT_EQ(ok, (std::vector<int>{1, 1}));
    EXPECT_NE(jobs[0]->idItemPrateleira, jobs[1]->idItemPrateleira);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KOVRA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA IN (601, 602)"), 2);
    // The grid was empty, so the two boxes must hold exactly slots 1 and 2. This also rules out a
    // station that jumped ahead to a later slot.
    EXPECT_EQ(
        contagem(
            "SELECT COUNT(*) FROM KOVRA_PCP.ITEM_PRATELEIRA WHERE ID_ITEM_PRATELEIRA IN (1, 2) AND ID_LOTE_ENTRADA IS NOT NULL"),
        2);
    for (auto& j : jobs) {
        j->sessao->close();
        j->sessao->unregister();
    }
}

TEST_P(ShelfTest, AShelfFailureAfterRegistrationDeletesTheBoxAndSendsNothing)
{
    grade(*this);
    // Step by step on the test's session, to read the reason the undo gave the database.
    auto j = job(registro());
    // Set by hand because the validation step is not called on this path.
    j->validouEtq = true;
    j->etiqueta.numeroCaixa = "CXR";
    j->etiqueta.tipoPrateleira = "P";
    j->InsereLoteEntrada();
    const db::Value id = j->etiqueta.idLoteEntradaGerado;
    caixa(700, "CXR"); // a second box of the number does no harm: the registered one is placed
    ASSERT_TRUE(j->OcupaPrateleira());
    EXPECT_EQ(slotDe(static_cast<int>(id.number().value())).number(), 1.0);

    // Through the runner: the shelf step fails, the box goes with reason 01-, no label bytes.
    trigger("CREATE TRIGGER KOVRA_PCP.TG_FALHA_PRATELEIRA BEFORE UPDATE ON KOVRA_PCP.ITEM_PRATELEIRA FOR EACH ROW "
            "BEGIN SELECT RAISE(ABORT, 'prateleira bloqueada'); END");
    TEtiqueta e = registro();
    e.qtdEtiquetas = 2;
    roda(e);
    auto m = msgs();
    ASSERT_EQ(m.size(), 2u); // each label fails with its message, the loop goes on
    EXPECT_EQ(m[0].texto.rfind("Problemas ao ocupar a prateleira da caixa ", 0), 0u) << m[0].texto;
    EXPECT_NE(m[0].texto.find("prateleira bloqueada"), std::string::npos);
    EXPECT_TRUE(output->envios().empty());
    // Box CXR was placed before the trigger existed. Box 700 carries no terminal name, and both
    // labels from the runner lost their boxes.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'KOVRA-DEMO'"),
              1); // the first one only

    // The job is reused, so the id and slot left by box CXR are cleared first; otherwise the next
    // steps would start from the previous label's results.
    j->etiqueta.idLoteEntradaGerado = db::Value();
    j->idItemPrateleira = db::Value(); // a new label
    j->etiqueta.numeroCaixa = "CXR2";
    j->InsereLoteEntrada();
    EXPECT_FALSE(j->OcupaPrateleira());
    EXPECT_EQ(motivo().rfind("01-", 0), 0u) << motivo();
    EXPECT_NE(motivo().find("prateleira bloqueada"), std::string::npos);
    // The undo deletes the box itself, not just its claim to a slot.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = 'CXR2'"), 0);
}

TEST_P(ShelfTest, WithoutRegistrationAShelfFailureStillPrints)
{
    grade(*this); // no box CX1: the shelf step fails
    roda(pedido());
    ASSERT_EQ(output->envios().size(), 1u);
    // Layout 93 prints only the number, so these bytes show that the label went out whole despite
    // the failed shelf step.
    EXPECT_EQ(output->envios()[0].bytes, "CX1");
    EXPECT_TRUE(msgs().empty());
}

TEST_P(ShelfTest, AFailedPrintFreesOnlyTheSlotThisLabelTook)
{
    grade(*this);
    caixa(800, "CX1");
    // Box 800 is put in slot 1 beforehand, as if an earlier label had placed it.
    session->execute("UPDATE KOVRA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = 800 WHERE ID_ITEM_PRATELEIRA = 1");
    // Registered request: its box takes slot 2, the print fails, slot 2 is freed, slot 1 stays.
    // A fixed-width layout: a port that fails undoes the label.
    session->execute("INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL) "
                     "VALUES (94, 'FIXA', 1, 0, 'SELECT :NUMERO_CAIXA CAIXA FROM DUAL')");
    session->execute(
        "INSERT INTO KOVRA_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP_REGISTRO, ID_LAYOUT_EXP, ORDEM, FIXO) VALUES (94, 94, 1, 1)");
    session->execute(
        "INSERT INTO KOVRA_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, TIPO, TAMANHO, CONTEUDO, "
        "ELIMINA_ESPACO_VAZIO) VALUES (940, 94, 1, 'C', 3, 'ABC', 0)");
    // Stays set for the rest of the test, so the reprint further down fails at the port too.
    output->falhaPorta = true;
    TEtiqueta e = registro();
    e.idLayoutImpressao = 94;
    roda(e);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KOVRA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA IS NOT NULL"), 1);
    EXPECT_EQ(slotDe(800).number(), 1.0);
    // Box 800 has no terminal name, so zero here means that the newly registered box was deleted
    // along with its claim on slot 2.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'KOVRA-DEMO'"), 0);

    // A reprint of box 800 (no registration) takes slot 2 and frees it again when it fails;
    // slot 1, where the box already was, stays.
    TEtiqueta reimpressao = pedido();
    reimpressao.idLayoutImpressao = 94;
    roda(reimpressao);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KOVRA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA IS NOT NULL"), 1);
    EXPECT_EQ(slotDe(800).number(), 1.0);
}

TEST_P(ShelfTest, SlaughterLotsGoToTheFirstLabelAndTheSameLotSums)
{
    TEtiqueta e = registro();
    // Shelves are switched off, so only the lot step can affect the outcome.
    e.atualizaPrateleira = false;
    e.qtdEtiquetas = 2;
    e.atualizaLoteAbate = 1;
    // Lot 501 appears twice, with 6 and 2 pieces, and must end as one row of 8; lot 502 keeps its
    // 4. Two rows in total also show that the second label did not store the lots again.
    e.listaLoteAbate = {{db::Value(501), db::Value(6)}, {db::Value(502), db::Value(4)}, {db::Value(501), db::Value(2)}};
    roda(e);
    EXPECT_TRUE(msgs().empty());
    auto rs = session->execute(
        "SELECT le.NUMERO_CAIXA, a.ID_LOTE_ABATE, a.QUANTIDADE_PECA FROM KOVRA_PCP.LOTE_ENTRADA_LOTE_ABATE a, "
        "KOVRA_PCP.LOTE_ENTRADA le WHERE le.ID_LOTE_ENTRADA = a.ID_LOTE_ENTRADA ORDER BY a.ID_LOTE_ABATE");
    ASSERT_EQ(rs.rows.size(), 2u);
    // Box numbers come from a sequence, so the smallest one belongs to the first label.
    auto primeira =
        session->execute("SELECT MIN(NUMERO_CAIXA) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'KOVRA-DEMO'");
    EXPECT_EQ(rs.rows[0][0], primeira.rows[0][0]);
    EXPECT_EQ(rs.rows[0][2].number(), 8.0);
    EXPECT_EQ(rs.rows[1][2].number(), 4.0);
    EXPECT_EQ(output->envios().size(), 2u);
}

TEST_P(ShelfTest, ALotFailureLeavesNoRowsAndUndoesTheBox)
{
    trigger("CREATE TRIGGER KOVRA_PCP.TG_FALHA_LOTE BEFORE INSERT ON KOVRA_PCP.LOTE_ENTRADA_LOTE_ABATE FOR EACH ROW "
            "WHEN NEW.ID_LOTE_ABATE = 999 BEGIN SELECT RAISE(ABORT, 'lote de abate bloqueado'); END");
    TEtiqueta e = registro();
    e.atualizaPrateleira = false;
    e.qtdEtiquetas = 2;
    e.atualizaLoteAbate = 1;
    // Lot 501 is accepted before 999 is refused by the trigger, so an empty table afterwards
    // proves that the row already stored was undone as well.
    e.listaLoteAbate = {{db::Value(501), db::Value(6)}, {db::Value(999), db::Value(1)}};
    roda(e);
    auto m = msgs();
    ASSERT_EQ(m.size(), 1u); // the request ends
    EXPECT_EQ(m[0].texto.rfind("Problemas ao gerar Etiqueta Testeira! \r", 0), 0u);
    EXPECT_NE(m[0].texto.find("lote de abate bloqueado"), std::string::npos);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA_LOTE_ABATE"), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'KOVRA-DEMO'"), 0);
    EXPECT_TRUE(output->envios().empty());

    // The undo's reason, step by step on the test's session.
    auto j = job(e);
    j->etiqueta.listaLoteAbate = {{db::Value(999), db::Value(1)}};
    j->validouEtq = true;
    j->etiqueta.numeroCaixa = "CXL";
    j->InsereLoteEntrada();
    // The lot step ends the whole request by throwing, unlike the shelf step, which returns false
    // and lets the next label run. That is why two labels produced a single message above.
    EXPECT_THROW(j->GravaLotesAbate(), TGeraEtiquetaTesteira::FimRequisicao);
    EXPECT_EQ(motivo().rfind("06-Problemas ao gerar Etiqueta Testeira! \r", 0), 0u) << motivo();
}

TEST_P(ShelfTest, TheFailureMessageWaitsUntilTheLabelsTransactionHasEnded)
{
    // The label's transaction holds the write lock: a message shown inside it would keep every
    // other station waiting for the operator. Another station writes while the message shows.
    trigger("CREATE TRIGGER KOVRA_PCP.TG_FALHA_LOTE BEFORE INSERT ON KOVRA_PCP.LOTE_ENTRADA_LOTE_ABATE FOR EACH ROW "
            "BEGIN SELECT RAISE(ABORT, 'lote de abate bloqueado'); END");
    auto estacao = session->openSecond("OUTRA_ESTACAO");
    // With a zero timeout SQLite reports a held lock at once. A waiting write could otherwise
    // succeed late and hide that the lock was still held when the message appeared.
    if (!server()) // the server locks rows, never the database: another station's write never waits here
        dynamic_cast<sqlite::SqliteConnection&>(*estacao->connection()).executeNative("PRAGMA busy_timeout = 0");
    std::vector<std::string> escritas;
    // A runner of its own is needed because the message callback is replaced by one that tries to
    // write from the other station.
    LabelRunner::Services s;
    s.output = output;
    s.mensagem = [&](const std::string&, int, bool) {
        try {
            auto t = estacao->startTransaction();
            t.commit();
            escritas.push_back("livre");
        } catch (const std::exception& ex) {
            // The error is recorded instead of leaving the callback, so a blocked write shows up
            // in the comparison below with its own text.
            escritas.push_back(ex.what());
        }
    };
    s.pausa = [](std::chrono::milliseconds) {};
    LabelRunner proprio(std::move(s));
    TEtiqueta e = registro();
    e.atualizaLoteAbate = 1;
    e.listaLoteAbate = {{db::Value(501), db::Value(6)}};
    TGeraEtiquetaTesteira::CriarEtq(proprio, std::move(e), false);
    // The list is filled while the runner works, so it may be read only once the runner is idle.
    ASSERT_TRUE(proprio.aguardaOcioso(std::chrono::seconds(20)));
    EXPECT_EQ(escritas, std::vector<std::string>{"livre"});
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'KOVRA-DEMO'"), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KOVRA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA IS NOT NULL"), 0);
    // The runner is stopped before the station closes, because its message callback still refers
    // to that session.
    ASSERT_TRUE(proprio.encerra());
    estacao->close();
    estacao->unregister();
}

TEST_P(ShelfTest, LotsWithoutRegistrationAreRefusedBeforeAnySequenceValue)
{
    // Takes one value as a baseline. If the baseline is 50, an untouched sequence gives 51 at the
    // end, while a request that had drawn a number would make it 52.
    const db::Value antes = scalar("SELECT KOVRA_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL");
    TEtiqueta e = pedido();
    e.atualizaPrateleira = false;
    e.numeroCaixa.clear();
    e.idLinhaProducao = 1;
    e.atualizaLoteAbate = 1;
    e.listaLoteAbate = {{db::Value(501), db::Value(6)}};
    // The refusal must reach the caller directly from CriarEtq, and its text must name both fields
    // that contradict each other.
    try {
        TGeraEtiquetaTesteira::CriarEtq(*runner, e, false);
        FAIL() << "refused expected";
    } catch (const OperatorError& ex) {
        const std::string t = ex.what();
        EXPECT_NE(t.find("atualizaLoteAbate"), std::string::npos);
        EXPECT_NE(t.find("geraLoteEntrada"), std::string::npos);
    }
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(5)));
    EXPECT_TRUE(output->envios().empty());
    EXPECT_EQ(scalar("SELECT KOVRA_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL").number(), antes.number().value() + 1);
    // The first value ever drawn from this sequence is 1, so reading 1 shows that no lot row had
    // asked for an id.
    EXPECT_EQ(scalar("SELECT KOVRA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE.NEXTVAL FROM DUAL").number(), 1.0);
}

} // namespace
} // namespace kovra::devices::test
