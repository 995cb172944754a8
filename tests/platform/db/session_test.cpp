/*
 * Checks how database sessions are found by alias, share or separate their connections, and keep
 * transactions, savepoints and read-only work apart. Each test starts from the table t that the
 * fixture creates, and works on it through the inherited session, exec and count. Transactions are
 * guard objects: a first one on a connection is real, one started inside it is a savepoint, and
 * destruction without commit rolls back. The later tests put threads on one session, then on two
 * sessions over the same data, and finally check that results do not leak values into each other.
 * The tests are parameterised, so they run only through the instantiating macro at the end.
 */
#include "db_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kovra;
using namespace kovra::db;
using kovra::db::test::DbTest;

namespace {

class SessionTest : public DbTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since exec belongs to DbTest and works on what that
        // set-up prepares.
        DbTest::SetUp();
        // The primary key makes a reused id fail, so the tests give every row its own.
        exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR2(20))");
    }
};

TEST_P(SessionTest, AliasesMatchWithoutRegardToCase)
{
    EXPECT_EQ(Session::byAlias("DATA_BASE"), session);
    EXPECT_EQ(Session::findAlias("data_base"), session);
    // The two lookups differ on an unknown alias: findAlias returns null, while byAlias throws an
    // error that names the alias.
    EXPECT_EQ(Session::findAlias("Outra"), nullptr);
    try {
        Session::byAlias("Outra");
        // FAIL() returns from the test instead of throwing, so the handler below sees only what
        // byAlias threw.
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Outra"), std::string::npos);
    }
    // A query on the alias finds the session when it opens.
    Query q("data_BASE");
    q.setSql({"SELECT COUNT(*) FROM t"});
    q.open();
    EXPECT_EQ(q.session(), session);
}

TEST_P(SessionTest, LatestSessionOfAnAliasIsFound)
{
    // Registers a second session under the same alias on the same connection; from here the alias
    // leads to the newer one.
    auto other = Session::create("DATA_BASE", session->connection());
    EXPECT_EQ(Session::byAlias("Data_Base"), other);
    // Removing the newer session does not bring the older one back: the alias is simply free
    // again.
    other->unregister();
    EXPECT_EQ(Session::findAlias("Data_Base"), nullptr);
    session->unregister(); // no longer the registered one: nothing happens
    // A session may be created without a name, but looking up the empty alias does not return it.
    auto unnamed = Session::create("");
    EXPECT_EQ(Session::findAlias(""), nullptr);
}

TEST_P(SessionTest, ParameterLines)
{
    session->params() = {"USER NAME=operador", "PASSWORD=x"};
    EXPECT_EQ(session->param("user name"), "operador");
    // Names match without regard to case and the line is replaced in place, keeping its stored
    // spelling PASSWORD. The value may itself contain '=', so only the first one in "PASSWORD=y=z"
    // separates name from value.
    session->setParam("password", "y=z");
    // A name that is not there yet is appended at the end.
    session->setParam("SERVER NAME", "plant");
    EXPECT_EQ(session->params(), (std::vector<std::string>{"USER NAME=operador", "PASSWORD=y=z", "SERVER NAME=plant"}));
    EXPECT_EQ(session->param("Password"), "y=z");
    EXPECT_EQ(session->param("missing"), "");
}

TEST_P(SessionTest, AdoptedSessionSharesConnectionAndTransaction)
{
    // Without a connection argument the session starts unconnected, and connection() throws
    // instead of returning null.
    auto lib = Session::create("Lib_Base");
    EXPECT_FALSE(lib->connected());
    EXPECT_THROW(lib->connection(), DatabaseError);
    lib->adopt(*session);
    EXPECT_EQ(lib->connection(), session->connection());
    {
        Transaction t = session->startTransaction();
        // The insert goes through lib but lands in the transaction begun on session, as both use
        // one connection; the rollback therefore removes it.
        lib->execute("INSERT INTO t VALUES (1, 'a')");
        EXPECT_TRUE(lib->inTransaction());
        t.rollback();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM t"), 0);
    // Closing the adopting session only lets go of the shared connection; the owner stays
    // connected.
    lib->close();
    EXPECT_FALSE(lib->connected());
    EXPECT_TRUE(session->connected());
    lib->unregister();
}

TEST_P(SessionTest, SecondSessionIsIndependent)
{
    // Unlike adopt, openSecond gives the new session a connection of its own, so it has its own
    // transaction state.
    auto second = session->openSecond("Label_Base");
    EXPECT_NE(second->connection(), session->connection());
    Transaction t = session->startTransaction();
    exec("INSERT INTO t VALUES (1, 'a')");
    auto rs = second->execute("SELECT COUNT(*) FROM t");
    EXPECT_EQ(rs.rows[0][0], Value(0)); // not committed yet
    EXPECT_FALSE(second->inTransaction());
    t.commit();
    rs = second->execute("SELECT COUNT(*) FROM t");
    EXPECT_EQ(rs.rows[0][0], Value(1));
    second->unregister();
}

// SQL kept in data runs read-only: a write in it is refused and leaves nothing, outside a
// transaction and inside the caller's (whose own work stays), and the connection writes again
// afterwards.
TEST_P(SessionTest, ReadOnlyWorkWritesNothingAndTheConnectionWritesAgain)
{
    Connection& conn = *session->connection();
    // The count is taken inside runReadOnly and handed out through rs; at() turns a missing row
    // into an exception.
    const auto leitura = [&] {
        ResultSet rs;
        conn.runReadOnly([&] { rs = conn.execute("SELECT COUNT(*) FROM t"); });
        return rs.rows.at(0).at(0);
    };
    const auto escrita = [&](int id) {
        conn.runReadOnly([&] { conn.execute("INSERT INTO t VALUES (:ID, 'em dados')", {{"ID", id}}); });
    };
    EXPECT_EQ(leitura(), Value(0));
    EXPECT_THROW(escrita(1), DatabaseError);
    // The refused write must not leave a transaction open behind it.
    EXPECT_FALSE(session->inTransaction());
    exec("INSERT INTO t VALUES (2, 'depois')");
    {
        Transaction t = session->startTransaction();
        exec("INSERT INTO t VALUES (3, 'chamador')");
        // Read-only work inside the transaction sees the caller's uncommitted row: id 2 committed
        // before, plus id 3, gives 2.
        EXPECT_EQ(leitura(), Value(2));
        EXPECT_THROW(escrita(4), DatabaseError);
        // The refusal undoes only the read-only part; the caller's transaction is still open and
        // takes id 5.
        EXPECT_TRUE(session->inTransaction());
        exec("INSERT INTO t VALUES (5, 'depois')");
        t.commit();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM t WHERE v = 'em dados'"), 0);
    // Ids 2, 3 and 5 remain; 1 and 4 were the refused ones.
    EXPECT_EQ(count("SELECT COUNT(*) FROM t"), 3) << "the caller's rows and the later ones stay";
}

TEST_P(SessionTest, SavepointRollbackKeepsTheCallersWork)
{
    Transaction outer = session->startTransaction();
    EXPECT_FALSE(outer.isSavepoint());
    exec("INSERT INTO t VALUES (1, 'caller')");
    {
        Transaction inner = session->startTransaction();
        EXPECT_TRUE(inner.isSavepoint());
        exec("INSERT INTO t VALUES (2, 'window')");
        // Goes back to the savepoint: row 2 disappears, row 1 of the outer transaction stays.
        inner.rollback();
    }
    EXPECT_TRUE(session->inTransaction());
    {
        Transaction inner = session->startTransaction();
        exec("INSERT INTO t VALUES (3, 'window')");
        // destroyed without commit: rolled back
    }
    {
        Transaction inner = session->startTransaction();
        exec("INSERT INTO t VALUES (4, 'window')");
        inner.commit(); // only releases the savepoint
    }
    EXPECT_TRUE(session->inTransaction());
    // Rows 1 and 4 are left, as 2 was rolled back explicitly and 3 by the destructor.
    EXPECT_EQ(count("SELECT COUNT(*) FROM t"), 2);
    outer.commit();
    EXPECT_FALSE(session->inTransaction());
    auto rs = session->execute("SELECT id FROM t ORDER BY id");
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[0][0], Value(1));
    EXPECT_EQ(rs.rows[1][0], Value(4));
}

TEST_P(SessionTest, TransactionEndedByARoutineIsNotEndedTwice)
{
    Transaction t = session->startTransaction();
    exec("INSERT INTO t VALUES (1, 'a')");
    // Ends the transaction while t still believes it owns one. The later rollback has to notice
    // this and do nothing, so the row stays committed.
    session->commit(); // Delphi-style commit by someone else
    EXPECT_NO_THROW(t.rollback());
    EXPECT_EQ(count("SELECT COUNT(*) FROM t"), 1);
    EXPECT_NO_THROW(session->commit()); // nothing open: nothing to do
}

TEST_P(SessionTest, TwoThreadsIssueStatementsOnOneSession)
{
    constexpr int kPerThread = 400;
    std::atomic<int> failures{0};
    auto worker = [&](int base) {
        try {
            // Each thread has its own Query objects; only the session and its connection are
            // shared.
            Query ins(session);
            ins.setSql({"INSERT INTO t (id, v) VALUES (:id, :v)"});
            Query sel(session);
            sel.setSql({"SELECT id, v FROM t WHERE id = :id"});
            for (int i = 0; i < kPerThread; ++i) {
                int id = base + i;
                ins.paramByName("id").value = id;
                ins.paramByName("v").value = "v" + std::to_string(id);
                ins.execSql();
                // The query is closed before its parameter changes, so that open() runs it again
                // for the new id.
                sel.close();
                sel.paramByName("id").value = id;
                sel.open();
                if (sel.recordCount() != 1 || sel.fieldByName("v").asString() != "v" + std::to_string(id))
                    ++failures;
                // Assigns v to itself, which adds a third kind of statement to the mix without
                // changing the data checked at the end.
                session->execute("UPDATE t SET v = v WHERE id = :id", {{"id", id}});
            }
        } catch (const std::exception& e) {
            // An exception leaving a thread function would terminate the whole program, so it is
            // recorded as a failure here.
            ADD_FAILURE() << e.what();
            ++failures;
        }
    };
    // The bases keep the ids apart (0 to 399 and 100000 to 100399), so the primary key cannot
    // clash.
    std::thread a(worker, 0), b(worker, 100000);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM t"), 2 * kPerThread);
    // Each text must belong to its own id, such as 'v100007' for 100007; parameters mixed up
    // between the threads would lower this count.
    EXPECT_EQ(count("SELECT COUNT(*) FROM t WHERE v = 'v' || id"), 2 * kPerThread);
}

TEST_P(SessionTest, SecondSessionOnTheSameFileWorksBesideTheFirst)
{
    // One thread writes through the session while another reads through a second session on the
    // same file: each sees only committed rows, and both finish.
    constexpr int kRows = 200;
    auto second = session->openSecond("Label_Base");
    std::atomic<int> failures{0};
    std::atomic<bool> written{false};
    std::thread writer([&] {
        try {
            for (int i = 0; i < kRows; ++i) {
                // One transaction per row lets the reader watch the count grow step by step.
                Transaction t = session->startTransaction();
                session->execute("INSERT INTO t (id, v) VALUES (:id, 'w')", {{"id", i}});
                t.commit();
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            ++failures;
        }
        // Set after the handler, so the reader also stops when the writer has failed.
        written = true;
    });
    std::thread reader([&] {
        try {
            std::int64_t last = 0;
            bool done = false;
            while (!done) {
                done = written.load(); // one more read after the writer has finished
                auto rs = second->execute("SELECT COUNT(*) FROM t");
                const auto n = std::get<std::int64_t>(rs.rows.at(0).at(0).storage());
                // Rows are only ever added, so a committed count may stay equal or rise but not
                // fall.
                if (n < last)
                    ++failures; // a committed row went missing
                last = n;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            ++failures;
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM t"), kRows);
    EXPECT_EQ(second->execute("SELECT COUNT(*) FROM t").rows.at(0).at(0), Value(kRows));
    second->unregister();
}

// A result is built in the storage the results freed before it left: each row holds its own
// statement's values (NULL where the statement gives NULL), however wide or narrow, long or short
// the results before it were, and a result kept meanwhile is not touched.
TEST_P(SessionTest, AResultBuiltInTheStorageOfFreedOnesHoldsOnlyItsOwnValues)
{
    exec("CREATE TABLE lista (a VARCHAR(40), b NUMERIC(10), c VARCHAR(40), d NUMERIC(10))");
    {
        Transaction t = session->startTransaction();
        // The longest text has 37 characters and fits VARCHAR(40); d is the negative of b, which
        // makes the columns easy to tell apart.
        for (int i = 0; i < 300; ++i)
            exec("INSERT INTO lista VALUES (:a, :b, :c, :d)",
                 {{"a", "texto longo que não cabe no valor " + std::to_string(i)}, {"b", i}, {"c", "x"}, {"d", -i}});
        t.commit();
    }
    // Taken before the rounds and held through them, to show that later results do not reuse its
    // storage.
    const ResultSet kept = session->execute("SELECT a, b FROM lista WHERE b < 3 ORDER BY b");
    for (int round = 0; round < 3; ++round) {
        {
            const auto wide = session->execute("SELECT a, b, c, d FROM lista ORDER BY b");
            ASSERT_EQ(wide.rows.size(), 300u);
            EXPECT_EQ(wide.rows[299][3], Value(-299));
        }
        // The first column is NULL where the freed rows held long text, so a leftover value would
        // show. Ids 290 to 299 give ten rows.
        const auto narrow = session->execute("SELECT NULL, b FROM lista WHERE b >= 290 ORDER BY b");
        ASSERT_EQ(narrow.rows.size(), 10u);
        for (std::size_t i = 0; i < narrow.rows.size(); ++i) {
            ASSERT_EQ(narrow.rows[i].size(), 2u);
            EXPECT_TRUE(narrow.rows[i][0].isNull()) << i;
            EXPECT_EQ(narrow.rows[i][1], Value(static_cast<std::int64_t>(290 + i)));
        }
        const auto empty = session->execute("SELECT a FROM lista WHERE b < 0");
        EXPECT_TRUE(empty.rows.empty());
    }
    ASSERT_EQ(kept.rows.size(), 3u);
    EXPECT_EQ(kept.rows[2][0], Value("texto longo que não cabe no valor 2"));
    EXPECT_EQ(kept.rows[2][1], Value(2));
}

KOVRA_DB_TEST_ON_EVERY_ENGINE(SessionTest);

} // namespace
