// The server engine when the server goes away and comes back, or another session holds a lock:
// a restart reopens the connection with the session's settings before the next statement, a
// transaction in flight is refused as not done (never finished piecemeal after), a server that is
// away refuses at once, a commit whose answer was lost does what it promised only when it was done;
// a lock wait ends at the bound in the embedded engine's words. And SQL kept
// in data, run read-only, calls only what may be called.
#include "support/pg_database.h"
#include "support/pg_private_cluster.h"
#include "support/pg_relay.h"
#include "support/session_fixture.h"

#include "platform/db/errors.h"
#include "platform/sqlite/sqlite_connection.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

using namespace kovra;
using kovra::postgres::PgConnection;
using kovra::test::PgRelay;
using kovra::test::PgTestDatabase;
using kovra::test::PrivatePgCluster;
using kovra::test::show;
using ::testing::HasSubstr;

namespace {

struct Refusal {
    int code = 0;
    std::string text;
};

Refusal refusalOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const DatabaseError& e) {
        return {e.code(), e.what()};
    }
    return {0, "<no error>"};
}

std::string one(db::Connection& c, const std::string& sql, const db::Params& p = {})
{
    auto rs = c.execute(sql, p);
    if (rs.rows.size() != 1 || rs.rows[0].size() != 1)
        return "<" + std::to_string(rs.rows.size()) + " rows>";
    return show(rs.rows[0][0]);
}

double secondsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

class ServerRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = PgConnection::open(cluster.conninfo());
        c->addSessionRoutine("SET_CONFIG");
        c->executeNative("CREATE TABLE caixa (numero varchar(20) PRIMARY KEY)");
        c->execute("SELECT set_config('kovra.usuario', :U, false) FROM DUAL", {{"U", std::string("ANA")}});
        // A setting that a transaction rolled back takes back with it: it is not set again.
        c->begin();
        c->execute("SELECT set_config('kovra.relogio', :R, false) FROM DUAL", {{"R", std::string("2026-01-01")}});
        c->rollback();
        EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM caixa WHERE numero = :N", {{"N", std::string("x")}}), "0");
    }
    PrivatePgCluster cluster;
    std::shared_ptr<PgConnection> c;
};

TEST_F(ServerRestart, TheNextStatementRunsOnAConnectionOpenedAgainWithTheSessionsSettings)
{
    for (const char* mode : {"fast", "immediate"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(cluster.pgCtl(std::string("restart -m ") + mode));
        // Prepared before the restart: prepared again on the new session.
        EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM caixa WHERE numero = :N", {{"N", std::string("x")}}), "0");
        EXPECT_EQ(one(*c, "SELECT current_setting('kovra.usuario', true) FROM DUAL"), "ANA");
        EXPECT_EQ(one(*c, "SELECT NULLIF(current_setting('kovra.relogio', true), '') FROM DUAL"), "<null>");
        EXPECT_EQ(one(*c, "SELECT current_setting('lock_timeout') FROM DUAL"), "10s");
        // A sibling (the label job's session) opened before the restart comes back the same way.
        auto job = c->openSibling();
        ASSERT_TRUE(cluster.pgCtl(std::string("restart -m ") + mode));
        EXPECT_EQ(one(*job, "SELECT current_setting('kovra.usuario', true) FROM DUAL"), "ANA");
    }
}

TEST_F(ServerRestart, ATransactionInFlightIsRefusedAsNotDoneUntilItsCallerEndsIt)
{
    c->begin();
    c->execute("INSERT INTO caixa VALUES ('antes')");
    ASSERT_TRUE(cluster.pgCtl("restart -m fast"));
    const Refusal r = refusalOf([&] { c->execute("INSERT INTO caixa VALUES ('depois')"); });
    EXPECT_EQ(r.code, kConnectionLost) << r.text;
    EXPECT_EQ(r.text, postgres::kConnectionLostText);
    // Nothing of the rest of it runs on the new connection on its own.
    EXPECT_TRUE(c->inTransaction());
    EXPECT_EQ(refusalOf([&] { c->execute("INSERT INTO caixa VALUES ('ainda')"); }).code, kConnectionLost);
    EXPECT_EQ(refusalOf([&] { c->commit(); }).code, kConnectionLost);
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM caixa"), "0") << "nothing half-written";

    // A savepoint's caller (a window's own transaction inside another) learns it the same way, and
    // the rollback of the outer transaction ends it.
    c->begin();
    c->savepoint("JANELA");
    c->execute("INSERT INTO caixa VALUES ('antes')");
    ASSERT_TRUE(cluster.pgCtl("restart -m immediate"));
    EXPECT_EQ(refusalOf([&] { c->execute("INSERT INTO caixa VALUES ('depois')"); }).code, kConnectionLost);
    c->rollbackToSavepoint("JANELA");
    EXPECT_EQ(refusalOf([&] { c->execute("INSERT INTO caixa VALUES ('depois')"); }).code, kConnectionLost);
    c->rollback();
    c->execute("INSERT INTO caixa VALUES ('novo')");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) || ' ' || MAX(numero) FROM caixa"), "1 novo");
}

TEST_F(ServerRestart, WhileTheServerIsAwayEveryStatementIsRefusedAtOnceAndItGoesOnWhenItIsBack)
{
    ASSERT_TRUE(cluster.pgCtl("stop -m fast"));
    for (int k = 0; k < 3; ++k) {
        const auto t = std::chrono::steady_clock::now();
        const Refusal r = refusalOf([&] { c->execute("INSERT INTO caixa VALUES ('fora')"); });
        EXPECT_EQ(r.code, kNotConnected) << r.text;
        EXPECT_EQ(r.text, postgres::kNotConnectedText);
        EXPECT_LT(secondsSince(t), 6.0);
        EXPECT_FALSE(c->inTransaction());
    }
    c->begin();
    EXPECT_EQ(refusalOf([&] { c->execute("INSERT INTO caixa VALUES ('fora')"); }).code, kNotConnected);
    c->rollback();
    ASSERT_TRUE(cluster.pgCtl("start"));
    c->execute("INSERT INTO caixa VALUES ('volta')");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) || ' ' || MAX(numero) FROM caixa"), "1 volta");
    EXPECT_EQ(one(*c, "SELECT current_setting('kovra.usuario', true) FROM DUAL"), "ANA");
}

// A commit whose answer the network lost. What the commit promised after it (a box's label) is done
// exactly when the transaction was: at once when the server tells, when it answers again when it
// could not tell in time, never when the commit did not reach it.
struct InDoubtCase {
    const char* name;
    PgRelay::Loss loss;
    int awayMs;          // the server cannot be reached for this long after the loss
    int code;            // what the commit says (0: done)
    int workAtCommit;    // times the work after commit ran when the commit returned
    int workAfter;       // times it ran once the server answered again
    const char* written; // the transaction's row on the server
};

const InDoubtCase kInDoubtCases[] = {
    {"TheAnswerIsLostAndTheServerTellsItDone", PgRelay::Loss::CommitAnswer, 0, 0, 1, 1, "1"},
    {"TheAnswerIsLostAndTheServerIsAwayPastTheBound", PgRelay::Loss::CommitAnswer, 12000, kCommitUnknown, 0, 1, "1"},
    {"TheCommitIsLostOnItsWay", PgRelay::Loss::Request, 0, kCommitUnknown, 0, 0, "0"},
};

class CommitInDoubt : public ::testing::TestWithParam<InDoubtCase> {
protected:
    PrivatePgCluster cluster;
    PgRelay relay{cluster.dir()};
};

TEST_P(CommitInDoubt, ItsWorkAfterCommitRunsOnceExactlyWhenTheServerHasItDone)
{
    const InDoubtCase& k = GetParam();
    auto c = PgConnection::open(relay.conninfo());
    c->executeNative("CREATE TABLE caixa (numero varchar(20) PRIMARY KEY)");
    int etiquetas = 0;
    c->begin();
    c->execute("INSERT INTO caixa VALUES ('00030000100')");
    c->afterCommit([&] { ++etiquetas; });
    relay.lose(k.loss, std::chrono::milliseconds(k.awayMs));
    const Refusal r = refusalOf([&] { c->commit(); });
    EXPECT_EQ(r.code, k.code) << r.text;
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(etiquetas, k.workAtCommit);
    while (relay.away())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM caixa"), k.written);
    EXPECT_EQ(etiquetas, k.workAfter);
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM caixa"), k.written);
    EXPECT_EQ(etiquetas, k.workAfter) << "never twice";
}

INSTANTIATE_TEST_SUITE_P(Cases, CommitInDoubt, ::testing::ValuesIn(kInDoubtCases),
                         [](const ::testing::TestParamInfo<InDoubtCase>& p) { return std::string(p.param.name); });

class PgBoundsTest : public ::testing::Test {
protected:
    PgTestDatabase db;
    std::shared_ptr<PgConnection> c = db.open();
};

// Another session holds the row: the wait ends at the embedded engine's bound with its words, the
// statement is undone alone, and once the row is free the same write goes through.
TEST_F(PgBoundsTest, ALockWaitEndsAtTheBoundInTheEmbeddedEnginesWords)
{
    c->executeNative("CREATE TABLE recepcao (id numeric PRIMARY KEY, impresso numeric)");
    c->execute("INSERT INTO recepcao VALUES (800, 0)");
    auto outra = db.open();
    outra->begin();
    outra->execute("UPDATE recepcao SET impresso = 1 WHERE id = 800");

    c->begin();
    c->execute("INSERT INTO recepcao VALUES (801, 0)");
    const auto t = std::chrono::steady_clock::now();
    const Refusal r = refusalOf([&] { c->execute("UPDATE recepcao SET impresso = 2 WHERE id = 800"); });
    const double waited = secondsSince(t);
    EXPECT_EQ(r.text, sqlite::kDatabaseBusy);
    EXPECT_EQ(r.code, 54);
    EXPECT_GE(waited, 9.5);
    EXPECT_LT(waited, 12.0);
    c->rollback();
    outra->commit();
    c->execute("UPDATE recepcao SET impresso = 2 WHERE id = 800");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) || ' ' || MAX(impresso) FROM recepcao"), "1 2");
    EXPECT_EQ(one(*c, "SELECT current_setting('statement_timeout') FROM DUAL"), "1min");
}

struct ReadOnlyCase {
    const char* name;
    const char* sql;
    bool allowed;
};

class ReadOnlyCalls : public PgBoundsTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

// SQL kept in data calls only Oracle's functions and the plant's own; a function with an effect
// outside the transaction is refused before it reaches the server, whatever the login may do.
TEST_P(ReadOnlyCalls, OnlyWhatMayBeCalledRuns)
{
    const ReadOnlyCase& k = GetParam();
    c->executeNative("CREATE TABLE etiqueta (id numeric, caixa varchar(20), peso numeric)");
    c->execute("INSERT INTO etiqueta VALUES (1, '00000101', 20.65)");
    c->executeNative("CREATE SCHEMA kovra_teste");
    c->executeNative("CREATE FUNCTION kovra_teste.fn_peso(p numeric) RETURNS numeric LANGUAGE sql AS 'SELECT p * 2'");
    const Refusal r = refusalOf([&] { c->runReadOnly([&] { c->execute(k.sql); }); });
    if (k.allowed) {
        EXPECT_EQ(r.code, 0) << r.text;
    } else {
        EXPECT_EQ(r.code, 1031) << r.text;
        EXPECT_THAT(r.text, HasSubstr("somente leitura"));
    }
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM etiqueta"), "1");
}

const ReadOnlyCase kReadOnlyCases[] = {
    {"OracleFunctions",
     "SELECT NVL(caixa, 'x') C, TO_CHAR(peso, 'FM990D000') P, LPAD(id, 5, '0') I, DECODE(id, 1, 'um') D, "
     "SUBSTR(caixa, 1, 3) S FROM etiqueta WHERE id IN (1, 2) "
     "AND EXISTS (SELECT 1 FROM DUAL)",
     true},
    {"ThePlantsOwnFunctions", "SELECT KOVRA_TESTE.FN_PESO(peso) FROM etiqueta", true},
    {"AnOuterJoinsMark", "SELECT a.id FROM etiqueta a, etiqueta b WHERE a.id = b.id(+)", true},
    {"ACastAndASubquery", "SELECT CAST(peso AS NUMBER(10, 2)) FROM (SELECT peso FROM etiqueta)", true},
    {"ReadingAServerFile", "SELECT pg_read_file('/etc/passwd') FROM DUAL", false},
    {"EndingAnotherSession", "SELECT pg_terminate_backend(pg_backend_pid()) FROM DUAL", false},
    {"ANotification", "SELECT pg_notify('estacoes', 'x') FROM DUAL", false},
    {"ALargeObjectImport", "SELECT lo_import('/etc/hostname') FROM DUAL", false},
    {"SettingTheSession", "SELECT set_config('kovra.usuario', 'ADMIN', false) FROM DUAL", false},
    {"ASleep", "SELECT pg_sleep(30) FROM DUAL", false},
    {"AQualifiedServerFunction", "SELECT pg_catalog.pg_read_file('/etc/passwd') FROM DUAL", false},
    {"AQuotedName", "SELECT \"pg_read_file\"('/etc/passwd') FROM DUAL", false},
    {"AnOrafcePackage", "SELECT dbms_pipe.send_message('x') FROM DUAL", false},
    {"ACallInsideAnExpression", "SELECT NVL(caixa, pg_read_file('/etc/passwd')) FROM etiqueta", false},
    {"NotAQuery", "COPY etiqueta TO STDOUT", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyCalls, ::testing::ValuesIn(kReadOnlyCases),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& p) { return std::string(p.param.name); });

} // namespace
