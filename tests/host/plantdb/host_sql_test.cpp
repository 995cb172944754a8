// Statements run from outside through "kovra-host sql :memory:", each with the result Oracle gives
// it: the rows as the console prints them, or the Oracle error code.
#include "support/engines.h"
#include "support/pg_database.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace {

// Three small tables: T (items with a group and a weight), U (rows of T, one of them tagged 'z'),
// V (rows of U).
const char* const kSetup = "CREATE TABLE KOVRA.T (ID NUMBER, G VARCHAR2(10), PESO NUMBER(12,3))\n"
                           "INSERT INTO KOVRA.T VALUES (1, 'a', 1.5)\n"
                           "INSERT INTO KOVRA.T VALUES (2, 'a', 2.25)\n"
                           "INSERT INTO KOVRA.T VALUES (3, 'b', 4)\n"
                           "CREATE TABLE KOVRA.U (ID NUMBER, T_ID NUMBER, W VARCHAR2(10))\n"
                           "INSERT INTO KOVRA.U VALUES (10, 1, 'z')\n"
                           "INSERT INTO KOVRA.U VALUES (11, 2, 'q')\n"
                           "CREATE TABLE KOVRA.V (ID NUMBER, U_ID NUMBER)\n"
                           "INSERT INTO KOVRA.V VALUES (100, 10)\n";

struct SqlCase {
    const char* name;
    std::string input;  // statements after the setup, one a line
    std::string output; // what the console prints (a prefix when it ends with "...")
    const char* error;  // the Oracle code every failing statement gives; "" when none fails
};

std::string nested(int levels)
{
    return "SELECT " + std::string(static_cast<std::size_t>(levels), '(') + "1" +
           std::string(static_cast<std::size_t>(levels), ')') + " X FROM DUAL\n";
}

const SqlCase kCases[] = {
    // Text in arithmetic and compared with numbers: Oracle's implicit conversion.
    {"TextThatIsNoNumberInArithmetic", "SELECT 'a' + 1 FROM DUAL\n", "", "ORA-01722"},
    {"TextThatIsNoNumberComparedWithANumber", "SELECT 1 X FROM DUAL WHERE 'x' = 1\n", "", "ORA-01722"},
    {"TextThatIsANumberConverts",
     "SELECT '10' + 1 A, CASE WHEN '10' = 10 THEN 'S' END B, CASE WHEN ' 10' = 10 THEN 'S' END C, "
     "CASE WHEN '1.0' = 1 THEN 'S' END D, 3 * '2' E FROM DUAL\n",
     "A\tB\tC\tD\tE\n11\tS\tS\tS\t6\n", ""},
    // Declared sizes.
    {"TextLongerThanItsColumnIsRefused",
     "INSERT INTO KOVRA.T (ID, G) VALUES (9, 'abcdefghijk')\nSELECT COUNT(*) N FROM KOVRA.T\n", "N\n3\n", "ORA-12899"},
    {"TextSizeCountsCharacters",
     "INSERT INTO KOVRA.T (ID, G) VALUES (9, 'çãõáéíóúâê')\nSELECT G FROM KOVRA.T WHERE ID = 9\n", "G\nçãõáéíóúâê\n",
     ""},
    {"NumberPastItsPrecisionIsRefused",
     "CREATE TABLE KOVRA.N (A NUMBER(3), B NUMBER(5,2))\nINSERT INTO KOVRA.N (A) VALUES (1234)\n"
     "INSERT INTO KOVRA.N (B) VALUES (999.995)\nSELECT COUNT(*) N FROM KOVRA.N\n",
     "N\n0\n", "ORA-01438"},
    {"NumberIsStoredRoundedToItsScale",
     "CREATE TABLE KOVRA.N (ID NUMBER, A NUMBER(5,2), B NUMBER(5), C INTEGER)\n"
     "INSERT INTO KOVRA.N VALUES (1, 1.234, 1.5, 2.5)\nINSERT INTO KOVRA.N VALUES (2, -1.235, -1.5, -0.4)\n"
     "UPDATE KOVRA.N SET A = 2.005 WHERE ID = 1\nSELECT A, B, C FROM KOVRA.N ORDER BY ID\n",
     "A\tB\tC\n2,01\t2\t3\n-1,24\t-2\t0\n", ""},
    {"SizesDeclaredByAlterTableAddAreKept",
     "ALTER TABLE KOVRA.T ADD H VARCHAR2(2)\nINSERT INTO KOVRA.T (ID, H) VALUES (9, 'abc')\n"
     "ALTER TABLE KOVRA.T ADD COLUMN K NUMBER(5,2)\nINSERT INTO KOVRA.T (ID, K) VALUES (8, 1.234)\n"
     "INSERT INTO KOVRA.T (ID, G) VALUES (7, 'abcdefghijk')\nSELECT ID, H, K FROM KOVRA.T WHERE ID > 3\n",
     "ID\tH\tK\n8\t\t1,23\n", "ORA-12899"},
    {"TextInANumberColumnIsRefused", "INSERT INTO KOVRA.T (ID, PESO) VALUES (9, 'abc')\n", "", "ORA-01722"},
    {"WeightsSumAtTheirScale",
     "INSERT INTO KOVRA.T (ID, PESO) VALUES (4, 0.1004)\nINSERT INTO KOVRA.T (ID, PESO) VALUES (5, 0.2004)\n"
     "SELECT SUM(PESO) S FROM KOVRA.T WHERE ID > 3\n",
     "S\n0,3\n", ""},
    // Sequences: one value per row, however often the row names NEXTVAL.
    {"NextvalOncePerRow",
     "CREATE SEQUENCE KOVRA.S\nSELECT KOVRA.S.NEXTVAL A, KOVRA.S.NEXTVAL B FROM DUAL\n"
     "SELECT KOVRA.S.NEXTVAL, KOVRA.S.CURRVAL FROM DUAL\nSELECT KOVRA.S.NEXTVAL A FROM KOVRA.T ORDER BY 1\n",
     "A\tB\n1\t1\nNEXTVAL\tCURRVAL\n2\t2\nA\n3\n4\n5\n", ""},
    // Result names as Oracle names them.
    {"PseudoColumnsNamedAsOracleNamesThem",
     "SELECT USER /* who */, ID, ROWID FROM KOVRA.T WHERE ID = 1\nSELECT SYSDATE FROM DUAL\n",
     "USER\tID\tROWID\nKOVRA\t1\t1\nSYSDATE\n...", ""},
    // The parser's depth.
    {"DeepNestingWithinTheBound", nested(50), "X\n1\n", ""},
    {"NestingTenThousandLevelsIsRefused", nested(10000), "", "ORA-00900"},
    {"NestingAHundredThousandLevelsIsRefused", nested(100000), "", "ORA-00900"},
    // Oracle outer joins.
    {"OuterJoinKeepsRowsWithoutPartner",
     "SELECT T.ID, U.ID U_ID FROM KOVRA.T, KOVRA.U U WHERE T.ID = U.T_ID(+) ORDER BY T.ID\n",
     "ID\tU_ID\n1\t10\n2\t11\n3\t\n", ""},
    {"OuterJoinConstantConditionBelongsToTheJoin",
     "SELECT T.ID, U.ID U_ID FROM KOVRA.T, KOVRA.U U WHERE T.ID = U.T_ID(+) AND U.W(+) = 'z' ORDER BY T.ID\n",
     "ID\tU_ID\n1\t10\n2\t\n3\t\n", ""},
    {"ConditionWithoutTheMarkFiltersTheJoinedRows",
     "SELECT T.ID, U.ID U_ID FROM KOVRA.T, KOVRA.U U WHERE T.ID = U.T_ID(+) AND U.W = 'z' ORDER BY T.ID\n",
     "ID\tU_ID\n1\t10\n", ""},
    {"OuterJoinsChainedAcrossThreeTables",
     "SELECT T.ID, U.ID U_ID, V.ID V_ID FROM KOVRA.V V, KOVRA.U U, KOVRA.T WHERE U.ID = V.U_ID(+) AND "
     "T.ID = U.T_ID(+) AND T.ID < 3 ORDER BY T.ID\n",
     "ID\tU_ID\tV_ID\n1\t10\t100\n2\t11\t\n", ""},
    {"OuterJoinInsideAnInlineViewAndAGroupedQuery",
     "SELECT X.G, COUNT(X.U_ID) N FROM (SELECT T.G, U.ID U_ID FROM KOVRA.T, KOVRA.U U WHERE T.ID = U.T_ID(+)) X "
     "GROUP BY X.G ORDER BY X.G\n",
     "G\tN\na\t2\nb\t0\n", ""},
    {"OuterJoinUnderOrIsRefused", "SELECT T.ID FROM KOVRA.T, KOVRA.U U WHERE T.ID = U.T_ID(+) OR T.ID = 1\n", "",
     "ORA-01719"},
    {"TablesOuterJoinedToEachOtherAreRefused", "SELECT T.ID FROM KOVRA.T, KOVRA.U U WHERE T.ID(+) = U.T_ID(+)\n", "",
     "ORA-01468"},
    {"TwoTablesOuterJoinedBothWaysAreRefused",
     "SELECT T.ID FROM KOVRA.T, KOVRA.U U WHERE T.ID = U.T_ID(+) AND U.T_ID = T.ID(+)\n", "", "ORA-01416"},
    // ROWNUM.
    {"RownumEqualsOneOnAnOrderedInlineView",
     "SELECT ID FROM (SELECT ID FROM KOVRA.T ORDER BY ID DESC) WHERE ROWNUM = 1\n", "ID\n3\n", ""},
    {"RownumBelowAndUpTo",
     "SELECT ID FROM (SELECT ID FROM KOVRA.T ORDER BY ID DESC) WHERE ROWNUM <= 2\n"
     "SELECT ID FROM (SELECT ID FROM KOVRA.T ORDER BY ID DESC) WHERE ROWNUM < 2 AND ID > 0\n",
     "ID\n3\n2\nID\n3\n", ""},
    {"RownumPastTheFirstRowSelectsNothing",
     "SELECT ID FROM KOVRA.T WHERE ROWNUM > 1\nSELECT ID FROM KOVRA.T WHERE ROWNUM = 2\nSELECT COUNT(*) N FROM KOVRA.T WHERE ROWNUM > 0\n",
     "ID\nID\nN\n3\n", ""},
    {"RownumNumbersTheRowsOfAnOrderedInlineView",
     "SELECT ROWNUM SEQUENCIA, X.ID FROM (SELECT ID FROM KOVRA.T ORDER BY ID DESC) X\n",
     "SEQUENCIA\tID\n1\t3\n2\t2\n3\t1\n", ""},
    {"RownumLimitCutsTheRowsBeforeTheyAreCountedOrSorted",
     "SELECT COUNT(*) N FROM KOVRA.T WHERE ROWNUM <= 2\nSELECT ID FROM KOVRA.T WHERE ROWNUM <= 2 AND ID >= 2 ORDER BY ID DESC\n",
     "N\n2\nID\n3\n2\n", ""},
    {"RownumLimitOverAJoinCutsTheJoinedRowsBeforeTheyAreCountedOrSorted",
     "SELECT COUNT(*) N FROM KOVRA.T, KOVRA.U U WHERE ROWNUM <= 2\n"
     "SELECT T.ID FROM KOVRA.T, KOVRA.U U WHERE U.T_ID = T.ID AND T.ID = 1 AND ROWNUM <= 1 ORDER BY T.ID\n",
     "N\n2\nID\n1\n", ""},
    {"RownumLimitOverAnOuterJoinBeforeOrderByIsRefused",
     "SELECT T.ID FROM KOVRA.T, KOVRA.U U WHERE T.ID = U.T_ID(+) AND ROWNUM <= 2 ORDER BY T.ID\n", "", "ORA-00900"},
    // Analytic functions over aggregates.
    {"AnalyticFunctionsOverAggregates",
     "SELECT G, SUM(PESO) P, COUNT(*) OVER() N, SUM(DECODE(SUM(PESO), 0, 0, SUM(PESO) * 2)) OVER() D, "
     "MIN(MIN(ID)) OVER() M FROM KOVRA.T GROUP BY G ORDER BY G\n",
     "G\tP\tN\tD\tM\na\t3,75\t2\t15,5\t1\nb\t4\t2\t15,5\t1\n", ""},
    {"CountOverPartition", "SELECT ID, COUNT(1) OVER(PARTITION BY G) N FROM KOVRA.T ORDER BY ID\n",
     "ID\tN\n1\t2\n2\t2\n3\t1\n", ""},
    // ROWID as a hidden key.
    {"RowidSelectsTheRowItNames",
     "SELECT T.ROWID K, T.ID FROM KOVRA.T WHERE T.ID = 2\nSELECT ID FROM KOVRA.T WHERE ROWID = (SELECT ROWID FROM KOVRA.T "
     "WHERE ID = 3)\nUPDATE KOVRA.T SET G = 'c' WHERE ROWID = 1\nSELECT G FROM KOVRA.T WHERE ID = 1\n",
     "K\tID\n2\t2\nID\n3\nG\nc\n", ""},
};

using kovra::test::Engine;

// What the server engine does not yet answer as Oracle: defects of that engine, skipped (and so
// listed in the run) until they are mended. Never a second expected answer.
bool serverDefect(const std::string& name)
{
    static const std::set<std::string> defects = {
        // A ROWID on the server is a row version's address, not the number these cases print
        // (and it moves with an update of the row, which the second case makes).
        "PseudoColumnsNamedAsOracleNamesThem", // USER and SYSDATE are named so; ROWID's value differs
        "RowidSelectsTheRowItNames",
    };
    return defects.count(name) > 0;
}

class HostSql : public ::testing::TestWithParam<std::tuple<Engine, SqlCase>> {};

TEST_P(HostSql, GivesOraclesResult)
{
    const SqlCase& c = std::get<1>(GetParam());
    if (std::get<0>(GetParam()) == Engine::Postgres && serverDefect(c.name))
        GTEST_SKIP() << "not yet answered as Oracle on the server engine";
    // On the server, a database of the test run's cluster named by its connection string; the
    // password comes from the cluster's .pgpass file (PGPASSFILE), never from the command line.
    std::unique_ptr<kovra::test::PgTestDatabase> server;
    QString database = ":memory:";
    if (std::get<0>(GetParam()) == Engine::Postgres) {
        server = std::make_unique<kovra::test::PgTestDatabase>();
        database = QString::fromStdString(server->conninfo());
    }
    QProcess host;
    host.start(KOVRA_HOST_FILE, {"sql", database});
    ASSERT_TRUE(host.waitForStarted(10000));
    const std::string input = std::string(kSetup) + c.input;
    host.write(input.data(), static_cast<qint64>(input.size()));
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(60000));
    ASSERT_EQ(host.exitStatus(), QProcess::NormalExit) << "the host went down";
    const std::string out = host.readAllStandardOutput().toStdString();
    const std::string err = host.readAllStandardError().toStdString();
    if (c.output.size() >= 3 && c.output.compare(c.output.size() - 3, 3, "...") == 0)
        EXPECT_EQ(out.substr(0, c.output.size() - 3), c.output.substr(0, c.output.size() - 3));
    else
        EXPECT_EQ(out, c.output);
    if (*c.error) {
        EXPECT_EQ(host.exitCode(), 1);
        EXPECT_THAT(err, ::testing::HasSubstr(c.error));
        // Every failure is the one expected.
        for (std::size_t at = err.find("line "); at != std::string::npos; at = err.find("\nline ", at + 1))
            EXPECT_NE(err.find(c.error, at), std::string::npos) << err;
    } else {
        EXPECT_EQ(host.exitCode(), 0) << err;
        EXPECT_EQ(err, "");
    }
}

std::string hostCaseName(const ::testing::TestParamInfo<std::tuple<Engine, SqlCase>>& info)
{
    return kovra::test::engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Oracle, HostSql,
                         ::testing::Combine(::testing::ValuesIn(kovra::test::kEngines), ::testing::ValuesIn(kCases)),
                         hostCaseName);

TEST(HostSqlServer, AUriOpensTheServerAndABadOneIsRefusedWithoutItsPassword)
{
    kovra::test::PgTestDatabase server;
    const auto& dir = kovra::test::PgCluster::instance().dir();
    const std::string conninfo = server.conninfo();
    const std::string name = conninfo.substr(conninfo.rfind('=') + 1);
    QProcess host;
    host.start(KOVRA_HOST_FILE, {"sql", QString::fromStdString("postgresql://kovra@/" + name + "?host=" + dir)});
    ASSERT_TRUE(host.waitForStarted(10000));
    host.write("CREATE SEQUENCE KOVRA.SQ_T\nSELECT KOVRA.SQ_T.NEXTVAL N, SYSDATE - SYSDATE Z FROM DUAL\n");
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_EQ(host.readAllStandardOutput().toStdString(), "N\tZ\n1\t0\n");

    QProcess bad;
    bad.start(KOVRA_HOST_FILE, {"sql", QString::fromStdString("postgresql://kovra@/nada_" + name + "?host=" + dir)});
    ASSERT_TRUE(bad.waitForStarted(10000));
    bad.closeWriteChannel();
    ASSERT_TRUE(bad.waitForFinished(60000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_THAT(bad.readAllStandardError().toStdString(), ::testing::HasSubstr("ORA-12541"));
}

} // namespace
