// The engine's console behind "kovra-host sql DB".
#include "platform/db/clock.h"
#include "platform/oracle_sql/sql_console.h"

#include "test_support.h"

#include <gmock/gmock.h>

#include <sstream>

using namespace kovra;
using namespace kovra::sqlite;
using namespace kovra::sqlite::test;

// The input mixes statements with and without a semicolon, a comment, a blank line and blocks
// closed by a slash. Statements placed after a failing one show that the console carries on.
TEST(SqlConsole, RunsLinesAndBlocksPrintsResultSetsAndGoesOnAfterErrors)
{
    auto registry = std::make_shared<RoutineRegistry>();
    registry->addProcedure("KOVRA.PKG_KOVRA.SET_EMPRESA",
                           [](RoutineContext& ctx) { ctx.setPackageVariable("PKG_KOVRA.EMPRESA", ctx.arg(0)); });
    registry->addFunction("KOVRA.PKG_KOVRA.GET_EMPRESA",
                          [](RoutineContext& ctx) { return ctx.packageVariable("PKG_KOVRA.EMPRESA"); });
    auto dialect = std::make_shared<OracleDialect>(registry);
    // One second past noon (a day has 86400 seconds), so the printed 12:00:01 proves that seconds
    // are not dropped.
    db::ScopedClock clock([] { return 45356.5 + 1.0 / 86400; });
    auto c = SqliteConnection::open(":memory:", dialect);
    std::istringstream in("-- a comment line\n"
                          "CREATE TABLE KOVRA.T (ID NUMBER, NOME VARCHAR2(20), PESO NUMBER(10,3), D DATE);\n"
                          "\n"
                          "INSERT INTO KOVRA.T VALUES (1, 'um', 12.5, SYSDATE)\n"
                          "INSERT INTO KOVRA.T VALUES (2, NULL, NULL, NULL);\n"
                          "SELECT * FROM KOVRA.NAO_EXISTE\n"
                          "BEGIN\n"
                          "  KOVRA.PKG_KOVRA.SET_EMPRESA(3);\n"
                          "END;\n"
                          "/\n"
                          "select id, nome, peso, d, 'a' || chr(9) || 'b' tab from kovra.t order by id\n"
                          "SELECT KOVRA.PKG_KOVRA.GET_EMPRESA EMPRESA FROM DUAL;\n"
                          "BEGIN KOVRA.PKG_NAO_EXISTE.X; END;\n"
                          "/\n");
    std::ostringstream out, err;
    // The result counts the failures: the missing table and the unregistered procedure.
    EXPECT_EQ(runSqlConsole(*c, in, out, err), 2);
    // Tabs separate the columns, so the tab inside 'a' || chr(9) || 'b' is printed as a backslash
    // and a t. Nulls print as nothing, which leaves four tabs in a row after the 2, and 12.5
    // appears with a decimal comma.
    EXPECT_EQ(out.str(), "ID\tNOME\tPESO\tD\tTAB\n"
                         "1\tum\t12,5\t05/03/2024 12:00:01\ta\\tb\n"
                         "2\t\t\t\ta\\tb\n"
                         "EMPRESA\n"
                         "3\n");
    // Line numbers count the comment and the blank line too.
    EXPECT_THAT(err.str(), ::testing::HasSubstr("line 6: "));
    EXPECT_THAT(err.str(), ::testing::HasSubstr("ORA-00942: table or view does not exist: KOVRA.NAO_EXISTE"));
    EXPECT_THAT(err.str(), ::testing::HasSubstr("line 13: "));
    EXPECT_THAT(err.str(), ::testing::HasSubstr("KOVRA.PKG_NAO_EXISTE.X"));
}

// The input ends right after END; with no slash. The row read back through the same connection
// shows that the block ran, which a result of 0 alone would not prove.
TEST(SqlConsole, BlockWithoutItsSlashRunsAtTheEnd)
{
    auto c = openOracle(":memory:");
    std::istringstream in("CREATE TABLE KOVRA.T (ID NUMBER)\nBEGIN\n  INSERT INTO KOVRA.T VALUES (7);\nEND;\n");
    std::ostringstream out, err;
    EXPECT_EQ(runSqlConsole(*c, in, out, err), 0) << err.str();
    EXPECT_EQ(rows(c->execute("SELECT ID FROM KOVRA.T")), "7");
}
