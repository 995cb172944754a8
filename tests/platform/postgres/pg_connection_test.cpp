// The server engine against the test run's private cluster: connection strings and passwords,
// transactions as Oracle keeps them (atomic statements, READ COMMITTED, row locks, sequences
// outside the transaction), the ORA- codes of the server's refusals.
#include "support/pg_database.h"
#include "support/session_fixture.h"

#include "platform/db/clock.h"
#include "platform/db/datetime.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

using namespace kovra;
using kovra::postgres::PgConnection;
using kovra::test::PgCluster;
using kovra::test::PgTestDatabase;
using kovra::test::show;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

std::string errorOf(db::Connection& c, const std::string& sql, const db::Params& p = {})
{
    try {
        c.execute(sql, p);
    } catch (const DatabaseError& e) {
        return e.what();
    }
    return "<no error>";
}

std::string one(db::Connection& c, const std::string& sql, const db::Params& p = {})
{
    auto rs = c.execute(sql, p);
    if (rs.rows.size() != 1 || rs.rows[0].size() != 1)
        return "<" + std::to_string(rs.rows.size()) + " rows>";
    return show(rs.rows[0][0]);
}

class PgConnectionTest : public ::testing::Test {
protected:
    PgTestDatabase db;
    std::shared_ptr<PgConnection> c = db.open();
};

TEST_F(PgConnectionTest, OpensFromAUriAndFromKeyValues)
{
    const auto& dir = PgCluster::instance().dir();
    EXPECT_TRUE(PgConnection::isConnectionString(db.conninfo()));
    EXPECT_TRUE(PgConnection::isConnectionString("postgresql://kovra@localhost/kovra"));
    EXPECT_FALSE(PgConnection::isConnectionString("/var/plant/plant.db"));
    EXPECT_FALSE(PgConnection::isConnectionString(":memory:"));
    // The URI form, the socket folder given as the host parameter.
    auto uri = PgConnection::open("postgresql://kovra@/kovra?host=" + dir);
    EXPECT_EQ(one(*uri, "SELECT 1 FROM DUAL"), "1");
}

TEST_F(PgConnectionTest, AWrongPasswordIsRefusedWithoutShowingIt)
{
    const std::string secret = "not-the-password-7731";
    const std::string message = [&] {
        try {
            PgConnection::open(db.conninfo() + " password=" + secret + " passfile=/nonexistent");
        } catch (const DatabaseError& e) {
            return std::string(e.what());
        }
        return std::string("<no error>");
    }();
    EXPECT_THAT(message, StartsWith("ORA-12541"));
    EXPECT_THAT(message, Not(HasSubstr(secret)));
}

TEST_F(PgConnectionTest, NamesAreUpperCaseUnlessQuotedAndEmptyTextIsNull)
{
    c->execute("CREATE TABLE KOVRA_VEN.PRODUTO (CODIGO NUMBER(10), NOME VARCHAR2(40))");
    c->execute("INSERT INTO KOVRA_VEN.PRODUTO VALUES (:C, :N)", {{"c", 1}, {"N", ""}});
    c->execute("INSERT INTO KOVRA_VEN.PRODUTO (CODIGO, NOME) VALUES (2, '')");
    auto rs = c->execute("SELECT CODIGO, NOME \"Nome\", LENGTH(NOME) L FROM KOVRA_VEN.PRODUTO ORDER BY 1");
    ASSERT_EQ(rs.columns.size(), 3u);
    EXPECT_EQ(rs.columns[0].name, "CODIGO");
    EXPECT_EQ(rs.columns[0].type, db::FieldType::Integer);
    EXPECT_EQ(rs.columns[1].name, "Nome");
    EXPECT_EQ(rs.columns[2].name, "L");
    EXPECT_EQ(show(rs.rows[0][1]), "<null>");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA_VEN.PRODUTO WHERE NOME IS NULL"), "2");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA_VEN.PRODUTO WHERE NOME = ''"), "0"); // '' is NULL: never equal
}

TEST_F(PgConnectionTest, TablesWithoutASchemaAreThePublicOnesEveryConnectionSees)
{
    c->execute("CREATE TABLE ITEM (ID NUMBER(10))");
    c->execute("CREATE SEQUENCE SQ_ITEM");
    c->execute("INSERT INTO ITEM VALUES (SQ_ITEM.NEXTVAL)");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM public.item"), "1");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'kovra_dialect'"), "0");
}

TEST_F(PgConnectionTest, DateKeepsTheSecondAndSysdateIsTheProcessClock)
{
    db::ScopedClock clock([] { return db::makeDateTime(2026, 12, 12, 10, 11, 12).days; });
    c->execute("CREATE TABLE KOVRA.T (D DATE)");
    c->execute("INSERT INTO KOVRA.T VALUES (SYSDATE)");
    c->execute("INSERT INTO KOVRA.T VALUES (:D)", {{"D", db::makeDateTime(2026, 1, 2, 3, 4, 5)}});
    auto rs = c->execute("SELECT D, TO_CHAR(D, 'DD/MM/YYYY HH24:MI:SS') FROM KOVRA.T ORDER BY D");
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.columns[0].type, db::FieldType::DateTime);
    EXPECT_EQ(show(rs.rows[0][1]), "02/01/2026 03:04:05");
    EXPECT_EQ(show(rs.rows[1][1]), "12/12/2026 10:11:12");
    EXPECT_EQ(rs.rows[1][0], db::Value(db::makeDateTime(2026, 12, 12, 10, 11, 12)));
}

TEST_F(PgConnectionTest, AFailedStatementIsUndoneAloneAndTheTransactionGoesOn)
{
    c->execute("CREATE TABLE KOVRA.T (ID NUMBER(10) PRIMARY KEY)");
    c->begin();
    c->execute("INSERT INTO KOVRA.T VALUES (1)");
    EXPECT_THAT(errorOf(*c, "INSERT INTO KOVRA.T VALUES (1)"), StartsWith("ORA-00001: unique constraint (KOVRA."));
    c->execute("INSERT INTO KOVRA.T VALUES (2)");
    EXPECT_TRUE(c->inTransaction());
    c->commit();
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T"), "2");
}

// A statement is prepared once per session and run by name after; inside a transaction its
// savepoint goes with it, one exchange with the server. What the server forgets or changes under
// it (its table altered, dropped and made again, its prepared statements dropped, a new session)
// never changes an answer, nor the transaction around it.
TEST_F(PgConnectionTest, APreparedStatementKeepsItsAnswersWhenItsTableChangesOrTheSessionIsNew)
{
    c->execute("CREATE TABLE KOVRA.T (ID NUMBER(10), NOME VARCHAR2(10))");
    c->execute("INSERT INTO KOVRA.T VALUES (1, 'um')");
    c->execute("INSERT INTO KOVRA.T VALUES (2, 'dois')");
    const std::string sql = "SELECT * FROM KOVRA.T WHERE ID = :I";
    auto row = [&](db::Connection& on, int id) {
        const auto rs = on.execute(sql, {{"I", id}});
        std::string s;
        for (const auto& col : rs.columns)
            s += col.name + ",";
        for (const auto& r : rs.rows)
            for (const auto& v : r)
                s += "|" + show(v);
        return s;
    };
    const auto start = PgConnection::counters();
    EXPECT_EQ(row(*c, 1), "ID,NOME,|1|um");
    EXPECT_EQ(row(*c, 2), "ID,NOME,|2|dois");
    EXPECT_EQ(PgConnection::counters().prepared - start.prepared, 1u); // prepared once, run twice
    c->begin();
    const auto inside = PgConnection::counters();
    EXPECT_EQ(row(*c, 1), "ID,NOME,|1|um");
    EXPECT_EQ(PgConnection::counters().roundTrips - inside.roundTrips, 1u); // its savepoint sent with it

    // A column added: the result changes shape, inside the transaction, which goes on.
    c->execute("INSERT INTO KOVRA.T VALUES (3, 'tres')");
    c->executeNative("ALTER TABLE kovra.t ADD COLUMN extra numeric(10)");
    const auto altered = PgConnection::counters();
    EXPECT_EQ(row(*c, 1), "ID,NOME,EXTRA,|1|um|<null>");
    EXPECT_EQ(PgConnection::counters().prepared - altered.prepared, 1u); // prepared again
    EXPECT_TRUE(c->inTransaction());
    c->commit();
    EXPECT_EQ(row(*c, 3), "ID,NOME,EXTRA,|3|tres|<null>");
    // A column's type changed, outside a transaction.
    c->executeNative("ALTER TABLE kovra.t ALTER COLUMN nome TYPE varchar(20)");
    EXPECT_EQ(row(*c, 2), "ID,NOME,EXTRA,|2|dois|<null>");
    // The table dropped and made again with other columns.
    c->executeNative("DROP TABLE kovra.t");
    c->execute("CREATE TABLE KOVRA.T (ID NUMBER(10), PESO NUMBER(10,3))");
    c->execute("INSERT INTO KOVRA.T VALUES (1, 20.5)");
    EXPECT_EQ(row(*c, 1), "ID,PESO,|1|20.5");
    // The session's prepared statements dropped behind its back, inside a transaction.
    c->begin();
    c->execute("INSERT INTO KOVRA.T VALUES (2, 7)");
    c->executeNative("DEALLOCATE ALL");
    const auto dropped = PgConnection::counters();
    EXPECT_EQ(row(*c, 2), "ID,PESO,|2|7");
    EXPECT_EQ(PgConnection::counters().prepared - dropped.prepared, 1u);
    c->commit();
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T"), "2");
    // A new session prepares its own.
    c.reset();
    c = db.open();
    const auto reopened = PgConnection::counters();
    EXPECT_EQ(row(*c, 2), "ID,PESO,|2|7");
    EXPECT_EQ(row(*c, 1), "ID,PESO,|1|20.5");
    EXPECT_EQ(PgConnection::counters().prepared - reopened.prepared, 1u);
}

// A bind the statement gives no type to (":X IS NULL") is read as text, also inside a
// transaction; a statement the server cannot prepare there is undone alone.
TEST_F(PgConnectionTest, UntypedBindsAndRefusedStatementsInsideATransaction)
{
    c->execute("CREATE TABLE KOVRA.T (ID NUMBER(10))");
    c->begin();
    c->execute("INSERT INTO KOVRA.T VALUES (1)");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T WHERE :X IS NULL", {{"X", db::Value()}}), "1");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T WHERE :X IS NULL", {{"X", std::string("a")}}), "0");
    EXPECT_THAT(errorOf(*c, "SELECT * FROM KOVRA.NADA"), StartsWith("ORA-00942"));
    EXPECT_THAT(errorOf(*c, "SELECT NADA FROM KOVRA.T WHERE ID = :I", {{"I", 1}}), StartsWith("ORA-00904"));
    c->execute("INSERT INTO KOVRA.T VALUES (2)");
    EXPECT_TRUE(c->inTransaction());
    c->commit();
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T WHERE :X IS NULL", {{"X", db::Value()}}), "2");
}

TEST_F(PgConnectionTest, SavepointsCommitOnlyWhatTheyStarted)
{
    c->execute("CREATE TABLE KOVRA.T (ID NUMBER(10))");
    int ran = 0;
    c->begin();
    c->execute("INSERT INTO KOVRA.T VALUES (1)");
    c->savepoint("SP1");
    c->execute("INSERT INTO KOVRA.T VALUES (2)");
    c->afterCommit([&] { ++ran; }); // dropped with the savepoint's work
    c->rollbackToSavepoint("SP1");
    c->savepoint("SP2");
    c->execute("INSERT INTO KOVRA.T VALUES (3)");
    c->afterCommit([&] { ran += 10; });
    c->releaseSavepoint("SP2");
    EXPECT_EQ(ran, 0);
    c->commit();
    EXPECT_EQ(ran, 10);
    EXPECT_EQ(one(*c, "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM KOVRA.T"), "1,3");
    // A savepoint outside a transaction begins one; releasing it commits (the embedded engine's rule).
    c->savepoint("OUTER1");
    EXPECT_TRUE(c->inTransaction());
    c->execute("INSERT INTO KOVRA.T VALUES (4)");
    c->releaseSavepoint("OUTER1");
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T"), "3");
    EXPECT_THROW(c->savepoint("X; DROP TABLE KOVRA.T"), DatabaseError);
    // The same as statements, as a caller may write them.
    c->execute("BEGIN");
    c->execute("INSERT INTO KOVRA.T VALUES (5)");
    c->execute("SAVEPOINT S1");
    c->execute("INSERT INTO KOVRA.T VALUES (6)");
    c->execute("ROLLBACK TO SAVEPOINT S1");
    c->execute("RELEASE SAVEPOINT S1");
    c->execute("COMMIT");
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(one(*c, "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM KOVRA.T"), "1,3,4,5");
}

TEST_F(PgConnectionTest, ASiblingSeesOnlyCommittedRowsAndLocksWithNowait)
{
    c->execute("CREATE TABLE KOVRA.T (ID NUMBER(10), V NUMBER(10))");
    c->execute("INSERT INTO KOVRA.T VALUES (1, 0)");
    auto other = c->openSibling();
    c->begin();
    c->execute("UPDATE KOVRA.T SET V = 5 WHERE ID = 1");
    EXPECT_EQ(one(*other, "SELECT V FROM KOVRA.T WHERE ID = 1"), "0"); // READ COMMITTED
    other->begin();
    EXPECT_THAT(errorOf(*other, "SELECT V FROM KOVRA.T WHERE ID = 1 FOR UPDATE NOWAIT"), StartsWith("ORA-00054"));
    EXPECT_TRUE(other->inTransaction()); // the refusal undid its statement only
    other->rollback();
    c->commit();
    EXPECT_EQ(one(*other, "SELECT V FROM KOVRA.T WHERE ID = 1"), "5");
}

TEST_F(PgConnectionTest, SequencesNeverRollBack)
{
    c->execute("CREATE SEQUENCE KOVRA_VEN.SEQ_RECEPCAO");
    c->begin();
    EXPECT_EQ(one(*c, "SELECT KOVRA_VEN.SEQ_RECEPCAO.NEXTVAL FROM DUAL"), "1");
    c->rollback();
    EXPECT_EQ(one(*c, "SELECT KOVRA_VEN.SEQ_RECEPCAO.NEXTVAL FROM DUAL"), "2");
    EXPECT_EQ(one(*c, "SELECT KOVRA_VEN.SEQ_RECEPCAO.CURRVAL FROM DUAL"), "2");
    auto other = c->openSibling();
    EXPECT_EQ(one(*other, "SELECT KOVRA_VEN.SEQ_RECEPCAO.NEXTVAL FROM DUAL"), "3");
}

struct ErrorCase {
    const char* name;
    const char* sql;
    const char* code;
};

class PgErrorCodes : public PgConnectionTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(PgErrorCodes, ServerRefusalSpeaksOra)
{
    c->execute("CREATE TABLE KOVRA.PAI (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(3) NOT NULL)");
    c->execute("CREATE TABLE KOVRA.FILHO (ID NUMBER(10), PAI NUMBER(10) REFERENCES KOVRA.PAI (ID))");
    c->execute("INSERT INTO KOVRA.PAI VALUES (1, 'a')");
    c->execute("INSERT INTO KOVRA.FILHO VALUES (1, 1)");
    c->executeNative("CREATE FUNCTION kovra.recusa() RETURNS numeric LANGUAGE plpgsql AS "
                     "$$ BEGIN RAISE EXCEPTION 'ORA-20001: Caixa já recebida'; END $$");
    c->executeNative(
        "CREATE FUNCTION kovra.busca() RETURNS numeric LANGUAGE plpgsql AS "
        "$$ DECLARE x numeric; BEGIN SELECT id INTO STRICT x FROM kovra.pai WHERE id = 0; RETURN x; END $$");
    const std::string e = errorOf(*c, GetParam().sql);
    EXPECT_THAT(e, StartsWith(GetParam().code)) << e;
}

const ErrorCase kErrors[] = {
    {"UniqueKey", "INSERT INTO KOVRA.PAI VALUES (1, 'b')", "ORA-00001"},
    {"NotNull", "INSERT INTO KOVRA.PAI VALUES (2, '')", "ORA-01400: cannot insert NULL into (KOVRA.PAI.NOME)"},
    {"TooLarge", "INSERT INTO KOVRA.PAI VALUES (3, 'abcd')", "ORA-12899"},
    {"ParentKeyNotFound", "INSERT INTO KOVRA.FILHO VALUES (2, 9)", "ORA-02291"},
    {"ChildRecordFound", "DELETE KOVRA.PAI WHERE ID = 1", "ORA-02292"},
    {"TextThatIsNoNumber", "SELECT 'abc' + 1 FROM DUAL", "ORA-01722"},
    {"DivisionByZero", "SELECT 1 / 0 FROM DUAL", "ORA-01476"},
    {"NoSuchTable", "SELECT * FROM KOVRA.NADA", "ORA-00942"},
    {"NoSuchColumn", "SELECT NADA FROM KOVRA.PAI", "ORA-00904"},
    {"RoutineError", "SELECT KOVRA.RECUSA() FROM DUAL", "ORA-20001: Caixa já recebida"},
    {"NoDataFound", "SELECT KOVRA.BUSCA() FROM DUAL", "ORA-01403: no data found"},
    {"UnboundVariable", "SELECT :NADA FROM DUAL", "ORA-01008"},
    {"ConnectBy", "SELECT ID FROM KOVRA.PAI CONNECT BY PRIOR ID = ID", "ORA-00900"},
    {"BlockWithDeclarations", "DECLARE X NUMBER; BEGIN NULL; END;", "ORA-06550"},
};

std::string errorCaseName(const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Codes, PgErrorCodes, ::testing::ValuesIn(kErrors), errorCaseName);

TEST_F(PgConnectionTest, BlocksAreAtomicAndTheirCommitIsConfined)
{
    c->execute("CREATE TABLE KOVRA.T (ID NUMBER(10) PRIMARY KEY)");
    EXPECT_THAT(errorOf(*c, "BEGIN INSERT INTO KOVRA.T VALUES (:A); INSERT INTO KOVRA.T VALUES (:A); END;", {{"A", 1}}),
                StartsWith("ORA-00001"));
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T"), "0");
    c->begin();
    c->execute("BEGIN INSERT INTO KOVRA.T VALUES (1); COMMIT; END;");
    c->rollback(); // the block's COMMIT did not commit the caller's transaction
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T"), "0");
    c->execute("BEGIN INSERT INTO KOVRA.T VALUES (2); COMMIT; END;");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T"), "1");
}

// A package's routines are the server's functions SCHEMA.PKG__ROUTINE: called inside SQL (with or
// without arguments), as a block's statement (procedures), and read as tables through TABLE().
TEST_F(PgConnectionTest, PackageRoutinesAreTheServersFunctions)
{
    c->execute("CREATE TABLE KOVRA.T (ID NUMBER(10) PRIMARY KEY)");
    c->executeNative(
        "CREATE FUNCTION kovra.pkg_t__dobro(x numeric) RETURNS numeric LANGUAGE sql AS $$ SELECT 2 * x $$");
    c->executeNative("CREATE FUNCTION kovra.pkg_t__sete() RETURNS numeric LANGUAGE sql AS $$ SELECT 7::numeric $$");
    c->executeNative("CREATE FUNCTION kovra.pkg_t__grava(x numeric) RETURNS void LANGUAGE plpgsql AS $$ BEGIN "
                     "IF x < 0 THEN RAISE EXCEPTION 'ORA-20999: Negativo: %', x; END IF; "
                     "INSERT INTO kovra.t VALUES (x); END $$");
    c->executeNative("CREATE FUNCTION kovra.pkg_t__linhas(n numeric) RETURNS TABLE (id numeric, nome text) "
                     "LANGUAGE sql AS $$ SELECT g::numeric, 'L' || g FROM generate_series(1, n::int) g $$");
    struct Case {
        const char* sql;
        std::string expected;
    };
    const Case cases[] = {
        {"SELECT KOVRA.PKG_T.DOBRO(:X) FROM DUAL", "42"},
        {"SELECT kovra.pkg_t.Sete V FROM DUAL", "7"},
        {"SELECT KOVRA.PKG_T.SETE + KOVRA.PKG_T.DOBRO(1) FROM DUAL", "9"},
        {"SELECT COUNT(*) FROM TABLE(KOVRA.PKG_T.LINHAS(:X)) T", "21"},
        {"SELECT MAX(T.NOME) FROM KOVRA.T X, TABLE(KOVRA.PKG_T.LINHAS(3)) T", "<null>"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.sql);
        EXPECT_EQ(one(*c, cs.sql, {{"X", 21}}), cs.expected);
    }
    c->execute("BEGIN KOVRA.PKG_T.GRAVA(:X); kovra.pkg_t.grava(2); END;", {{"X", 1}});
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T"), "2");
    // A procedure's refusal undoes the whole block and keeps its ORA- text.
    EXPECT_EQ(errorOf(*c, "BEGIN KOVRA.PKG_T.GRAVA(3); KOVRA.PKG_T.GRAVA(-1); END;"), "ORA-20999: Negativo: -1");
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T"), "2");
    // Only a call stands alone in a block.
    EXPECT_THAT(errorOf(*c, "BEGIN KOVRA.PKG_T.GRAVA(4) + 1; END;"), StartsWith("ORA-06550"));
    EXPECT_EQ(one(*c, "SELECT COUNT(*) FROM KOVRA.T"), "2");
}

// The dialect's number conversions by the session's decimal mark run in every row a statement
// turns a number into text or a text into a number: the server must write them into the statement
// (a function it calls instead runs a plan of its own each time, some twenty times as long).
TEST_F(PgConnectionTest, TheSessionsNumberConversionsAreWrittenIntoTheStatement)
{
    c->executeNative("CREATE FUNCTION kovra.plano(q text) RETURNS text LANGUAGE plpgsql AS $$ DECLARE l text; "
                     "t text := ''; BEGIN FOR l IN EXECUTE 'EXPLAIN (VERBOSE, COSTS OFF) ' || q LOOP "
                     "t := t || l || chr(10); END LOOP; RETURN t; END $$");
    struct Case {
        const char* expression;
        const char* called; // the function that must not stay a call (the plan names those of
                            // the session's search path without their schema)
    };
    const Case cases[] = {
        {"kovra_dialect.to_char(g::numeric / 4)", "to_char("},
        {"kovra_dialect.ora_nvl(NULLIF('x', 'x'), g::numeric)", "to_char("},
        {"kovra_dialect.ora_session_num(g::text)", "ora_session_num("},
        {"kovra_dialect.as_number(g::text)", "as_number("},
        {"kovra_dialect.as_operand(g::text)", "as_operand("},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.expression);
        const std::string plan = one(*c, "SELECT KOVRA.PLANO(:Q) FROM DUAL",
                                     {{"Q", std::string("SELECT ") + cs.expression + " FROM generate_series(1, 3) g"}});
        EXPECT_THAT(plan, HasSubstr("generate_series"));
        EXPECT_THAT(plan, Not(HasSubstr(cs.called))) << plan;
        EXPECT_THAT(plan, Not(HasSubstr("ora_session_decimal(")));
    }
    // And they still write and read the session's mark.
    c->executeNative("SELECT set_config('kovra.nls_numeric_characters', ''',.''', false)");
    EXPECT_EQ(one(*c, "SELECT TO_CHAR(ID / 4) || '|' || TO_NUMBER('2,5') * 2 FROM (SELECT 10 ID FROM DUAL)"), "2,5|5");
}

} // namespace
