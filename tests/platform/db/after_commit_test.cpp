// Work queued for after the commit: run when the outermost transaction commits, by any path;
// dropped by a rollback, or by a rollback to a savepoint opened before it was queued.
#include "db_fixture.h"

#include <string>
#include <vector>

namespace kovra::db::test {
namespace {

class AfterCommit : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("CREATE TABLE T (ID INTEGER)");
    }
    // Queues a piece of work that records its name and whether the row it follows is visible
    // from a second connection (that is, committed) when the work runs.
    void queue(const std::string& name)
    {
        session->afterCommit([this, name] {
            auto other = otherConnection();
            auto rs = other->execute("SELECT COUNT(*) FROM T");
            ran.push_back(name + ":" + std::to_string(std::get<std::int64_t>(rs.rows.at(0).at(0).storage())));
        });
    }
    std::vector<std::string> ran;
};

TEST_P(AfterCommit, WithNoTransactionOpenTheWorkRunsAtOnce)
{
    queue("a");
    EXPECT_EQ(ran, std::vector<std::string>{"a:0"});
}

TEST_P(AfterCommit, RunsOnlyOnceTheRowsAreCommitted)
{
    auto t = session->startTransaction();
    exec("INSERT INTO T VALUES (1)");
    queue("a");
    exec("INSERT INTO T VALUES (2)");
    EXPECT_TRUE(ran.empty());
    t.commit();
    EXPECT_EQ(ran, std::vector<std::string>{"a:2"});
    EXPECT_EQ(session->connection()->pendingAfterCommit(), 0u);
}

TEST_P(AfterCommit, ARollbackDropsTheWork)
{
    {
        auto t = session->startTransaction();
        exec("INSERT INTO T VALUES (1)");
        queue("a");
        t.rollback();
    }
    {
        auto t = session->startTransaction(); // destroyed uncommitted: rolled back
        queue("b");
    }
    session->startTransaction().commit();
    EXPECT_TRUE(ran.empty());
}

TEST_P(AfterCommit, AnyPathThatCommitsRunsTheWork)
{
    exec("BEGIN");
    exec("INSERT INTO T VALUES (1)");
    queue("statement");
    exec("COMMIT");
    session->connection()->begin();
    queue("call");
    session->commit();
    EXPECT_EQ(ran, (std::vector<std::string>{"statement:1", "call:1"}));
}

TEST_P(AfterCommit, AnInnerSavepointWaitsForTheOutermostCommit)
{
    auto outer = session->startTransaction();
    queue("outer");
    {
        auto inner = session->startTransaction();
        ASSERT_TRUE(inner.isSavepoint());
        exec("INSERT INTO T VALUES (1)");
        queue("inner");
        inner.commit();
    }
    EXPECT_TRUE(ran.empty());
    outer.commit();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer:1", "inner:1"}));
}

TEST_P(AfterCommit, ARolledBackSavepointDropsOnlyWhatWasQueuedInsideIt)
{
    auto outer = session->startTransaction();
    queue("before");
    {
        auto inner = session->startTransaction();
        queue("inside");
        inner.rollback();
    }
    queue("after");
    outer.commit();
    EXPECT_EQ(ran, (std::vector<std::string>{"before:0", "after:0"}));
}

TEST_P(AfterCommit, AFailingPieceOfWorkDoesNotStopTheOthersNorTheCommit)
{
    auto t = session->startTransaction();
    exec("INSERT INTO T VALUES (1)");
    session->afterCommit([] { throw std::runtime_error("boom"); });
    queue("b");
    EXPECT_NO_THROW(t.commit());
    EXPECT_EQ(ran, std::vector<std::string>{"b:1"});
}

} // namespace
KOVRA_DB_TEST_ON_EVERY_ENGINE(AfterCommit);

} // namespace kovra::db::test
