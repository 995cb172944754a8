// Sequences, package routines and blocks, transactions, session-only tables, read-only mode and
// scripts of the Oracle dialect.
#include "test_support.h"

#include "platform/sqlite/sequences.h"

#include <sqlite3.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using namespace kovra;
using namespace kovra::sqlite;
using namespace kovra::sqlite::test;
using ::testing::HasSubstr;

namespace {

// Gives the message of what the work threw, or a marker text when it threw nothing, so that a
// comparison with an expected ORA code then fails showing "<no error>". Exceptions not derived
// from std::exception pass through.
std::string errorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

// The table name goes into the SQL as it is, so callers pass plain names. std::get throws if the
// count did not come back as an integer.
std::int64_t count(SqliteConnection& c, const std::string& table)
{
    return std::get<std::int64_t>(scalar(c, "SELECT COUNT(*) FROM " + table).storage());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sequences

TEST(Sequences, ValueTakenInARolledBackTransactionIsNotReused)
{
    TempDir dir;
    // The same steps run on a memory database and on a file, whose sequence values are stored
    // differently.
    for (const std::string& path : {std::string(":memory:"), dir.path + "/plant.db"}) {
        auto c = openOracle(path);
        c->execute("CREATE SEQUENCE KOVRA_VEN.SQ_RECEPCAO_PRODUTO START WITH 1 INCREMENT BY 1");
        c->execute("CREATE TABLE KOVRA_VEN.R (ID NUMBER)");
        c->begin();
        // Takes the value 1. The rollback below removes the row but not the step of the sequence,
        // so the next value is 2.
        c->execute("INSERT INTO KOVRA_VEN.R VALUES (kovra_ven.SQ_RECEPCAO_PRODUTO.NEXTVAL)");
        EXPECT_EQ(show(scalar(*c, "SELECT MAX(ID) FROM KOVRA_VEN.R")), "1") << path;
        c->rollback();
        EXPECT_EQ(count(*c, "KOVRA_VEN.R"), 0) << path;
        EXPECT_EQ(show(scalar(*c, "SELECT KOVRA_VEN.SQ_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL")), "2") << path;
        // A savepoint rolled back does not give the value back either.
        c->begin();
        c->savepoint("S1");
        // Takes 3 within the savepoint. Neither the rollback to it nor the commit returns the
        // value, so the check after it sees 4.
        scalar(*c, "SELECT KOVRA_VEN.SQ_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL");
        c->rollbackToSavepoint("S1");
        c->commit();
        EXPECT_EQ(show(scalar(*c, "SELECT KOVRA_VEN.SQ_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL")), "4") << path;
    }
}

TEST(Sequences, SharedByConnectionsAndProcessesOfOneFileAndKeptAcrossOpens)
{
    TempDir dir;
    const std::string path = dir.path + "/plant.db";
    {
        auto a = openOracle(path);
        a->execute("CREATE SEQUENCE KOVRA_PCP.SQ_PALLET");
        a->execute("CREATE TABLE KOVRA_PCP.P (ID NUMBER)");
        // openSibling hands out the general connection type; the helpers here need the SQLite one.
        auto b = std::dynamic_pointer_cast<SqliteConnection>(a->openSibling());
        // a holds the database's write lock; b still gets the next value at once.
        a->begin();
        // The transaction's first write is what takes the lock, so it has to come before b asks
        // for its value.
        a->execute("INSERT INTO KOVRA_PCP.P VALUES (1)");
        EXPECT_EQ(show(scalar(*a, "SELECT KOVRA_PCP.SQ_PALLET.NEXTVAL FROM DUAL")), "1");
        // It is 2 and not the start of another reserved block: connections to one file within this
        // process draw from one store, unlike the two separate stores in the reservation test
        // below.
        EXPECT_EQ(show(scalar(*b, "SELECT KOVRA_PCP.SQ_PALLET.NEXTVAL FROM DUAL")), "2");
        EXPECT_EQ(show(scalar(*a, "SELECT SQ_PALLET.CURRVAL FROM DUAL")), "1"); // CURRVAL is per session
        a->rollback();
    }
    auto again = openOracle(path);
    // Both connections are closed by now, so the values they had reserved and not used were given
    // back, and counting goes on right after 2. The rollback of a did not return its 1.
    EXPECT_EQ(show(scalar(*again, "SELECT KOVRA_PCP.SQ_PALLET.NEXTVAL FROM DUAL")), "3");
    // The definition was kept in the file as well, so creating the sequence again is refused as a
    // name already in use.
    EXPECT_THAT(errorOf([&] { again->execute("CREATE SEQUENCE KOVRA_PCP.SQ_PALLET"); }), HasSubstr("ORA-00955"));
}

// One in-memory database shared by the connections of the process has one set of sequence values.
TEST(Sequences, SharedInMemoryDatabaseHasOneStoreForAllItsConnections)
{
    // With this name SQLite gives all connections of the process that open it one common memory
    // database, which lives as long as one of them is open.
    auto a = openOracle("file::memory:?cache=shared");
    a->execute("CREATE SEQUENCE KOVRA.SQ_MEMORIA");
    auto b = std::dynamic_pointer_cast<SqliteConnection>(a->openSibling());
    // Opened by name and not as a sibling, to show that the store is found through the database
    // and not through the connection it came from.
    auto c = openOracle("file::memory:?cache=shared");
    EXPECT_EQ(show(scalar(*a, "SELECT KOVRA.SQ_MEMORIA.NEXTVAL FROM DUAL")), "1");
    EXPECT_EQ(show(scalar(*b, "SELECT KOVRA.SQ_MEMORIA.NEXTVAL FROM DUAL")), "2");
    EXPECT_EQ(show(scalar(*c, "SELECT KOVRA.SQ_MEMORIA.NEXTVAL FROM DUAL")), "3");
    // A private in-memory database keeps its own values.
    auto other = openOracle(":memory:");
    // The same sequence name can be created here without a clash and starts at 1, which shows that
    // neither the definitions nor the values leak between databases.
    other->execute("CREATE SEQUENCE KOVRA.SQ_MEMORIA");
    EXPECT_EQ(show(scalar(*other, "SELECT KOVRA.SQ_MEMORIA.NEXTVAL FROM DUAL")), "1");
}

TEST(Sequences, StoreLeftByAnEarlierDatabaseOfTheSameNameIsNotReused)
{
    TempDir dir;
    const std::string path = dir.path + "/plant.db";
    {
        auto old = openOracle(path);
        old->execute("CREATE SEQUENCE KOVRA.SQ_A START WITH 50");
        old->execute("CREATE SEQUENCE KOVRA.SQ_B");
        // Moves the old store past 50, so that a store taken over by mistake would answer 51
        // below.
        scalar(*old, "SELECT KOVRA.SQ_A.NEXTVAL FROM DUAL");
    }
    // Removes the database and its companion files but leaves the sequence store beside them, as
    // when someone deletes a database by hand.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    auto fresh = openOracle(path);
    fresh->execute("CREATE SEQUENCE KOVRA.SQ_A START WITH 50");
    EXPECT_EQ(show(scalar(*fresh, "SELECT KOVRA.SQ_A.NEXTVAL FROM DUAL")), "50");
    // SQ_B was never created in the new database, so it must be unknown although the store left
    // behind still listed it.
    EXPECT_THAT(errorOf([&] { fresh->execute("SELECT KOVRA.SQ_B.NEXTVAL FROM DUAL"); }), HasSubstr("ORA-02289"));
}

// Dropping a sequence within a transaction that rolls back leaves the sequence as it was, its
// values included.
TEST(Sequences, DropRolledBackKeepsTheSequenceAndItsValues)
{
    auto c = openOracle(":memory:");
    c->execute("CREATE SEQUENCE KOVRA.SQ_CAIXA START WITH 10");
    EXPECT_EQ(show(scalar(*c, "SELECT KOVRA.SQ_CAIXA.NEXTVAL FROM DUAL")), "10");
    c->begin();
    // The drop must not throw the stored values away at once: if it did, the rollback would bring
    // back a sequence that starts again at 10 instead of giving 11.
    c->execute("DROP SEQUENCE KOVRA.SQ_CAIXA");
    c->rollback();
    EXPECT_EQ(show(scalar(*c, "SELECT KOVRA.SQ_CAIXA.NEXTVAL FROM DUAL")), "11");
    // Dropped for good and made again, it starts afresh.
    c->execute("DROP SEQUENCE KOVRA.SQ_CAIXA");
    EXPECT_THAT(errorOf([&] { c->execute("SELECT KOVRA.SQ_CAIXA.NEXTVAL FROM DUAL"); }), HasSubstr("ORA-02289"));
    c->execute("CREATE SEQUENCE KOVRA.SQ_CAIXA START WITH 100");
    EXPECT_EQ(show(scalar(*c, "SELECT KOVRA.SQ_CAIXA.NEXTVAL FROM DUAL")), "100");
}

// A file store reserves a block of values at a time (Oracle's CACHE): two stores on one file (two
// processes) take unique values from their own blocks; a store closing gives its unused values back
// unless another reserved after it; NOCACHE and the limit keep every value durable and in range.
TEST(Sequences, FileStoresReserveBlocksAndGiveBackTheUnusedOnClose)
{
    TempDir dir;
    const std::string store = dir.path + "/plant.db-seq";
    SequenceDefinition padrao;
    SequenceDefinition semCache;
    // A cache of one means that each value is reserved alone, so two stores take turns without
    // gaps: 1 and 2 here, and 3 from the store opened later.
    semCache.cache = 1;
    SequenceDefinition limitada;
    // The limit cuts the block short: the first store to ask reserves 1 to 3 and not 1 to 20.
    limitada.maxValue = 3;
    {
        SequenceStore a(store);
        a.define("KOVRA.SQ_BLOCO", padrao);
        a.define("KOVRA.SQ_UM_A_UM", semCache);
        a.define("KOVRA.SQ_TRES", limitada);
        // Held by pointer so that it can be closed before a, since the order of closing decides
        // which unused values return.
        auto b = std::make_unique<SequenceStore>(store);
        // The first request reserves 1 to 20 for a and hands out 1; the following ones are served
        // from that block.
        EXPECT_EQ(a.next("KOVRA.SQ_BLOCO"), 1);
        EXPECT_EQ(b->next("KOVRA.SQ_BLOCO"), 21); // a holds 1..20
        EXPECT_EQ(a.next("KOVRA.SQ_BLOCO"), 2);
        EXPECT_EQ(a.next("KOVRA.SQ_UM_A_UM"), 1);
        EXPECT_EQ(b->next("KOVRA.SQ_UM_A_UM"), 2);
        EXPECT_EQ(a.next("KOVRA.SQ_TRES"), 1);
        EXPECT_THAT(errorOf([&] { b->next("KOVRA.SQ_TRES"); }), HasSubstr("ORA-08004")); // a holds 2 and 3
        EXPECT_EQ(a.next("KOVRA.SQ_TRES"), 2);
        b.reset(); // the last to reserve: 22..40 go back
    }              // a's 3..20 are a gap: b reserved after it
    SequenceStore c(store);
    // b had used 21 and returned the rest, so counting resumes at 22. The values 3 to 20 that a
    // did not use stay skipped, because going back behind 21 would hand that value out twice.
    EXPECT_EQ(c.next("KOVRA.SQ_BLOCO"), 22);
    EXPECT_EQ(c.next("KOVRA.SQ_UM_A_UM"), 3);
    // Redefined, a sequence forgets the values it had reserved.
    c.define("KOVRA.SQ_BLOCO", padrao);
    EXPECT_EQ(c.next("KOVRA.SQ_BLOCO"), 1);
}

// A store written before reservations existed opens and gains the column; ORA-04010 on CACHE 1.
TEST(Sequences, OldStoreOpensAndCacheOfOneIsRefused)
{
    TempDir dir;
    const std::string store = dir.path + "/plant.db-seq";
    {
        // The old file is built with the plain SQLite interface, since the store class itself
        // would create the table in its present form.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE SEQUENCES (NAME TEXT PRIMARY KEY, NEXT_VALUE INTEGER NOT NULL, "
                               "INCREMENT_BY INTEGER NOT NULL, MIN_VALUE INTEGER, MAX_VALUE INTEGER, "
                               "CYCLE INTEGER NOT NULL DEFAULT 0);"
                               "INSERT INTO SEQUENCES VALUES ('KOVRA.SQ_VELHA', 7, 1, NULL, NULL, 0);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    {
        SequenceStore s(store);
        // The stored next value is handed out as it stands: 7 and then 8. After closing and
        // opening again 9 follows, so the conversion neither lost the position nor left a gap.
        EXPECT_EQ(s.next("KOVRA.SQ_VELHA"), 7);
        EXPECT_EQ(s.next("KOVRA.SQ_VELHA"), 8);
    }
    SequenceStore s(store);
    EXPECT_EQ(s.next("KOVRA.SQ_VELHA"), 9);
    auto c = openOracle(":memory:");
    EXPECT_THAT(errorOf([&] { c->execute("CREATE SEQUENCE KOVRA.SQ_X CACHE 1"); }), HasSubstr("ORA-04010"));
    // Both options in one statement are accepted, and the sequence starts at 1 as usual.
    c->execute("CREATE SEQUENCE KOVRA.SQ_X CACHE 5 NOCACHE");
    EXPECT_EQ(show(scalar(*c, "SELECT KOVRA.SQ_X.NEXTVAL FROM DUAL")), "1");
}

TEST(Sequences, DefinitionsAndErrors)
{
    auto c = openOracle(":memory:");
    // Counting down from 10 by 5 gives 10, 5 and 0. The step after that would be -5, below the
    // minimum, and without cycling it is an error.
    c->execute("CREATE SEQUENCE KOVRA.SQ_DESCE START WITH 10 INCREMENT BY -5 MINVALUE 0 NOCACHE NOCYCLE");
    // Two rows of one statement take two values, so NEXTVAL is worked out for each row here and
    // not once for the statement.
    EXPECT_EQ(
        rows(c->execute("SELECT KOVRA.SQ_DESCE.NEXTVAL FROM DUAL UNION ALL SELECT KOVRA.SQ_DESCE.NEXTVAL FROM DUAL")),
        "10\n5");
    // Takes 0, the last value within the range, so that the next request is the one that fails.
    scalar(*c, "SELECT KOVRA.SQ_DESCE.NEXTVAL FROM DUAL");
    EXPECT_THAT(errorOf([&] { c->execute("SELECT KOVRA.SQ_DESCE.NEXTVAL FROM DUAL"); }), HasSubstr("ORA-08004"));
    // The sequence does not exist yet, so the error must name it. Once created, asking for the
    // current value fails for another reason: this session has not taken a value from it.
    EXPECT_THAT(errorOf([&] { c->execute("SELECT KOVRA.SQ_NOVA.CURRVAL FROM DUAL"); }), HasSubstr("KOVRA.SQ_NOVA"));
    c->execute("CREATE SEQUENCE KOVRA.SQ_NOVA");
    EXPECT_THAT(errorOf([&] { c->execute("SELECT KOVRA.SQ_NOVA.CURRVAL FROM DUAL"); }), HasSubstr("ORA-08002"));
    c->execute("DROP SEQUENCE KOVRA.SQ_NOVA");
    EXPECT_THAT(errorOf([&] { c->execute("SELECT KOVRA.SQ_NOVA.NEXTVAL FROM DUAL"); }), HasSubstr("ORA-02289"));
}

// ---------------------------------------------------------------------------------------------
// Package routines and blocks

namespace {

// The routines the block tests call, written as C++ handlers and registered under the names of
// Oracle package routines. Each call builds a new registry, so a test can add its own handlers
// without touching another's.
std::shared_ptr<RoutineRegistry> plantRoutines()
{
    auto r = std::make_shared<RoutineRegistry>();
    // The setter names the variable without its schema and the getter below with it; both must
    // reach the same variable, which the first block test relies on.
    r->addProcedure("KOVRA.PKG_KOVRA.SET_EMPRESA",
                    [](RoutineContext& ctx) { ctx.setPackageVariable("PKG_KOVRA.V_EMPRESA", ctx.arg(0)); });
    r->addFunction("KOVRA.PKG_KOVRA.GET_EMPRESA",
                   [](RoutineContext& ctx) { return ctx.packageVariable("KOVRA.PKG_KOVRA.V_EMPRESA"); });
    // Arguments count from 0. The new row goes in before the count is taken, so the total handed
    // out includes the box just added.
    r->addProcedure("KOVRA_PCP.PKG_PALLET.ADICIONA_CAIXA_PALLET", [](RoutineContext& ctx) {
        // caixa IN, pallet IN, total OUT
        ctx.execute("INSERT INTO KOVRA_PCP.CAIXA_PALLET (CAIXA, PALLET) VALUES (:C, :P)",
                    {{"C", ctx.arg(0)}, {"P", ctx.arg(1)}});
        ctx.setOut(2, scalar(ctx.connection(), "SELECT COUNT(*) FROM KOVRA_PCP.CAIXA_PALLET WHERE PALLET = :P",
                             {{"P", ctx.arg(1)}}));
    });
    // The number 20001 and the text reach the caller as "ORA-20001: Pallet fechado!". Other tests
    // use this procedure to make a block fail after it has already written something.
    r->addProcedure("KOVRA.PKG_TESTE.FALHA",
                    [](RoutineContext& ctx) { ctx.raiseApplicationError(20001, "Pallet fechado!"); });
    // Commits from inside a routine. Whether that takes effect depends on the caller's
    // transaction, which the tests on COMMIT inside a block check.
    r->addProcedure("KOVRA.PKG_TESTE.GRAVA_E_CONFIRMA", [](RoutineContext& ctx) {
        ctx.execute("INSERT INTO KOVRA_PCP.CAIXA_PALLET (CAIXA, PALLET) VALUES (:C, 0)", {{"C", ctx.arg(0)}});
        ctx.commit();
    });
    // Registered by its whole text, because its IF is not something the dialect runs by itself.
    // The test calls it in lower case, so letter case must not matter for finding it.
    r->addBlock("BEGIN\n  IF :A > 0 THEN :B := 1; ELSE :B := 0; END IF;\nEND;", [](RoutineContext& ctx) {
        auto a = ctx.param("A");
        // A value that is not an integer, null included, counts as not greater than zero and gives
        // 0.
        ctx.setParam("B", db::Value(a.isInteger() && std::get<std::int64_t>(a.storage()) > 0 ? 1 : 0));
    });
    return r;
}

// Opens a database with the routines above and the table they write to. The table is created on
// every call, so each test needs a fresh path.
std::shared_ptr<SqliteConnection> openPlant(const std::string& path)
{
    auto c = openOracle(path, plantRoutines());
    c->execute("CREATE TABLE KOVRA_PCP.CAIXA_PALLET (CAIXA NUMBER, PALLET NUMBER)");
    return c;
}

} // namespace

TEST(Blocks, ProcedureCallsPackageVariablesAndOutBinds)
{
    auto c = openPlant(":memory:");
    c->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;", {{"empresa", 3}});
    // Called without parentheses and in mixed case, as Oracle allows for a function without
    // arguments.
    EXPECT_EQ(show(scalar(*c, "select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual")), "3");
    // The package variable is assigned straight from the block, without the setter, and the value
    // is an expression worked out first: 2 * 4 = 8.
    c->execute("begin\n  kovra.pkg_kovra.v_empresa := 2 * 4;\nend;");
    EXPECT_EQ(show(scalar(*c, "SELECT PKG_KOVRA.GET_EMPRESA FROM DUAL")), "8");

    // Both calls write the same output bind. The first leaves 1, the second adds box 101 to pallet
    // 10 and leaves 2, which is what the caller gets.
    auto rs = c->execute("BEGIN KOVRA_PCP.PKG_PALLET.ADICIONA_CAIXA_PALLET(:caixa, 10, :total); "
                         "KOVRA_PCP.PKG_PALLET.ADICIONA_CAIXA_PALLET(101, 10, :total); END;",
                         {{"caixa", 100}, {"total", db::Value()}});
    // Just the bind that an OUT parameter wrote comes back as a column; the box number, which was
    // only read, does not.
    ASSERT_EQ(rs.columns.size(), 1u);
    EXPECT_EQ(rs.columns[0].name, "TOTAL");
    EXPECT_EQ(rows(rs), "2");
    // The third parameter is an output and a literal cannot receive a value, so the call is
    // refused with the procedure's name.
    EXPECT_THAT(errorOf([&] { c->execute("BEGIN KOVRA_PCP.PKG_PALLET.ADICIONA_CAIXA_PALLET(1, 10, 3); END;"); }),
                HasSubstr("KOVRA_PCP.PKG_PALLET.ADICIONA_CAIXA_PALLET"));
    // Package variables belong to the connection (Oracle's session).
    EXPECT_EQ(show(OracleDialect::packageVariable(*c, "PKG_KOVRA.V_EMPRESA")), "8");
    // A second database has a variable of its own that nobody has set, and reading it gives null
    // rather than an error.
    auto other = openPlant(":memory:");
    EXPECT_EQ(show(scalar(*other, "SELECT PKG_KOVRA.GET_EMPRESA FROM DUAL")), "<null>");
}

TEST(Blocks, RegisteredBlockHandlerWithControlFlow)
{
    auto c = openPlant(":memory:");
    // The output bind is passed as null and filled by the handler: 5 is greater than 0, so it
    // becomes 1.
    auto rs =
        c->execute("begin\n  if :a > 0 then :b := 1; else :b := 0; end if;\nend;", {{"a", 5}, {"b", db::Value()}});
    EXPECT_EQ(rows(rs), "1");
}

TEST(Blocks, UnknownProceduresBlocksAndStatementsAreNamedErrors)
{
    auto c = openPlant(":memory:");
    EXPECT_THAT(errorOf([&] { c->execute("BEGIN KOVRA.PKG_NADA.FAZ(1); END;"); }), HasSubstr("'KOVRA.PKG_NADA.FAZ'"));
    // A call without parentheses must be recognised as a call too, so that the error can name the
    // procedure.
    EXPECT_THAT(errorOf([&] { c->execute("BEGIN KOVRA.SET_NLS_PARAMETERS; END;"); }),
                HasSubstr("'KOVRA.SET_NLS_PARAMETERS'"));
    // Control flow runs through a registered block alone. For any other the message carries the
    // block's text rebuilt from its tokens, hence the blanks before the semicolons.
    EXPECT_THAT(errorOf([&] { c->execute("BEGIN IF 1 = 1 THEN NULL; END IF; END;"); }),
                HasSubstr("BEGIN IF 1 = 1 THEN NULL ; END IF ; END ;"));
    EXPECT_THAT(errorOf([&] { c->execute("DECLARE X NUMBER; BEGIN X := 1; END;"); }), HasSubstr("DECLARE X NUMBER"));
    // Arguments given by name are refused and the message shows the arrow; taking them by position
    // could silently assign the wrong parameter.
    EXPECT_THAT(errorOf([&] { c->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(p_empresa => 1); END;"); }),
                HasSubstr("=>"));
    EXPECT_THAT(errorOf([&] { c->execute("BEGIN KOVRA.PKG_TESTE.FALHA; END;"); }),
                HasSubstr("ORA-20001: Pallet fechado!"));
}

TEST(Blocks, BlockFailureUndoesOnlyTheBlock)
{
    auto c = openPlant(":memory:");
    c->begin();
    c->execute("INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (1, 1)");
    // Row 2 is already inserted when the procedure fails, so the block has to undo it by itself.
    // The caller's transaction stays open and row 1 remains for its commit.
    EXPECT_THROW(c->execute("BEGIN INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (2, 1); KOVRA.PKG_TESTE.FALHA; END;"),
                 DatabaseError);
    EXPECT_TRUE(c->inTransaction());
    EXPECT_EQ(count(*c, "KOVRA_PCP.CAIXA_PALLET"), 1);
    c->commit();
    EXPECT_EQ(count(*c, "KOVRA_PCP.CAIXA_PALLET"), 1);
}

// Blocks one after another, and a block inside a routine that a block runs, each fail alone: the
// work of the blocks before it and of the block around it stays.
TEST(Blocks, SuccessiveAndNestedBlocksEachUndoOnlyTheirOwnWork)
{
    auto registry = plantRoutines();
    // Writes C, runs a nested block that fails, swallows the error and then writes C + 1. Of the
    // nested block's work row 99 must vanish, while C stays although it was written before the
    // failure in the same routine.
    registry->addProcedure("KOVRA.PKG_TESTE.EXTERNO", [](RoutineContext& ctx) {
        ctx.execute("INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (:C, 2)", {{"C", ctx.arg(0)}});
        try {
            ctx.execute("BEGIN INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (99, 2); KOVRA.PKG_TESTE.FALHA; END;");
        } catch (const DatabaseError&) {
        }
        ctx.execute("BEGIN INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (:C + 1, 2); END;", {{"C", ctx.arg(0)}});
    });
    auto c = openOracle(":memory:", registry);
    c->execute("CREATE TABLE KOVRA_PCP.CAIXA_PALLET (CAIXA NUMBER, PALLET NUMBER)");
    c->begin();
    c->execute("INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (1, 1)");
    // Several rounds, so that a savepoint left behind or released wrongly by one block would show
    // in the next. The rounds leave 10, 11 and 12 from the plain blocks and the pairs 20 and 21,
    // 22 and 23, 24 and 25 from the routine.
    for (int round = 0; round < 3; ++round) {
        c->execute("BEGIN INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (:C, 1); END;", {{"C", 10 + round}});
        EXPECT_THROW(c->execute("BEGIN INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (98, 1); KOVRA.PKG_TESTE.FALHA; END;"),
                     DatabaseError);
        c->execute("BEGIN KOVRA.PKG_TESTE.EXTERNO(:C); END;", {{"C", 20 + 2 * round}});
    }
    // Here the outer block fails after the routine has finished well. Its rows 30 and 31 go too,
    // even though 31 was written by a nested block that had succeeded.
    EXPECT_THROW(c->execute("BEGIN KOVRA.PKG_TESTE.EXTERNO(30); KOVRA.PKG_TESTE.FALHA; END;"), DatabaseError);
    EXPECT_TRUE(c->inTransaction());
    EXPECT_EQ(rows(c->execute("SELECT CAIXA FROM KOVRA_PCP.CAIXA_PALLET ORDER BY CAIXA")),
              "1\n10\n11\n12\n20\n21\n22\n23\n24\n25");
    c->rollback();
    EXPECT_EQ(count(*c, "KOVRA_PCP.CAIXA_PALLET"), 0);
}

// A block that runs within the caller's transaction or savepoint cannot commit the caller's work:
// its COMMIT is a no-op there, and the caller's commit or rollback decides.
TEST(Blocks, CommitInsideABlockWithinTheCallersSavepointDoesNotCommitTheCallersWork)
{
    TempDir dir;
    // A file and not memory, because the observer must be a separate connection that sees
    // committed rows alone.
    auto c = openPlant(dir.path + "/plant.db");
    auto observer = std::dynamic_pointer_cast<SqliteConnection>(c->openSibling());

    c->begin();
    c->execute("INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (1, 1)");
    c->savepoint("JANELA");
    // Tries both ways to commit: the statement in the block itself and the commit of a routine it
    // calls.
    c->execute(
        "BEGIN INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (2, 1); COMMIT; KOVRA.PKG_TESTE.GRAVA_E_CONFIRMA(3); END;");
    EXPECT_TRUE(c->inTransaction());
    EXPECT_EQ(count(*observer, "KOVRA_PCP.CAIXA_PALLET"), 0); // nothing committed
    // This works only if the savepoint is still there, so a COMMIT that took effect would already
    // fail here. Rows 2 and 3 go and row 1 stays.
    c->rollbackToSavepoint("JANELA");
    EXPECT_EQ(count(*c, "KOVRA_PCP.CAIXA_PALLET"), 1);
    c->rollback();
    EXPECT_EQ(count(*observer, "KOVRA_PCP.CAIXA_PALLET"), 0);

    // A plain COMMIT statement inside a routine is confined the same way.
    c->begin();
    c->execute("INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (4, 1)");
    c->execute("BEGIN KOVRA.PKG_TESTE.GRAVA_E_CONFIRMA(5); END;");
    EXPECT_EQ(count(*observer, "KOVRA_PCP.CAIXA_PALLET"), 0);
    c->commit();
    // Rows 4 and 5 arrive together with the caller's own commit.
    EXPECT_EQ(count(*observer, "KOVRA_PCP.CAIXA_PALLET"), 2);
}

TEST(Blocks, CommitInsideABlockOutsideAnyTransactionCommits)
{
    TempDir dir;
    auto c = openPlant(dir.path + "/plant.db");
    auto observer = std::dynamic_pointer_cast<SqliteConnection>(c->openSibling());
    // The block commits its first insert; the failure afterwards undoes only what followed.
    EXPECT_THROW(c->execute("BEGIN\n INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (1, 1);\n COMMIT;\n"
                            " INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (2, 1);\n KOVRA.PKG_TESTE.FALHA;\nEND;"),
                 DatabaseError);
    // With no transaction of a caller around it, the block ran in one of its own, which must not
    // be left open after the failure.
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(rows(observer->execute("SELECT CAIXA FROM KOVRA_PCP.CAIXA_PALLET")), "1");
    // A block that ends well commits its work.
    c->execute("BEGIN INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (3, 1); END;");
    EXPECT_FALSE(c->inTransaction());
    // Row 1 from the first block and row 3 from this one; row 2 was undone.
    EXPECT_EQ(count(*observer, "KOVRA_PCP.CAIXA_PALLET"), 2);
}

TEST(Blocks, RollbackInsideABlockUndoesOnlyTheBlocksWork)
{
    auto c = openPlant(":memory:");
    c->begin();
    c->execute("INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (1, 1)");
    // The ROLLBACK goes back to the start of the block and not of the caller's transaction, and
    // the block then goes on: row 2 is gone, while 1 and 3 stay.
    c->execute(
        "BEGIN INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (2, 1); ROLLBACK; INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (3, 1); END;");
    EXPECT_TRUE(c->inTransaction());
    EXPECT_EQ(rows(c->execute("SELECT CAIXA FROM KOVRA_PCP.CAIXA_PALLET ORDER BY CAIXA")), "1\n3");
    c->rollback();
    // The same without a surrounding transaction: 4 is undone, and 5 is committed when the block
    // ends.
    c->execute(
        "BEGIN INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (4, 1); ROLLBACK; INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (5, 1); END;");
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(rows(c->execute("SELECT CAIXA FROM KOVRA_PCP.CAIXA_PALLET ORDER BY CAIXA")), "5");
}

TEST(Blocks, FunctionCalledFromSqlCannotEndTheCallersTransaction)
{
    TempDir dir;
    auto registry = plantRoutines();
    // A function that tries to commit. Called from a query it gets no error, but the commit has no
    // effect, and the observer sees nothing.
    registry->addFunction("KOVRA.PKG_TESTE.CONFIRMA", [](RoutineContext& ctx) {
        ctx.commit();
        return db::Value(1);
    });
    // A function that tries to roll back, which could not pass quietly: the query calling it may
    // depend on the very rows that would disappear.
    registry->addFunction("KOVRA.PKG_TESTE.DESFAZ", [](RoutineContext& ctx) {
        ctx.execute("ROLLBACK");
        return db::Value(1);
    });
    auto c = openOracle(dir.path + "/plant.db", registry);
    c->execute("CREATE TABLE KOVRA_PCP.CAIXA_PALLET (CAIXA NUMBER, PALLET NUMBER)");
    auto observer = std::dynamic_pointer_cast<SqliteConnection>(c->openSibling());
    c->begin();
    c->execute("INSERT INTO KOVRA_PCP.CAIXA_PALLET VALUES (1, 1)");
    EXPECT_EQ(show(scalar(*c, "SELECT KOVRA.PKG_TESTE.CONFIRMA FROM DUAL")), "1");
    EXPECT_TRUE(c->inTransaction());
    EXPECT_EQ(count(*observer, "KOVRA_PCP.CAIXA_PALLET"), 0);
    // The attempt is refused with an error, and the caller's row 1 is still there afterwards.
    EXPECT_THAT(errorOf([&] { c->execute("SELECT KOVRA.PKG_TESTE.DESFAZ FROM DUAL"); }), HasSubstr("ORA-14552"));
    EXPECT_EQ(count(*c, "KOVRA_PCP.CAIXA_PALLET"), 1);
    c->rollback();
}

namespace {

// The SAVEPOINT statements a handle runs, counted from the engine's own trace.
struct SavepointCount {
    int n = 0;
    // Has the signature that sqlite3_trace_v2 asks for. The second argument is the pointer given
    // when the trace was set up, here the counter itself, which therefore must outlive the trace.
    static int trace(unsigned, void* self, void* p, void*)
    {
        // For a statement event the third argument is the prepared statement. Its text can be
        // null, hence the check. Matching at the very start counts the SAVEPOINT statements and
        // leaves out RELEASE and ROLLBACK TO.
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
        if (sql && std::string_view(sql).rfind("SAVEPOINT", 0) == 0)
            ++static_cast<SavepointCount*>(self)->n;
        return 0;
    }
};

} // namespace

// A block that writes with one statement is as atomic as that statement: inside the caller's
// transaction it takes no savepoint, and when its statement fails part-way (the second row too
// large for its column) nothing of it stays while the caller's earlier work does. A block of two
// statements still takes its savepoint.
TEST(Blocks, OneStatementBlocksTakeNoSavepointAndFailAlone)
{
    auto registry = plantRoutines();
    const std::string registered = "BEGIN\n  FOR R IN (SELECT ID FROM KOVRA_PCP.MARCA) LOOP\n"
                                   "    UPDATE KOVRA_PCP.MARCA SET N = N + :D WHERE ID = R.ID;\n  END LOOP;\nEND;";
    // The block is written as a loop, but its handler does the work in one UPDATE. The final
    // argument true declares that, and without a savepoint the handler then has to keep to a
    // single writing statement.
    registry->addBlock(
        registered,
        [](RoutineContext& ctx) {
            ctx.execute("UPDATE KOVRA_PCP.MARCA SET N = N + :D", {{"D", ctx.param("D")}});
        },
        true);
    auto c = openOracle(":memory:", registry);
    // NUMBER(2) holds up to 99. The second row starts at 85, so adding 10 once gives 95 and fits,
    // while adding it again gives 105 and fails.
    c->execute("CREATE TABLE KOVRA_PCP.MARCA (ID NUMBER, N NUMBER(2))");
    c->execute("INSERT INTO KOVRA_PCP.MARCA VALUES (1, 1)");
    c->execute("INSERT INTO KOVRA_PCP.MARCA VALUES (2, 85)");
    SavepointCount savepoints;
    sqlite3_trace_v2(c->handle(), SQLITE_TRACE_STMT, &SavepointCount::trace, &savepoints);
    const std::string simple = "BEGIN UPDATE KOVRA_PCP.MARCA SET N = N + :D; END;";
    // Runs the registered block and a plain one through the same steps. Each pass ends in a
    // rollback, so the next starts again from 1 and 85.
    for (const std::string& block : {registered, simple}) {
        SCOPED_TRACE(block);
        savepoints.n = 0;
        c->begin();
        c->execute("INSERT INTO KOVRA_PCP.MARCA VALUES (3, 0)");
        c->execute(block, {{"D", 10}});
        EXPECT_EQ(rows(c->execute("SELECT N FROM KOVRA_PCP.MARCA ORDER BY ID")), "11\n95\n10");
        // The first row could go from 11 to 21 before the second fails. The check below still
        // finds 11, so the statement undid its own partial work.
        EXPECT_THAT(errorOf([&] { c->execute(block, {{"D", 10}}); }), HasSubstr("ORA-01438"));
        EXPECT_TRUE(c->inTransaction());
        EXPECT_EQ(rows(c->execute("SELECT N FROM KOVRA_PCP.MARCA ORDER BY ID")), "11\n95\n10");
        EXPECT_EQ(savepoints.n, 0);
        c->rollback();
    }
    c->begin();
    // The first UPDATE succeeds and the second fails on 85 + 20 = 105. SQLite undoes the failing
    // statement alone, so putting the first row back to 1 takes a savepoint around both.
    EXPECT_THROW(c->execute("BEGIN UPDATE KOVRA_PCP.MARCA SET N = 0 WHERE ID = 1; "
                            "UPDATE KOVRA_PCP.MARCA SET N = N + 20 WHERE ID = 2; END;"),
                 DatabaseError);
    EXPECT_EQ(rows(c->execute("SELECT N FROM KOVRA_PCP.MARCA ORDER BY ID")), "1\n85");
    // The counter stood at 0 after the last pass of the loop, so the one counted here belongs to
    // this block.
    EXPECT_EQ(savepoints.n, 1);
    c->rollback();
    // Turns the trace off while the counter still exists. It is destroyed before the connection,
    // and statements run on closing would otherwise write to it.
    sqlite3_trace_v2(c->handle(), 0, nullptr, nullptr);
}

// A package function called from SQL is found once per statement, and found again when it is
// registered anew: the same statement then calls the new one.
TEST(Blocks, FunctionCalledFromSqlFollowsItsRegistration)
{
    auto registry = plantRoutines();
    registry->addFunction("KOVRA.PKG_TESTE.VEZES", [](RoutineContext& ctx) { return db::Value(*ctx.integer(0) * 2); });
    auto c = openOracle(":memory:", registry);
    // Three rows call the function within one statement, and the same text is run again after the
    // new registration, so a statement kept from the first run must not hold on to the old
    // handler.
    const std::string sql = "SELECT KOVRA.PKG_TESTE.VEZES(X) FROM (SELECT 1 X UNION ALL SELECT 2 UNION ALL SELECT 3)";
    EXPECT_EQ(rows(c->execute(sql)), "2\n4\n6");
    // The same name replaces the earlier handler: 1, 2 and 3 are now multiplied by 10 instead of
    // 2.
    registry->addFunction("KOVRA.PKG_TESTE.VEZES", [](RoutineContext& ctx) { return db::Value(*ctx.integer(0) * 10); });
    EXPECT_EQ(rows(c->execute(sql)), "10\n20\n30");
    EXPECT_THAT(errorOf([&] { c->execute("SELECT KOVRA.PKG_TESTE.NENHUMA(1) FROM DUAL"); }), HasSubstr("ORA-00904"));
}

// ---------------------------------------------------------------------------------------------
// Session-only tables

// ---------------------------------------------------------------------------------------------
// Declared sizes

// Each kind of column is kept however a statement writes the row: a text too long is refused
// before a number too large in the same row, inserted or updated, and a number written alone is
// still rounded or refused (in a session table too).
TEST(DeclaredSizes, TextsAreRefusedBeforeNumbersAndNumbersKeepTheirScaleWrittenAlone)
{
    auto c = openOracle(":memory:");
    // The same checks run on an ordinary table and on a session table, which must keep declared
    // sizes alike.
    for (const char* tabela : {"KOVRA.TAM", "KOVRA.TAM_SESSAO"}) {
        SCOPED_TRACE(tabela);
        const std::string t = tabela;
        c->execute(std::string(t == "KOVRA.TAM" ? "CREATE TABLE " : "CREATE GLOBAL TEMPORARY TABLE ") + t +
                   " (ID NUMBER, NOME VARCHAR2(3), PESO NUMBER(5,2), OBS VARCHAR2(2))");
        c->execute("INSERT INTO " + t + " (ID, NOME, PESO) VALUES (1, 'abc', 1.234)");
        // Both values are too large, the text with four characters for three and the number for
        // NUMBER(5,2). The error must be the one about the text.
        EXPECT_THAT(errorOf([&] { c->execute("INSERT INTO " + t + " (ID, NOME, PESO) VALUES (2, 'abcd', 12345)"); }),
                    HasSubstr("ORA-12899"));
        // The number comes first both in the SET list and in the table, and still the text is
        // reported.
        EXPECT_THAT(errorOf([&] { c->execute("UPDATE " + t + " SET PESO = 12345, OBS = 'xyz' WHERE ID = 1"); }),
                    HasSubstr("ORA-12899"));
        // NUMBER(5,2) leaves three digits before the decimal point, so 999.99 is the largest value
        // and 1000 is refused.
        EXPECT_THAT(errorOf([&] { c->execute("UPDATE " + t + " SET PESO = 1000 WHERE ID = 1"); }),
                    HasSubstr("ORA-01438"));
        // Too many decimals are rounded and not refused: 2.345 is kept as 2.35.
        c->execute("UPDATE " + t + " SET PESO = 2.345 WHERE ID = 1");
        c->execute("UPDATE " + t + " SET NOME = 'xy' WHERE ID = 1");
        // The last write changed the name alone and left the weight as it was, and OBS is still
        // null because the refused update wrote nothing.
        EXPECT_EQ(rows(c->execute("SELECT ID, NOME, PESO, OBS FROM " + t)), "1|xy|2.35|<null>");
    }
}

// An update checks only what it writes, the first column first, and a column a table gains later
// is kept as those it was made with.
TEST(DeclaredSizes, AnUpdateChecksItsColumnsInTheirOrderAndColumnsAddedLater)
{
    auto c = openOracle(":memory:");
    c->execute("CREATE TABLE KOVRA.TAM (ID NUMBER, NOME VARCHAR2(3), OBS VARCHAR2(2), PESO NUMBER(5,2), "
               "QTD NUMBER(3))");
    c->execute("INSERT INTO KOVRA.TAM (ID, NOME, PESO, QTD) VALUES (1, 'abc', 1.5, 7)");
    // OBS is written first in the statement, but NOME comes first in the table, and that order
    // decides which column the error names.
    EXPECT_THAT(errorOf([&] { c->execute("UPDATE KOVRA.TAM SET OBS = 'xyz', NOME = 'abcd' WHERE ID = 1"); }),
                HasSubstr("\"NOME\""));
    // The same for two numbers: PESO precedes QTD in the table, so it is reported although QTD is
    // written first.
    EXPECT_THAT(errorOf([&] { c->execute("UPDATE KOVRA.TAM SET QTD = 1000, PESO = 1000 WHERE ID = 1"); }),
                HasSubstr("\"PESO\""));
    // NUMBER(3) has no decimals, so 2.5 becomes 3, while PESO keeps two and 3.456 becomes 3.46.
    c->execute("UPDATE KOVRA.TAM SET QTD = 2.5, PESO = 3.456 WHERE ID = 1");
    EXPECT_EQ(rows(c->execute("SELECT NOME, PESO, QTD FROM KOVRA.TAM")), "abc|3.46|3");
    // The size checks made with the table must be extended for the new columns, and the old
    // columns must not lose theirs; the updates below try both.
    c->execute("ALTER TABLE KOVRA.TAM ADD LOTE VARCHAR2(4)");
    c->execute("ALTER TABLE KOVRA.TAM ADD TARA NUMBER(4,1)");
    EXPECT_THAT(errorOf([&] { c->execute("UPDATE KOVRA.TAM SET LOTE = 'abcde' WHERE ID = 1"); }),
                HasSubstr("ORA-12899"));
    EXPECT_THAT(errorOf([&] { c->execute("UPDATE KOVRA.TAM SET NOME = 'abcd' WHERE ID = 1"); }),
                HasSubstr("ORA-12899"));
    // An old and a new column in one update, each rounded to its own scale: 1.26 to one decimal
    // gives 1.3, 1.234 to two gives 1.23.
    c->execute("UPDATE KOVRA.TAM SET TARA = 1.26, PESO = 1.234 WHERE ID = 1");
    EXPECT_EQ(rows(c->execute("SELECT PESO, TARA, LOTE FROM KOVRA.TAM")), "1.23|1.3|<null>");
}

TEST(SessionTables, PrivateToEachConnection)
{
    TempDir dir;
    auto a = openOracle(dir.path + "/plant.db");
    auto b = std::dynamic_pointer_cast<SqliteConnection>(a->openSibling());
    // None of these tables was created by the test: a connection of this dialect has them from the
    // start, and siblings have the same names with separate rows.
    a->execute("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 10)");
    a->execute("INSERT INTO kovra.kovra_session (name, c_value, n_value) VALUES ('*BDE*USER NAME', 'X', 1)");
    a->execute("INSERT INTO KOVRA_VEN.TEMP_CERTIFICADO_AVULSA (SEQUENCIAL_PRODUTO, PESO, VOLUME) VALUES (1, 10.5, 2)");
    for (const char* t : {"KOVRA.CLAUSULA_IN", "kovra.kovra_session", "KOVRA_VEN.TEMP_CERTIFICADO_AVULSA"}) {
        EXPECT_EQ(count(*a, t), 1) << t;
        EXPECT_EQ(count(*b, t), 0) << t;
    }
    // A second session of the same database is the same user's.
    OracleDialect::setUser(*a, "operador");
    // The sibling is opened after the user was set, so it takes the name over; USER gives it in
    // capitals.
    auto c = std::dynamic_pointer_cast<SqliteConnection>(a->openSibling());
    EXPECT_EQ(show(scalar(*c, "SELECT USER FROM DUAL")), "OPERADOR");
    // Rows survive commits and rollbacks of other work (they live as long as the connection).
    a->begin();
    a->commit();
    EXPECT_EQ(count(*a, "KOVRA.CLAUSULA_IN"), 1);
}

TEST(SessionTables, ListMembersWrittenAsTextTakeTheColumnsType)
{
    auto c = openOracle(":memory:");
    // The value arrives as text, and the column it goes into decides what it becomes: a number
    // here, a date and plain text in the next two.
    c->execute("INSERT INTO KOVRA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )",
               {{"CHAVE", 1}, {"DADOS", "12.5"}});
    c->execute("INSERT INTO KOVRA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )",
               {{"CHAVE", 1}, {"DADOS", "05/03/2024"}});
    c->execute("INSERT INTO KOVRA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )",
               {{"CHAVE", 1}, {"DADOS", "ABC"}});
    // Nulls sort last, as in Oracle. The number's row therefore comes first, then the one with the
    // date, and the text's row, null in both keys, comes at the end.
    EXPECT_EQ(rows(c->execute(
                  "SELECT NUMERO, TO_CHAR(DATA, 'DD/MM/YYYY'), CARACTER FROM KOVRA.CLAUSULA_IN ORDER BY NUMERO, DATA")),
              "12.5|<null>|<null>\n<null>|05/03/2024|<null>\n<null>|<null>|ABC");
    // A text that is no number is refused with Oracle's error instead of being stored as text in a
    // number column.
    EXPECT_THAT(errorOf([&] {
                    c->execute("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :D)", {{"D", "doze"}});
                }),
                HasSubstr("ORA-01722"));
}

// ---------------------------------------------------------------------------------------------
// Read-only mode for SQL kept in data

TEST(ReadOnly, StoredStatementThatWritesIsRefused)
{
    auto registry = std::make_shared<RoutineRegistry>();
    // A function that writes when called. It shows that a SELECT too can change data, so looking
    // at the statement's first word would not be enough.
    registry->addFunction("KOVRA.PKG_TESTE.GRAVA", [](RoutineContext& ctx) {
        ctx.execute("INSERT INTO KOVRA.T VALUES (99)");
        return db::Value(1);
    });
    auto c = openOracle(":memory:", registry);
    c->execute("CREATE TABLE KOVRA.T (ID NUMBER)");
    c->execute("INSERT INTO KOVRA.T VALUES (1)");
    // Run once before, so that a cached statement cannot slip past the check.
    c->execute("UPDATE KOVRA.T SET ID = 1");
    {
        // Read-only mode lasts as long as this object; the writes after the block rely on it
        // ending here.
        ReadOnlyScope ro(*c);
        EXPECT_EQ(show(scalar(*c, "SELECT COUNT(*) FROM KOVRA.T WHERE ID = :ID", {{"ID", 1}})), "1");
        // Beside plain writes the list has changes to the schema, a write to a session table, the
        // writing function, a block, and statements that would change the connection itself.
        for (const char* sql :
             {"UPDATE KOVRA.T SET ID = 1", "INSERT INTO KOVRA.T VALUES (2)", "DELETE KOVRA.T",
              "CREATE TABLE KOVRA.X (A NUMBER)", "DROP TABLE KOVRA.T",
              "INSERT INTO KOVRA.CLAUSULA_IN (CHAVE) VALUES (1)", "SELECT KOVRA.PKG_TESTE.GRAVA FROM DUAL",
              "BEGIN DELETE KOVRA.T; END;", "ATTACH DATABASE ':memory:' AS X", "PRAGMA foreign_keys = OFF"}) {
            EXPECT_THAT(errorOf([&] { c->execute(sql); }), HasSubstr("read-only")) << sql;
        }
    }
    // The single row with its old value shows that none of the refused statements left a trace,
    // not even the one that failed inside the function.
    EXPECT_EQ(rows(c->execute("SELECT ID FROM KOVRA.T")), "1");
    // The helper runs one statement read-only and then leaves the mode: the insert below must go
    // through after it has both returned a result and thrown.
    EXPECT_EQ(rows(db::executeReadOnly(*c, "SELECT ID FROM KOVRA.T")), "1");
    EXPECT_THAT(errorOf([&] { db::executeReadOnly(*c, "DELETE KOVRA.T"); }), HasSubstr("read-only"));
    c->execute("INSERT INTO KOVRA.T VALUES (2)");
    EXPECT_EQ(count(*c, "KOVRA.T"), 2);
}

// ---------------------------------------------------------------------------------------------
// Scripts

TEST(Scripts, SplitsStatementsAndBlocks)
{
    // The input mixes the ways a statement can end: a semicolon, a slash on its own line, or both.
    // The semicolons inside the quoted text, the block and the trigger must not split them.
    auto parts = splitScript(
        "-- schema\n"
        "CREATE TABLE KOVRA.T (\n  A NUMBER,\n  B VARCHAR2(10)\n);\n"
        "\n"
        "INSERT INTO KOVRA.T VALUES (1, 'x;\n');\n"
        "BEGIN\n  KOVRA.PKG.P(1);\n  KOVRA.PKG.P(2);\nEND;\n/\n"
        "CREATE TRIGGER KOVRA.TR AFTER INSERT ON KOVRA.T BEGIN\n  DELETE KOVRA.U WHERE A = NEW.A;\nEND;\n/\n"
        "SELECT 1 FROM DUAL\n/\n"
        "SELECT 2 FROM DUAL;");
    // An assertion, because the checks below index all six parts.
    ASSERT_EQ(parts.size(), 6u);
    // The comment line before the statement and the semicolon after it are dropped.
    EXPECT_EQ(parts[0], "CREATE TABLE KOVRA.T (\n  A NUMBER,\n  B VARCHAR2(10)\n)");
    EXPECT_EQ(parts[1], "INSERT INTO KOVRA.T VALUES (1, 'x;\n')");
    // A block keeps the semicolon after END, which belongs to it; only the slash is taken away.
    EXPECT_EQ(parts[2], "BEGIN\n  KOVRA.PKG.P(1);\n  KOVRA.PKG.P(2);\nEND;");
    EXPECT_THAT(parts[3], HasSubstr("DELETE KOVRA.U WHERE A = NEW.A;\nEND;"));
    EXPECT_EQ(parts[4], "SELECT 1 FROM DUAL");
    EXPECT_EQ(parts[5], "SELECT 2 FROM DUAL");
}

TEST(Scripts, RunsSchemaSequencesTriggersAndData)
{
    TempDir dir;
    const std::string file = dir.path + "/schema.sql";
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before the script runs. The triggers cover both spellings, with and without the colon before
    // NEW or OLD, and with and without FOR EACH ROW.
    std::ofstream(file) << "CREATE TABLE KOVRA_VEN.ITEM_RECEPCAO (ID NUMBER NOT NULL, PESO NUMBER(12,3), DATA DATE);\n"
                           "CREATE TABLE KOVRA_PCP.CAIXA (ID_ITEM NUMBER, PESO NUMBER(12,3));\n"
                           "CREATE SEQUENCE KOVRA_VEN.SQ_ITEM START WITH 100;\n"
                           "CREATE TRIGGER KOVRA_VEN.TR_ITEM AFTER INSERT ON KOVRA_VEN.ITEM_RECEPCAO\n"
                           "BEGIN\n"
                           "  INSERT INTO KOVRA_PCP.CAIXA (ID_ITEM, PESO) VALUES (:NEW.ID, NVL(:NEW.PESO, 0));\n"
                           "END;\n"
                           "/\n"
                           "CREATE TRIGGER KOVRA_VEN.TR_ITEM_AD AFTER DELETE ON KOVRA_VEN.ITEM_RECEPCAO FOR EACH ROW\n"
                           "BEGIN\n"
                           "  DELETE KOVRA_PCP.CAIXA WHERE ID_ITEM = OLD.ID;\n"
                           "END;\n"
                           "/\n"
                           "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO VALUES (KOVRA_VEN.SQ_ITEM.NEXTVAL, '', SYSDATE);\n"
                           "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO VALUES (KOVRA_VEN.SQ_ITEM.NEXTVAL, 2.5, SYSDATE);\n"
                           "DELETE KOVRA_VEN.ITEM_RECEPCAO WHERE ID = 101;\n";
    auto c = openOracle(":memory:");
    runScriptFile(*c, file);
    // Two items were inserted with the numbers 100 and 101, and the trigger made a box for each.
    // Deleting item 101 removed its box through the second trigger, which leaves box 100 with the
    // weight 0 that NVL supplied.
    EXPECT_EQ(rows(c->execute("SELECT ID_ITEM, PESO FROM KOVRA_PCP.CAIXA")), "100|0");
    // Opening the stream again empties the file, so the second run has these two statements alone.
    // The first is valid, so the error must come from the second and name its table.
    std::ofstream(file)
        << "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO VALUES (1, 1, SYSDATE);\nINSERT INTO KOVRA_VEN.NAO_EXISTE VALUES (1);\n";
    EXPECT_THAT(errorOf([&] { runScriptFile(*c, file); }), HasSubstr("KOVRA_VEN.NAO_EXISTE"));
}
