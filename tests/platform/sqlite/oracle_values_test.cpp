// NUMBER as a decimal, DATE kept a date through expressions, the session's NLS settings, the
// limits of dates, texts and sequences, and the forms of ROWNUM: each statement against the
// answer Oracle documents.
#include "test_support.h"

#include "platform/oracle_sql/oracle_text.h"
#include "platform/oracle_sql/routines.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>

using namespace kovra;
using namespace kovra::sqlite;
using namespace kovra::sqlite::test;
using ::testing::HasSubstr;

namespace {

// Runs the statement for its error alone and drops its rows. A statement that succeeds gives "<no
// error>", which holds no ORA- code, so a check for a code fails on it and shows that text. Errors
// other than DatabaseError are returned as well, by their message.
std::string errorOf(db::Connection& c, const std::string& sql, const db::Params& params = {})
{
    try {
        c.execute(sql, params);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

// The rows of a query, or the error it gives.
std::string rowsOrError(db::Connection& c, const std::string& sql, const db::Params& params = {})
{
    // Answer and refusal come back through one string, so a table can list both kinds of outcome
    // in the same column. A refusal is told apart by its ORA- code.
    try {
        return rows(c.execute(sql, params));
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The plant's session routine KOVRA.SET_NLS_PARAMETERS as each engine keeps it: the decimal comma
// and group point, Portuguese names, dates as dd/mm/yyyy.
std::shared_ptr<db::Connection> plantSession(Engine engine)
{
    // Makes the routine known without calling it. The session therefore starts with the default
    // settings, and a test that wants the plant's marks has to run kPlantSession first. The
    // registry is filled before it is handed to openOracle().
    if (engine == Engine::Sqlite) {
        auto registry = std::make_shared<RoutineRegistry>();
        registry->addProcedure("KOVRA.SET_NLS_PARAMETERS", [](RoutineContext& ctx) {
            ctx.setNls("NLS_NUMERIC_CHARACTERS", ",.");
            ctx.setNls("NLS_DATE_LANGUAGE", "BRAZILIAN PORTUGUESE");
            ctx.setNls("NLS_DATE_FORMAT", "DD/MM/YYYY");
        });
        return openOracle(":memory:", registry);
    }
    auto c = openEngine(engine);
    // The routine is created in the server's own language, past the translation of Oracle's SQL.
    // The last argument of set_config is false, so a setting lasts for the session and not just
    // for the current transaction. The cast is to a reference: a connection of another type throws
    // instead of giving a null pointer.
    dynamic_cast<postgres::PgConnection&>(*c).executeNative(
        "CREATE FUNCTION kovra.set_nls_parameters() RETURNS void LANGUAGE plpgsql AS $$ BEGIN "
        "PERFORM set_config('kovra.nls_numeric_characters', ',.', false); "
        "PERFORM set_config('kovra.nls_date_language', 'BRAZILIAN PORTUGUESE', false); "
        "PERFORM set_config('kovra.nls_date_format', 'DD/MM/YYYY', false); END $$");
    return c;
}

// Two weights of an order item as the plant keeps them, and a text column beside them.
std::shared_ptr<db::Connection> plant(Engine engine)
{
    // Builds the table from nothing, so the connection must come from a database that does not
    // hold it yet. The two rows are chosen to make wrong conversions visible, and the expected
    // results throughout this file are computed from them.
    auto c = plantSession(engine);
    c->execute("CREATE TABLE KOVRA_VEN.ITEM_PEDIDO (ID NUMBER(10), PESO NUMBER(15,3), CODIGO VARCHAR2(10), "
               "DATA_PRODUCAO DATE)");
    // Row 1 weighs 10.1 and was produced on 12/12/2026, which is day 46368. Results such as
    // date:46413 (45 days later) and date:46369 (one day later) count from here.
    c->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO VALUES (1, 10.1, '1001', TO_DATE('12/12/2026', 'DD/MM/YYYY'))");
    // Row 2 brings the weights to a sum of 30.3. Its code '999' is smaller than '1001' as a number
    // and greater as a text, so a comparison made in the wrong type selects different rows. Its
    // date is NULL.
    c->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO VALUES (2, 20.2, '999', NULL)");
    // No test may take NEXTVAL from this sequence before the case that expects CURRVAL to be
    // refused with ORA-08002, as its name says.
    c->execute("CREATE SEQUENCE KOVRA_VEN.SQ_NUNCA_USADA");
    return c;
}

// One statement with its answer. The three first members are needed; page and setup may be left
// out of a row and are then null. The members point to literals, so copies of a case made for the
// test parameters stay valid.
struct Case {
    const char* name; // the case's name in the test's output
    const char* sql;
    // A text beginning with ORA- means that the statement must fail, and it is then looked for
    // inside the message. An empty text means a result without rows, while a row holding NULL is
    // written <null>.
    const char* expected;        // rows as test::rows() writes them, or the ORA code of the error
    const char* page = nullptr;  // the page of Oracle's documentation that gives the answer
    // Changes the data or the session for this case alone, since the test builds a new plant for
    // each case.
    const char* setup = nullptr; // a statement run on the plant before the case's own
};

// The sums, products and quotients here are picked where binary arithmetic shows. FLOOR((0.7 +
// 0.1) * 10) is 8 in decimal, but the same sum in doubles falls just below 0.8 and gives 7.
// CEIL((0.1 + 0.2) * 10) is 3, where doubles land just above and give 4. The comparisons of CODIGO
// rest on row 2: CODIGO > 1000 finds row 1 alone, while CODIGO > '1000' finds both, because '999'
// sorts after '1000' as a text.
const Case kCases[] = {
    // NUMBER is decimal: sums, comparisons, arithmetic and the numeric functions.
    {"SumEqualsWhatItAddsUpTo", "SELECT CASE WHEN SUM(PESO) = 30.3 THEN 1 ELSE 0 END FROM KOVRA_VEN.ITEM_PEDIDO", "1"},
    {"HavingOnADecimalSum", "SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO HAVING SUM(PESO) <> 30.3", ""},
    {"DifferenceOfEqualSumsIsZero", "SELECT TO_CHAR(SUM(PESO) - 30.3) FROM KOVRA_VEN.ITEM_PEDIDO", "0"},
    {"AverageIsDecimal", "SELECT AVG(PESO) FROM KOVRA_VEN.ITEM_PEDIDO", "15.15"},
    {"SumAsWindow", "SELECT SUM(PESO) OVER (ORDER BY ID) FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID", "10.1\n30.3"},
    {"FloorOfADecimalProduct", "SELECT FLOOR((0.7 + 0.1) * 10) FROM DUAL", "8"},
    {"CeilOfADecimalProduct", "SELECT CEIL((0.1 + 0.2) * 10) FROM DUAL", "3"},
    {"ModOfDecimals", "SELECT MOD(0.3, 0.1) FROM DUAL", "0"},
    {"ModOfDecimalsWithARest", "SELECT MOD(1.25, 0.5) FROM DUAL", "0.25"},
    {"ProductComparesAsDecimal", "SELECT CASE WHEN 1.1 * 3 = 3.3 THEN 1 ELSE 0 END FROM DUAL", "1"},
    {"DifferenceOfCloseValues", "SELECT TO_CHAR(30.3 - 30.2) FROM DUAL", ".1"},
    {"SumOfTenths", "SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 1 ELSE 0 END FROM DUAL", "1"},
    {"QuotientRoundsTo15Digits", "SELECT TO_CHAR(1 / 3) FROM DUAL", ".333333333333333"},
    {"QuotientsAsDecimals",
     "SELECT CASE WHEN 32 / 6 * 6 = 32 THEN 1 ELSE 0 END, CASE WHEN 0.3 / 0.1 = 3 THEN 1 ELSE 0 END, 10 / 4 FROM DUAL",
     "1|1|2.5"},
    {"RoundOfAProduct", "SELECT ROUND(1.005 * 1000) FROM DUAL", "1005"},
    {"ToCharOfASumWithMask", "SELECT TO_CHAR(SUM(PESO), 'FM9990D000') FROM KOVRA_VEN.ITEM_PEDIDO", "30.300"},
    {"IntegersExactTo18Digits", "SELECT TO_CHAR(TO_NUMBER('12345678901234567')) FROM DUAL", "12345678901234567"},
    {"IntegerPlusOneStaysExact", "SELECT TO_NUMBER('12345678901234567') + 1 FROM DUAL", "12345678901234568"},
    {"IntegerProductStaysExact", "SELECT 123456789 * 1000000000 FROM DUAL", "123456789000000000"},
    {"TextOperandConverted", "SELECT '10' + 1.5 FROM DUAL", "11.5"},
    {"TextOperandThatIsNoNumber", "SELECT 'abc' + 1 FROM DUAL", "ORA-01722"},
    {"NullOperandGivesNull", "SELECT 1 + NULL FROM DUAL", "<null>"},
    {"SignsAndPrecedence", "SELECT -2 * 3 + 10 - -1 FROM DUAL", "5"},
    {"LeftToRight", "SELECT 10 - 2 - 3, 12 / 2 * 3 FROM DUAL", "5|18"},
    {"ConcatenationAfterArithmetic", "SELECT 'N' || 1 + 2 FROM DUAL", "ORA-01722"},
    {"ArithmeticInsideConcatenation", "SELECT 'N' || (1 + 2) || '-' FROM DUAL", "N3-"},
    // A sign written against the operator before it is the operand's.
    {"SignRightAfterConcatenation", "SELECT 'X'||-0.25||'/'||+1 FROM DUAL", "X-.25/1",
     "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/Concatenation-Operator.html"},
    {"SignRightAfterInequality", "SELECT COUNT(*) FROM DUAL WHERE 2!=-1 AND 2^=-1 AND 2<>-1 AND -1<=-1", "1",
     "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/Comparison-Conditions.html"},
    {"StarIsNoProduct", "SELECT COUNT(*), MAX(I.ID) * 2 FROM KOVRA_VEN.ITEM_PEDIDO I", "2|4"},
    {"StarOfATable", "SELECT I.ID * 1 FROM KOVRA_VEN.ITEM_PEDIDO I WHERE I.ID = 2 - 1", "1"},
    // A text compared with a number compares as a number (Oracle converts the text).
    {"TextColumnGreaterThanANumber", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO > 1000 ORDER BY ID", "1"},
    {"TextColumnLessThanANumber", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE 1000 > CODIGO ORDER BY ID", "2"},
    {"TextColumnEqualToANumber", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO = 999", "2"},
    {"ExpressionOverATextColumn",
     "SELECT C FROM (SELECT NVL(CODIGO, 0) C FROM KOVRA_VEN.ITEM_PEDIDO) WHERE C > 9999 ORDER BY C", ""},
    {"ExpressionOverATextColumnEqual",
     "SELECT C FROM (SELECT NVL(CODIGO, 0) C FROM KOVRA_VEN.ITEM_PEDIDO) WHERE C = 1001", "1001"},
    {"AliasOfATextColumnGreater",
     "SELECT CODIGO FROM (SELECT NVL(CODIGO, 'x') CODIGO FROM KOVRA_VEN.ITEM_PEDIDO) WHERE CODIGO >= 999 ORDER BY 1",
     "1001\n999"},
    {"TextComparedWithTextStaysText", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO > '1000' ORDER BY ID", "1\n2"},
    // DATE stays a date through expressions; date minus date is days with their fraction.
    {"DatePlusDays", "SELECT DATA_PRODUCAO + 45 FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "date:46413"},
    {"TruncOfADateColumn", "SELECT TRUNC(D.DATA_PRODUCAO) FROM KOVRA_VEN.ITEM_PEDIDO D WHERE ID = 1", "date:46368"},
    {"NvlOfDates",
     "SELECT NVL(DATA_PRODUCAO, TO_DATE('01/01/2027', 'DD/MM/YYYY')) X FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID",
     "date:46368\ndate:46388"},
    {"GreatestOfDates", "SELECT GREATEST(DATA_PRODUCAO, DATA_PRODUCAO - 1) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "date:46368"},
    {"DecodeGivingADate", "SELECT DECODE(ID, 1, DATA_PRODUCAO + 1) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "date:46369"},
    {"CaseGivingADate",
     "SELECT CASE WHEN ID = 1 THEN ADD_MONTHS(DATA_PRODUCAO, 1) END AS V FROM KOVRA_VEN.ITEM_PEDIDO "
     "WHERE ID = 1",
     "date:46399"},
    {"LastDayIsADate", "SELECT LAST_DAY(DATA_PRODUCAO) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "date:46387"},
    {"DateMinusDateIsDays",
     "SELECT TO_DATE('13/12/2026 06:00', 'DD/MM/YYYY HH24:MI') - DATA_PRODUCAO FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "1.25"},
    {"LastDayOfTheCalendar", "SELECT TO_CHAR(TO_DATE('31/12/9999', 'DD/MM/YYYY'), 'DD/MM/YYYY') FROM DUAL",
     "31/12/9999"},
    {"PastTheLastYear", "SELECT TO_DATE('31/12/9999', 'DD/MM/YYYY') + 1 FROM DUAL", "ORA-01841"},
    {"PastTheLastYearAsText", "SELECT TO_CHAR(TO_DATE('31/12/9999', 'DD/MM/YYYY') + 1, 'DD/MM/YYYY') FROM DUAL",
     "ORA-01841"},
    {"SysdatePlusAHugeNumber", "SELECT SYSDATE + 1e15 FROM DUAL", "ORA-01841"},
    {"SysdatePlusTheLargestNumbers", "SELECT TO_CHAR(SYSDATE + 1e300, 'DD/MM/YYYY') FROM DUAL", "ORA-01841"},
    {"AddMonthsBeforeTheFirstYear", "SELECT ADD_MONTHS(SYSDATE - 1e6, 1) FROM DUAL", "ORA-01841"},
    {"AddMonthsOfTheSmallestInteger", "SELECT ADD_MONTHS(TRUNC(SYSDATE), -2147483648) FROM DUAL", "ORA-01841"},
    {"TruncOfADateBeforeTheFirstYear", "SELECT TRUNC(SYSDATE - 1e7, 'D') FROM DUAL", "ORA-01841"},
    // EXTRACT and LISTAGG.
    {"ExtractOfADate",
     "SELECT EXTRACT(YEAR FROM DATA_PRODUCAO), EXTRACT(MONTH FROM DATA_PRODUCAO), EXTRACT(DAY FROM DATA_PRODUCAO + 20)"
     " FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "2026|12|1"},
    {"ExtractHourOfADate", "SELECT EXTRACT(HOUR FROM SYSDATE) FROM DUAL", "ORA-30076"},
    {"ListaggInItsOrder", "SELECT LISTAGG(CODIGO, ', ') WITHIN GROUP (ORDER BY ID DESC) FROM KOVRA_VEN.ITEM_PEDIDO",
     "999, 1001"},
    {"ListaggPerGroup",
     "SELECT ID, LISTAGG(CODIGO) WITHIN GROUP (ORDER BY CODIGO) X FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY ID ORDER BY ID",
     "1|1001\n2|999"},
    {"ListaggOfNumbers", "SELECT LISTAGG(ID * 10, '-') WITHIN GROUP (ORDER BY PESO DESC) FROM KOVRA_VEN.ITEM_PEDIDO",
     "20-10"},
    // Texts of SQL hold 4,000 bytes at most.
    {"RpadCutAt4000Bytes", "SELECT LENGTH(RPAD('x', 2000000000)) FROM DUAL", "4000"},
    {"RpadOfTwoByteCharacters", "SELECT LENGTH(RPAD('ç', 3000, 'ç')) FROM DUAL", "2000"},
    // ROWNUM in expressions, and beside GROUP BY.
    {"RownumTimesTen", "SELECT ROWNUM * 10 FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY 1", "10\n20"},
    {"RownumPlusOne", "SELECT ROWNUM + 1 X FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY 1", "2\n3"},
    {"RownumConcatenated", "SELECT ROWNUM || '-' FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY 1", "1-\n2-"},
    {"RownumInCase", "SELECT CASE WHEN ROWNUM = 1 THEN 'primeiro' END FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY 1",
     "primeiro\n<null>"},
    {"TenTimesRownum", "SELECT 10 * ROWNUM FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY 1", "10\n20"},
    {"RownumAloneKeepsItsName", "SELECT ROWNUM, ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ROWNUM = 1", "1|1"},
    {"WindowFunctionMinusOne",
     "SELECT DENSE_RANK() OVER (ORDER BY CASE WHEN ID > 1 THEN CODIGO ELSE CODIGO || ':' || ID END) - 1 R"
     " FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID",
     "0\n1"},
    {"RownumWithGroupBy", "SELECT CODIGO, ROWNUM FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY CODIGO", "ORA-00979"},
    // A comma list before JOIN ... ON: the commas join from the left, so the ON sees every table
    // before it.
    {"JoinOnNamesATableOfTheCommaList",
     "SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO A, KOVRA_VEN.ITEM_PEDIDO B JOIN KOVRA_VEN.ITEM_PEDIDO C "
     "ON C.ID = A.ID",
     "4"},
    {"LeftJoinOnNamesATableOfTheCommaList",
     "SELECT A.ID, B.ID, C.CODIGO FROM KOVRA_VEN.ITEM_PEDIDO A, KOVRA_VEN.ITEM_PEDIDO B "
     "LEFT JOIN KOVRA_VEN.ITEM_PEDIDO C ON C.ID = A.ID AND C.ID = 1 WHERE B.ID = 2 ORDER BY A.ID",
     "1|2|1001\n2|2|<null>"},
    {"OuterJoinMarkBesideOtherTables",
     "SELECT A.ID, B.ID, C.ID FROM KOVRA_VEN.ITEM_PEDIDO A, KOVRA_VEN.ITEM_PEDIDO B, KOVRA_VEN.ITEM_PEDIDO C "
     "WHERE B.ID = A.ID AND C.ID(+) = A.ID + 1 ORDER BY A.ID",
     "1|1|2\n2|2|<null>"},
    {"CommaBetweenTwoJoins",
     "SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO A JOIN KOVRA_VEN.ITEM_PEDIDO B ON B.ID = A.ID, "
     "KOVRA_VEN.ITEM_PEDIDO C JOIN KOVRA_VEN.ITEM_PEDIDO D ON D.ID = A.ID WHERE C.ID = 1",
     "2"},
    {"CommaAfterTheLastJoin",
     "SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO A JOIN KOVRA_VEN.ITEM_PEDIDO B ON B.ID = A.ID, "
     "KOVRA_VEN.ITEM_PEDIDO C WHERE C.ID = A.ID",
     "2"},
    {"CommaListJoinInSubqueries",
     "SELECT X.N, (SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO A, KOVRA_VEN.ITEM_PEDIDO B JOIN KOVRA_VEN.ITEM_PEDIDO C "
     "ON C.ID = A.ID WHERE A.ID = 1) M FROM (SELECT COUNT(*) N FROM KOVRA_VEN.ITEM_PEDIDO A, KOVRA_VEN.ITEM_PEDIDO B "
     "JOIN KOVRA_VEN.ITEM_PEDIDO C ON C.ID = A.ID AND C.ID = B.ID) X",
     "2|2"},
    {"ExtractFromBesideAJoin",
     "SELECT EXTRACT(YEAR FROM A.DATA_PRODUCAO), B.ID FROM KOVRA_VEN.ITEM_PEDIDO A JOIN KOVRA_VEN.ITEM_PEDIDO B "
     "ON B.ID = A.ID WHERE A.ID = 1",
     "2026|1"},
    // ROWID names the row it was read from.
    {"RowidOfASubquery",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ROWID = (SELECT ROWID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 2)", "2"},
    {"RowidInTheRowidsOfASubquery",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ROWID IN (SELECT P.ROWID FROM KOVRA_VEN.ITEM_PEDIDO P "
     "WHERE P.CODIGO = '999')",
     "2"},
    {"RowidThroughItsText",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO I WHERE I.ROWID = CHARTOROWID((SELECT ROWIDTOCHAR(O.ROWID) "
     "FROM KOVRA_VEN.ITEM_PEDIDO O WHERE O.ID = 1))",
     "1"},
    {"RowidsOfTwoAliasesCompared",
     "SELECT A.ID FROM KOVRA_VEN.ITEM_PEDIDO A, KOVRA_VEN.ITEM_PEDIDO B WHERE A.ROWID = B.ROWID AND B.ID = 2", "2"},
    {"RowidsAreDistinct", "SELECT COUNT(DISTINCT I.ROWID), COUNT(ROWIDTOCHAR(ROWID)) FROM KOVRA_VEN.ITEM_PEDIDO I",
     "2|2"},
    {"OrderByRowidIsTheOrderRowsWereWritten", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO I ORDER BY I.ROWID DESC", "2\n1"},
    // A quoted name in upper case is the unquoted name; one in another case is its own.
    {"QuotedUpperCaseNameIsTheColumn",
     "SELECT \"CODIGO\", X.\"ID\" FROM (SELECT I.CODIGO, I.ID FROM KOVRA_VEN.ITEM_PEDIDO I WHERE I.ID = 1) X",
     "1001|1"},
    {"QuotedAliasKeepsItsCase",
     "SELECT \"Código\" || '-' || \"QTD\" FROM (SELECT CODIGO \"Código\", ID QTD FROM KOVRA_VEN.ITEM_PEDIDO "
     "WHERE ID = 2)",
     "999-2"},
    {"LayoutColumnsOverTheirStatement",
     "SELECT RPAD(\"CODIGO\", 6) AS X1, TO_CHAR(\"PESO\", '99990D000') AS X1 FROM (SELECT P.CODIGO, P.PESO "
     "FROM KOVRA_VEN.ITEM_PEDIDO P JOIN KOVRA_VEN.ITEM_PEDIDO Q ON Q.ID = P.ID WHERE P.ID = 1)",
     "1001  |    10.100"},
};

// Oracle's documentation pages the cases below take their answers from.
constexpr const char* kNlsDateFormat =
    "https://docs.oracle.com/en/database/oracle/oracle-database/12.2/refrn/NLS_DATE_FORMAT.html";
// Like the other page constants, this goes into the message of a failing test and into nothing
// else, so changing one does not alter what is checked.
constexpr const char* kToCharDate = "https://docs.oracle.com/cd/A83908_02/NT816EE/DOC/server.816/a76989/functi99.htm";
constexpr const char* kToDate = "https://docs.oracle.com/database/122/SQLRF/TO_DATE.htm";
constexpr const char* kScalarSubquery = "https://docs.oracle.com/cd/B10500_01/server.920/a96540/expressions11a.htm";
constexpr const char* kOra01427 = "https://docs.oracle.com/error-help/db/ora-01427";
constexpr const char* kOra01756 = "https://docs.oracle.com/error-help/db/ora-01756";
constexpr const char* kOra01740 = "https://docs.oracle.com/error-help/db/ora-01740";
constexpr const char* kOra01742 = "https://docs.oracle.com/error-help/db/ora-01742";
constexpr const char* kOra01847 = "https://docs.oracle.com/error-help/db/ora-01847";
constexpr const char* kOra00918 = "https://docs.oracle.com/error-help/db/ora-00918";
constexpr const char* kFormatModels =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/Format-Models.html";
constexpr const char* kDatetimeArithmetic =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/Datetime-and-Interval-Arithmetic.html";

// Dates turned into text and read from text by the session's NLS_DATE_FORMAT, which is
// 'DD/MM/YYYY' in the plant's sessions (KOVRA.SET_NLS_PARAMETERS) and from the start.
const Case kDateTextCases[] = {
    {"DateConcatenatedAsTheSessionWritesIt", "SELECT 'VAL: ' || DATA_PRODUCAO FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "VAL: 12/12/2026", kNlsDateFormat},
    {"DateExpressionConcatenated",
     "SELECT 'VALIDADE: ' || (DATA_PRODUCAO + 45) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "VALIDADE: 26/01/2027",
     kNlsDateFormat},
    {"DateWithATimeConcatenated", "SELECT TO_DATE('14/04/2024 10:30', 'DD/MM/YYYY HH24:MI') || ' h' FROM DUAL",
     "14/04/2024 h", kNlsDateFormat},
    {"NullDateConcatenated", "SELECT 'VAL: ' || DATA_PRODUCAO FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 2",
     "VAL: ", kNlsDateFormat},
    {"ToCharOfADateWithoutAMask", "SELECT TO_CHAR(DATA_PRODUCAO) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "12/12/2026",
     kToCharDate},
    // A date through NVL, a scalar subquery or an inline view stays a date.
    {"NvlOfNullAndADateIsADate",
     "SELECT NVL(NULL, DATA_PRODUCAO), 'V: ' || NVL(NULL, DATA_PRODUCAO + 1) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "date:46368|V: 13/12/2026", "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/NVL.html"},
    {"ScalarSubqueryOfADateIsADate",
     "SELECT (SELECT MAX(DATA_PRODUCAO) FROM KOVRA_VEN.ITEM_PEDIDO), "
     "'V: ' || (SELECT MIN(DATA_PRODUCAO) FROM KOVRA_VEN.ITEM_PEDIDO) FROM DUAL",
     "date:46368|V: 12/12/2026", kScalarSubquery},
    {"DateColumnOfAnInlineView",
     "SELECT X.VALIDADE, 'V: ' || X.VALIDADE FROM (SELECT NVL(DATA_PRODUCAO, SYSDATE) + 45 VALIDADE "
     "FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1) X",
     "date:46413|V: 26/01/2027", kNlsDateFormat},
    {"DateColumnOfAnInlineViewComparedWithAText",
     "SELECT COUNT(*) FROM (SELECT TRUNC(DATA_PRODUCAO) DIA_PRODUCAO FROM KOVRA_VEN.ITEM_PEDIDO) V "
     "WHERE V.DIA_PRODUCAO = '12/12/2026'",
     "1", kNlsDateFormat},
    {"ToCharOfNullAndOfAText",
     "SELECT NVL(TO_CHAR(NULL), 'x'), TO_CHAR('12,5'), TO_CHAR(CODIGO) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "x|12,5|1001", "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/TO_CHAR-character.html"},
    {"ToCharOfADateExpressionWithoutAMask",
     "SELECT TO_CHAR(TRUNC(DATA_PRODUCAO) + 1) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "13/12/2026", kToCharDate},
    {"ToCharOfANumberWithoutAMaskStaysANumber", "SELECT TO_CHAR(ID * 1.5) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "1.5", kToCharDate},
    // Month names read in the session's language (the plant's, Portuguese), or in the one the
    // call names.
    {"MonthNamesReadInTheSessionsLanguage",
     "SELECT TO_DATE('05 março 2024', 'DD MONTH YYYY'), TO_DATE('01-Dez-24', 'DD-Mon-RR') FROM DUAL",
     "date:45356|date:45627", kToDate},
    {"DateMasksInTheLanguageTheyName",
     "SELECT TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE=ENGLISH'), "
     "TO_DATE('01-JAN-2024', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE = ENGLISH') FROM DUAL",
     "05-MAR-2024|date:45292", kToDate},
    {"DateEqualToAText", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE DATA_PRODUCAO = '12/12/2026'", "1",
     kNlsDateFormat},
    {"TextEqualToADate", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE '12/12/2026' = DATA_PRODUCAO", "1",
     kNlsDateFormat},
    {"TruncatedDateEqualToAText", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE TRUNC(DATA_PRODUCAO) = '12/12/2026'", "1",
     kNlsDateFormat},
    {"DateAfterAText", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE DATA_PRODUCAO >= '01/12/2026'", "1", kNlsDateFormat},
    {"DateBeforeAText", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE DATA_PRODUCAO < '01/12/2026'", "", kNlsDateFormat},
    {"DateBetweenTwoTexts",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE DATA_PRODUCAO BETWEEN '01/12/2026' AND '31/12/2026'", "1",
     kNlsDateFormat},
    {"DatePlusDaysComparedWithAText", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE DATA_PRODUCAO + 45 = '26/01/2027'",
     "1", kNlsDateFormat},
    {"ToDateWithoutAMask", "SELECT TO_CHAR(TO_DATE('29/02/2024'), 'YYYY-MM-DD') FROM DUAL", "2024-02-29", kToDate},
};

// Date masks read as Oracle reads them, and differences of dates as numbers of days.
const Case kDateMaskCases[] = {
    {"TwoDigitYearsOfRR",
     "SELECT TO_CHAR(TO_DATE('14/04/49', 'DD/MM/RR'), 'DD/MM/YYYY'), TO_CHAR(TO_DATE('14/04/50', 'DD/MM/RR'), "
     "'DD/MM/YYYY') FROM DUAL",
     "14/04/2049|14/04/1950", kFormatModels},
    {"TimeAloneIsOnTheFirstDayOfTheCurrentMonth",
     "SELECT TO_CHAR(TO_DATE('10:30', 'HH24:MI'), 'DD HH24:MI'), CASE WHEN TO_CHAR(TO_DATE('10:30', 'HH24:MI'), "
     "'MM/YYYY') = TO_CHAR(SYSDATE, 'MM/YYYY') THEN 1 ELSE 0 END FROM DUAL",
     "01 10:30|1", kFormatModels},
    {"DifferenceWithATruncatedDateIsDays",
     "SELECT TO_DATE('13/12/2026 06:00', 'DD/MM/YYYY HH24:MI') - TRUNC(DATA_PRODUCAO) FROM KOVRA_VEN.ITEM_PEDIDO "
     "WHERE ID = 1",
     "1.25", kDatetimeArithmetic},
    {"DifferenceOfTruncatedSysdatesIsDays", "SELECT TRUNC(SYSDATE) - TRUNC(SYSDATE - 2) FROM DUAL", "2",
     kDatetimeArithmetic},
    {"SysdateMinusItsDayIsAFractionOfADay",
     "SELECT CASE WHEN SYSDATE - TRUNC(SYSDATE) >= 0 AND SYSDATE - TRUNC(SYSDATE) < 1 THEN 1 ELSE 0 END FROM DUAL", "1",
     kDatetimeArithmetic},
};

// A scalar subquery gives one row or none; more than one is refused.
const Case kSubqueryCases[] = {
    {"ScalarSubqueryOfTwoRowsInNvl", "SELECT NVL((SELECT 1 FROM KOVRA_VEN.ITEM_PEDIDO WHERE PESO > 0), 0) FROM DUAL",
     "ORA-01427", kOra01427},
    {"ScalarSubqueryOfTwoRowsCompared",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO = (SELECT CODIGO FROM KOVRA_VEN.ITEM_PEDIDO)", "ORA-01427",
     kOra01427},
    {"ScalarSubqueryOfTwoRowsInTheSelectList",
     "SELECT ID, (SELECT I.CODIGO C FROM KOVRA_VEN.ITEM_PEDIDO I WHERE I.ID >= O.ID) FROM KOVRA_VEN.ITEM_PEDIDO O "
     "ORDER BY ID",
     "ORA-01427", kOra01427},
    {"ScalarSubqueryOfOneRow",
     "SELECT ID, (SELECT I.CODIGO FROM KOVRA_VEN.ITEM_PEDIDO I WHERE I.ID = O.ID) C FROM KOVRA_VEN.ITEM_PEDIDO O "
     "ORDER BY ID",
     "1|1001\n2|999", kScalarSubquery},
    {"ScalarSubqueryOfNoRowIsNull", "SELECT NVL((SELECT 1 FROM KOVRA_VEN.ITEM_PEDIDO WHERE PESO > 100), 0) FROM DUAL",
     "0", kScalarSubquery},
    {"ScalarSubqueryOfAnAggregate",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = (SELECT MAX(ID) FROM KOVRA_VEN.ITEM_PEDIDO)", "2",
     kScalarSubquery},
    {"ScalarSubqueryOfGroupsIsRefused", "SELECT (SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY ID) FROM DUAL",
     "ORA-01427", kOra01427},
    {"ScalarSubqueryOfAnAggregatePerRow",
     "SELECT ID, (SELECT CASE WHEN MIN(I.PESO) = MAX(I.PESO) THEN 'UM' ELSE 'VARIOS' END FROM KOVRA_VEN.ITEM_PEDIDO I "
     "WHERE I.ID <= O.ID) FROM KOVRA_VEN.ITEM_PEDIDO O ORDER BY ID",
     "1|UM\n2|VARIOS", kScalarSubquery},
    {"ScalarSubqueryOfAnAggregateWithHavingOfNoRow",
     "SELECT NVL((SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO HAVING COUNT(*) > 5), -1) FROM DUAL", "-1",
     kScalarSubquery},
    {"ScalarSubqueryOfAnAnalyticCountIsRefused",
     "SELECT (SELECT COUNT(*) OVER () FROM KOVRA_VEN.ITEM_PEDIDO) FROM DUAL", "ORA-01427", kOra01427},
    {"ScalarSubqueryOverAnAggregateOfItsOwnSubqueryIsRefused",
     "SELECT (SELECT (SELECT MAX(PESO) FROM KOVRA_VEN.ITEM_PEDIDO) FROM KOVRA_VEN.ITEM_PEDIDO) FROM DUAL", "ORA-01427",
     kOra01427},
    {"ScalarSubqueryCutToItsFirstRow",
     "SELECT (SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ROWNUM = 1 AND ID = 2) FROM DUAL", "2", kScalarSubquery},
    {"SubqueryOfInTakesSeveralRows",
     "SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID IN (SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO)", "2",
     kScalarSubquery},
    {"SubqueryOfExistsTakesSeveralRows",
     "SELECT COUNT(*) FROM DUAL WHERE EXISTS (SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO)", "1", kScalarSubquery},
    {"SubqueryInFromTakesSeveralRows",
     "SELECT COUNT(*) FROM (SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO) X, (SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO) Y", "4",
     kScalarSubquery},
};

// Statements Oracle refuses as it reads them.
const Case kRefusalCases[] = {
    {"UnterminatedLiteral", "SELECT 'abc FROM DUAL", "ORA-01756", kOra01756},
    {"UnterminatedQuotedName", "SELECT 1 \"X FROM DUAL", "ORA-01740", kOra01740},
    {"UnterminatedComment", "SELECT 1 /* a comment FROM DUAL", "ORA-01742", kOra01742},
    {"DayPastTheThirtyFirst", "SELECT TO_DATE('32/01/2024', 'DD/MM/YYYY') FROM DUAL", "ORA-01847", kOra01847},
    {"AmbiguousColumn", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO A JOIN KOVRA_VEN.ITEM_PEDIDO B ON B.ID = A.ID",
     "ORA-00918", kOra00918},
};

// The second group of pages, for the tables on conversion, result types and the edges of numbers
// and texts. A constant must stand above the first table that names it.
constexpr const char* kComparisonRules =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/Data-Type-Comparison-Rules.html";
constexpr const char* kDecode = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/DECODE.html";
constexpr const char* kGreatest = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/GREATEST.html";
constexpr const char* kLeast = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/LEAST.html";
constexpr const char* kCaseExpressions =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/CASE-Expressions.html";
constexpr const char* kOra01426 = "https://docs.oracle.com/error-help/db/ora-01426";
constexpr const char* kConcat = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/CONCAT.html";
constexpr const char* kInitcap = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/INITCAP.html";
constexpr const char* kLike =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/Pattern-matching-Conditions.html";
constexpr const char* kUpper = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/UPPER.html";
constexpr const char* kSubstr = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/SUBSTR.html";

// Used as a setup, it replaces the code '999' of row 2. Read as a number '010' is 10, so CODIGO =
// 10, CODIGO IN (10) and 10 = CODIGO find row 2. Read as a text it is not '10', so CODIGO = '10'
// finds nothing. A comparison made in the wrong type gives the other answer.
constexpr const char* kCodeWithALeadingZero = "UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = '010' WHERE ID = 2";
// Gives row 2 a code that cannot be converted. A comparison with a number then has to fail with
// ORA-01722 instead of treating the row as unequal, while a comparison with the text 'abc' still
// finds row 2.
constexpr const char* kCodeThatIsNoNumber = "UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = 'abc' WHERE ID = 2";

// A text compared with a number is converted to a number, in a comparison and in an IN list.
const Case kNumberTextCases[] = {
    {"TextWithALeadingZeroEqualToANumber", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO = 10", "2",
     kComparisonRules, kCodeWithALeadingZero},
    {"NumberEqualToATextWithALeadingZero", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE 10 = CODIGO", "2",
     kComparisonRules, kCodeWithALeadingZero},
    {"TextWithALeadingZeroInAListOfNumbers", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO IN (10)", "2",
     kComparisonRules, kCodeWithALeadingZero},
    {"TextColumnInAListOfNumbers", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO IN (10, 1001) ORDER BY ID",
     "1\n2", kComparisonRules, kCodeWithALeadingZero},
    {"TextColumnNotInAListOfNumbers", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO NOT IN (10.0)", "1",
     kComparisonRules, kCodeWithALeadingZero},
    {"TextWithALeadingZeroComparedWithAText", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO = '10'", "",
     kComparisonRules, kCodeWithALeadingZero},
    {"TextInAListOfATextAndANumber", "SELECT CASE WHEN '1' IN ('1.0', 1) THEN 1 ELSE 0 END FROM DUAL", "1",
     kComparisonRules},
    {"TextThatIsNoNumberEqualToANumber", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO = 10", "ORA-01722",
     kComparisonRules, kCodeThatIsNoNumber},
    {"TextThatIsNoNumberInAListOfNumbers", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO IN (10, 20)", "ORA-01722",
     kComparisonRules, kCodeThatIsNoNumber},
    {"TextThatIsNoNumberComparedWithAText", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO = 'abc'", "2",
     kComparisonRules, kCodeThatIsNoNumber},
    {"NumberColumnEqualToATextThatIsNoNumber", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 'abc'", "ORA-01722",
     kComparisonRules},
    {"TextThatIsNoNumberLessThanANumberColumn", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO I WHERE 'abc' < I.PESO",
     "ORA-01722", kComparisonRules},
    {"NumberColumnInAListOfTextsThatAreNoNumbers", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID IN ('1', 'abc')",
     "ORA-01722", kComparisonRules},
    {"NumberColumnEqualToATextOfANumber", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = ' 2 '", "2",
     kComparisonRules},
    {"NumberColumnInAListOfTextsOfNumbers",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE PESO NOT IN ('10.1', '0') ORDER BY ID", "2", kComparisonRules},
    {"NumberColumnEqualToAnEmptyText", "SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = ''", "0",
     kComparisonRules},
};

// The type of DECODE, GREATEST, LEAST and CASE: DECODE's is its first result's, GREATEST's and
// LEAST's their first argument's; a CASE whose results are a number and a text is refused.
const Case kResultTypeCases[] = {
    {"DecodeTypedByItsFirstResult", "SELECT DECODE(2, 1, 1, 2, '02') FROM DUAL", "2", kDecode},
    {"DecodeDefaultThatIsNoNumber", "SELECT DECODE(10, 20, 10, 'DIVERSOS') FROM DUAL", "ORA-01722", kDecode},
    {"DecodeKeepsTheLeadingZeroOfAText", "SELECT DECODE(1, 1, '01', 2) FROM DUAL", "01", kDecode},
    {"DecodeTurnsALaterNumberIntoText", "SELECT DECODE(3, 1, '01', 2, 'X', 0.5) FROM DUAL", ".5", kDecode},
    {"GreatestOfATextAndANumberComparesTexts", "SELECT GREATEST('10', 9) FROM DUAL", "9", kGreatest},
    {"GreatestOfANumberAndATextComparesNumbers", "SELECT GREATEST(9, '10') FROM DUAL", "10", kGreatest},
    {"LeastOfATextAndANumber", "SELECT LEAST('abc', 1) FROM DUAL", "1", kLeast},
    {"CaseOfANumberAndAText", "SELECT CASE WHEN 1 = 1 THEN 1 ELSE 'a' END FROM DUAL", "ORA-00932", kCaseExpressions},
    {"SimpleCaseOfATextAndANegativeNumber",
     "SELECT CASE ID WHEN 1 THEN 'um' WHEN 2 THEN -2 END FROM KOVRA_VEN.ITEM_PEDIDO", "ORA-00932", kCaseExpressions},
    {"InnerCaseOfANumberAndAText",
     "SELECT CASE WHEN ID = 1 THEN (CASE WHEN ID > 0 THEN 'a' ELSE 2 END) END FROM KOVRA_VEN.ITEM_PEDIDO", "ORA-00932",
     kCaseExpressions},
    {"CaseOfTextsAndNull",
     "SELECT CASE WHEN ID = 1 THEN 'um' WHEN ID = 3 THEN NULL ELSE 'outro' END "
     "FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID",
     "um\noutro", kCaseExpressions},
};

// Numbers and texts at their edges.
const Case kNumberEdgeCases[] = {
    {"ProductPastTheLargestNumber", "SELECT POWER(10, 125) * 1000 FROM DUAL", "ORA-01426", kOra01426},
    {"PowerBelowTheLargestNumber", "SELECT CASE WHEN POWER(10, 125) > 1E124 THEN 1 END FROM DUAL", "1", kOra01426},
    {"InitcapOfWords", "SELECT INITCAP('carne BOVINA-moída 2kg') FROM DUAL", "Carne Bovina-Moída 2kg", kInitcap},
    {"InitcapOfNull", "SELECT NVL(INITCAP(NULL), 'nulo') FROM DUAL", "nulo", kInitcap},
    {"BitandOfWholeNumbers", "SELECT BITAND(6, 3), BITAND(12, 10), NVL(BITAND(NULL, 1), -1) FROM DUAL", "2|8|-1",
     "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/BITAND.html"},
    {"CurrentDateIsTheSessionsDateAndTime",
     "SELECT CASE WHEN CURRENT_DATE - SYSDATE BETWEEN -1 / 1440 AND 1 / 1440 THEN 'hoje' END, "
     "TO_CHAR(CURRENT_DATE, 'YYYY') - TO_CHAR(SYSDATE, 'YYYY') FROM DUAL",
     "hoje|0", "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/CURRENT_DATE.html"},
    {"TranslateReplacesAndDrops", "SELECT TRANSLATE('Ção-12.5/x', 'Ç.-/', 'C,') FROM DUAL", "Cão12,5x",
     "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/TRANSLATE.html"},
    {"TranslateToNothingIsNull", "SELECT NVL(TRANSLATE('abc', 'a', ''), 'nulo') FROM DUAL", "nulo",
     "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/TRANSLATE.html"},
    // CONCAT is the concatenation operator: NULL as an empty text, numbers and dates as the session
    // writes them.
    {"ConcatOfTwo", "SELECT CONCAT('Lote ', 12), CONCAT(NULL, 'b'), NVL(CONCAT(NULL, NULL), 'nulo') FROM DUAL",
     "Lote 12|b|nulo", kConcat},
    {"ConcatOfADateAndADecimal",
     "SELECT CONCAT(CONCAT(DATA_PRODUCAO, ' '), PESO / 2) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "12/12/2026 5.05",
     kConcat},
    {"ConcatOfThreeIsRefused", "SELECT CONCAT('a', 'b', 'c') FROM DUAL", "ORA-00909", kConcat},
    {"MaskPrOfNegativeAndPositive",
     "SELECT TO_CHAR(-123, '999PR'), TO_CHAR(123, '999PR'), TO_CHAR(-5, 'FM990PR') FROM DUAL", "<123>| 123 |<5>",
     kFormatModels},
    {"MaskLOfTheLocalCurrency", "SELECT TO_CHAR(1234.5, 'FML9G990D00') FROM DUAL", "$1,234.50", kFormatModels},
    {"NumberLikeAPattern", "SELECT COUNT(*) FROM DUAL WHERE 123 LIKE '1%'", "1", kLike},
    {"NumberColumnLikeAPattern", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID LIKE '2%' OR ID NOT LIKE '%'", "2",
     kLike},
    {"UpperOfANumber", "SELECT UPPER(12.5), LOWER(0.5), UPPER(ID) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "12.5|.5|1",
     kUpper},
    {"SubstrFromBeforeTheStartIsNull", "SELECT NVL(SUBSTR('ABC', -5, 2), 'nulo'), SUBSTR('ABC', -2, 1) FROM DUAL",
     "nulo|B", kSubstr},
};

constexpr const char* kMonthsBetween =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/MONTHS_BETWEEN.html";
constexpr const char* kNextDay = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/NEXT_DAY.html";
constexpr const char* kDateRoundTrunc =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/ROUND-and-TRUNC-Date-Functions.html";
constexpr const char* kTruncDate =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/TRUNC-date.html";
constexpr const char* kAnalytic =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/Analytic-Functions.html";
constexpr const char* kRownum =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/ROWNUM-Pseudocolumn.html";
constexpr const char* kSubqueryFactoring =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/SELECT.html#GUID-CFA006CA-6FF1-4972-821E-6996142A51C6";
constexpr const char* kOra00979 = "https://docs.oracle.com/error-help/db/ora-00979";
constexpr const char* kOra01791 = "https://docs.oracle.com/error-help/db/ora-01791";
constexpr const char* kOra01839 = "https://docs.oracle.com/error-help/db/ora-01839";
constexpr const char* kOra01843 = "https://docs.oracle.com/error-help/db/ora-01843";
constexpr const char* kOra01850 = "https://docs.oracle.com/error-help/db/ora-01850";
constexpr const char* kOra01424 = "https://docs.oracle.com/error-help/db/ora-01424";
constexpr const char* kOra01425 = "https://docs.oracle.com/error-help/db/ora-01425";
constexpr const char* kOra01428 = "https://docs.oracle.com/error-help/db/ora-01428";
constexpr const char* kOra08002 = "https://docs.oracle.com/error-help/db/ora-08002";
constexpr const char* kOra06550 = "https://docs.oracle.com/error-help/db/ora-06550";
constexpr const char* kOra00900 = "https://docs.oracle.com/error-help/db/ora-00900";
constexpr const char* kOra01846 = "https://docs.oracle.com/error-help/db/ora-01846";

// The date functions over DATE values, with the session's language (BRAZILIAN PORTUGUESE in the
// plant's sessions) for the names of days.
const Case kDateFunctionCases[] = {
    // The day, the week and the year's day as numbers, as a lot code prints them.
    {"DayWeekQuarterAndJulianNumbers",
     "SELECT TO_CHAR(TO_DATE('15/05/2024', 'DD/MM/YYYY'), 'D DDD WW IW Q J IYYY') FROM DUAL",
     "4 136 20 20 2 2460446 2024", kFormatModels},
    {"IsoWeekOfTheYearBefore", "SELECT TO_CHAR(TO_DATE('01/01/2021', 'DD/MM/YYYY'), 'IW/IYYY WW') FROM DUAL",
     "53/2020 01", kFormatModels},
    {"IsoWeekOfTheYearAfter", "SELECT TO_CHAR(TO_DATE('31/12/2024 23:00', 'DD/MM/YYYY HH24:MI'), 'IW/IYYY') FROM DUAL",
     "01/2025", kFormatModels},
    {"MonthsBetweenWithAFraction",
     "SELECT ROUND(MONTHS_BETWEEN(TO_DATE('02/02/1995', 'MM/DD/YYYY'), TO_DATE('01/01/1995', 'MM/DD/YYYY')), 8) "
     "FROM DUAL",
     "1.03225806", kMonthsBetween},
    {"MonthsBetweenLastDaysIsWhole",
     "SELECT MONTHS_BETWEEN(TO_DATE('31/03/2024', 'DD/MM/YYYY'), TO_DATE('29/02/2024', 'DD/MM/YYYY')) FROM DUAL", "1",
     kMonthsBetween},
    {"MonthsBetweenEarlierFirstIsNegative",
     "SELECT MONTHS_BETWEEN(TO_DATE('15/01/2024', 'DD/MM/YYYY'), TO_DATE('15/04/2024', 'DD/MM/YYYY')) FROM DUAL", "-3",
     kMonthsBetween},
    {"MonthsBetweenCountsTheTimeOfDay",
     "SELECT MONTHS_BETWEEN(TO_DATE('16/02/2024 12:00', 'DD/MM/YYYY HH24:MI'), TO_DATE('01/01/2024', 'DD/MM/YYYY')) "
     "FROM DUAL",
     "1.5", kMonthsBetween},
    {"MonthsBetweenOfAColumn",
     "SELECT MONTHS_BETWEEN(DATA_PRODUCAO, ADD_MONTHS(DATA_PRODUCAO, -2)), ROUND(MONTHS_BETWEEN(DATA_PRODUCAO, "
     "DATA_PRODUCAO - 31), 6) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "2|1.032258", kMonthsBetween},
    {"NextDayByItsPortugueseName",
     "SELECT TO_CHAR(NEXT_DAY(TO_DATE('15/10/2009', 'DD/MM/YYYY'), 'TERÇA-FEIRA'), 'DD/MM/YYYY') FROM DUAL",
     "20/10/2009", kNextDay},
    {"NextDayByItsAbbreviation",
     "SELECT TO_CHAR(NEXT_DAY(TO_DATE('15/10/2009', 'DD/MM/YYYY'), 'sáb'), 'DD/MM/YYYY') FROM DUAL", "17/10/2009",
     kNextDay},
    {"NextDayOfTheSameDayIsAWeekLater",
     "SELECT TO_CHAR(NEXT_DAY(TO_DATE('15/10/2009 08:30', 'DD/MM/YYYY HH24:MI'), 'Quinta'), 'DD/MM/YYYY HH24:MI') "
     "FROM DUAL",
     "22/10/2009 08:30", kNextDay},
    {"NextDayOfANameOfNoDay", "SELECT NEXT_DAY(TO_DATE('15/10/2009', 'DD/MM/YYYY'), 'XYZ') FROM DUAL", "ORA-01846",
     kOra01846},
    {"WeekOfTheMonth",
     "SELECT TO_CHAR(TO_DATE('15/10/2009', 'DD/MM/YYYY'), 'W'), TO_CHAR(TO_DATE('07/10/2009', 'DD/MM/YYYY'), 'W'), "
     "TO_CHAR(TO_DATE('29/10/2009', 'DD/MM/YYYY'), 'W') FROM DUAL",
     "3|1|5", kFormatModels},
    {"RoundToTheQuarterUpFromTheSixteenth",
     "SELECT TO_CHAR(ROUND(TO_DATE('16/05/2024', 'DD/MM/YYYY'), 'Q'), 'DD/MM/YYYY'), "
     "TO_CHAR(ROUND(TO_DATE('15/05/2024 23:00', 'DD/MM/YYYY HH24:MI'), 'Q'), 'DD/MM/YYYY') FROM DUAL",
     "01/07/2024|01/04/2024", kDateRoundTrunc},
    {"TruncOfADateTimeBefore1900",
     "SELECT TO_CHAR(TRUNC(TO_DATE('01/01/1850 10:30', 'DD/MM/YYYY HH24:MI')), 'DD/MM/YYYY HH24:MI') FROM DUAL",
     "01/01/1850 00:00", kTruncDate},
    {"TruncToTheMonthBefore1900",
     "SELECT TO_CHAR(TRUNC(TO_DATE('17/03/1850 10:30', 'DD/MM/YYYY HH24:MI'), 'MM'), 'DD/MM/YYYY HH24:MI') FROM DUAL",
     "01/03/1850 00:00", kTruncDate},
    {"DifferenceOfTwoShiftedDatesIsDays",
     "SELECT (DATA_PRODUCAO + 2) - (DATA_PRODUCAO - 1) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "3",
     kDatetimeArithmetic},
    {"DifferenceOfShiftedSysdatesIsDays", "SELECT (TRUNC(SYSDATE) - 1) - (TRUNC(SYSDATE) - 3.5) FROM DUAL", "2.5",
     kDatetimeArithmetic},
    {"SysdateMinusSysdateIsZero", "SELECT SYSDATE - SYSDATE FROM DUAL", "0", kDatetimeArithmetic},
    // Whole hours and minutes between two dates are whole: 58 hours, not a hair under.
    {"HoursBetweenTwoDates",
     "SELECT TRUNC((TO_DATE('03/02/2024 10:00', 'DD/MM/YYYY HH24:MI') - TO_DATE('01/02/2024', 'DD/MM/YYYY')) * 24), "
     "TRUNC((TO_DATE('01/02/2024 16:00', 'DD/MM/YYYY HH24:MI') - TO_DATE('01/02/2024', 'DD/MM/YYYY')) * 1440) "
     "FROM DUAL",
     "58|960", kDatetimeArithmetic},
    {"ThirdOfADayBetweenTwoDates",
     "SELECT ROUND((TO_DATE('01/02/2024 08:00', 'DD/MM/YYYY HH24:MI') - TO_DATE('01/02/2024', 'DD/MM/YYYY')) * 3, 9), "
     "TO_DATE('03/02/2024', 'DD/MM/YYYY') - TO_DATE('01/02/2024 12:00', 'DD/MM/YYYY HH24:MI') - 1 FROM DUAL",
     "1|0.5", kDatetimeArithmetic},
    {"DifferenceOfTheLatestAndEarliestDates",
     "SELECT MAX(D) - MIN(D), TRUNC((MAX(D) - MIN(D)) * 24), TO_CHAR(MAX(D) + 1, 'DD/MM/YYYY HH24:MI') FROM "
     "(SELECT TO_DATE('01/02/2024', 'DD/MM/YYYY') D FROM DUAL UNION ALL "
     "SELECT TO_DATE('03/02/2024 10:00', 'DD/MM/YYYY HH24:MI') FROM DUAL) X",
     "2.41666666666667|58|04/02/2024 10:00", kDatetimeArithmetic},
    // d1 - d2 + x is a number of days and x: its text is a number's, not a date's.
    {"DateDifferenceInARunOfSums",
     "SELECT 'D' || (TO_DATE('03/02/2024', 'DD/MM/YYYY') - TO_DATE('01/02/2024 12:00', 'DD/MM/YYYY HH24:MI') + 0.25), "
     "1 + TO_DATE('03/02/2024', 'DD/MM/YYYY') - TO_DATE('01/02/2024', 'DD/MM/YYYY') FROM DUAL",
     "D1.75|3", kDatetimeArithmetic},
    {"UpperOfADate", "SELECT UPPER(DATA_PRODUCAO), LOWER(DATA_PRODUCAO + 1) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "12/12/2026|13/12/2026", kUpper},
};

// Forms of queries Oracle takes: concatenation over analytic functions, a count cut by ROWNUM,
// a WITH whose query refers to itself.
constexpr const char* kHierarchical =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/Hierarchical-Queries.html";
const Case kQueryFormCases[] = {
    // A window's frame after its order: running and moving sums.
    {"AnalyticSumOverARowsFrame",
     "SELECT ID, SUM(PESO) OVER (ORDER BY ID ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
     "FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID",
     "1|10.1\n2|30.3", kAnalytic},
    {"AnalyticSumOverARangeFrame",
     "SELECT ID, SUM(PESO) OVER (ORDER BY ID DESC RANGE UNBOUNDED PRECEDING), "
     "MAX(ID) OVER (ORDER BY CODIGO ROWS 1 PRECEDING) FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID",
     "1|30.3|1\n2|20.2|2", kAnalytic},
    {"TextConcatenatedWithAnAnalyticSum", "SELECT 'T' || SUM(PESO) OVER () FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID",
     "T30.3\nT30.3", kAnalytic},
    {"AnalyticFunctionsConcatenated",
     "SELECT ROW_NUMBER() OVER (ORDER BY ID) || '-' || CODIGO || '/' || COUNT(*) OVER () FROM KOVRA_VEN.ITEM_PEDIDO "
     "ORDER BY ID",
     "1-1001/2\n2-999/2", kAnalytic},
    {"CountCutByRownum", "SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ROWNUM <= 2", "2", kRownum},
    {"CountCutByRownumToOne", "SELECT COUNT(*), MAX(ID) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ROWNUM <= 1", "1|1", kRownum},
    {"SumCutByRownumWithACondition", "SELECT SUM(PESO) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID > 1 AND ROWNUM < 5", "20.2",
     kRownum},
    {"WithReferringToItself",
     "WITH N (K) AS (SELECT 1 FROM DUAL UNION ALL SELECT K + 1 FROM N WHERE K < 4) SELECT SUM(K) FROM N", "10",
     kSubqueryFactoring},
    {"WithReferringToItselfAfterAnother",
     "WITH B AS (SELECT 2 V FROM DUAL), N (K) AS (SELECT V FROM B UNION ALL SELECT K * 2 FROM N WHERE K < 8) "
     "SELECT LISTAGG(K, ',') WITHIN GROUP (ORDER BY K) FROM N",
     "2,4,8", kSubqueryFactoring},
    {"WithReferringToItselfBuildingAText",
     "WITH N (K, S) AS (SELECT 1, 'a' FROM DUAL UNION ALL SELECT K + 1, S || 'b' FROM N WHERE K < 3) "
     "SELECT MAX(S), SUM(K) FROM N",
     "abb|6", kSubqueryFactoring},
    {"GroupedExpressionsAndAggregatesTogether",
     "SELECT NVL(CODIGO, 'x') || '-', COUNT(*), MAX(ID) + 1, LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) "
     "FROM KOVRA_VEN.ITEM_PEDIDO I GROUP BY NVL(I.CODIGO, 'x') ORDER BY 1",
     "1001-|1|2|1\n999-|1|3|2", kOra00979},
    {"DistinctOrderedByASelectedColumn", "SELECT DISTINCT CODIGO C, ID FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID DESC, C",
     "999|2\n1001|1", kOra01791},
    // Oracle's row generator: the rows 1 to n of LEVEL, the first one whatever the condition.
    {"RowGeneratorOfLevels", "SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3", "1\n2\n3", kHierarchical},
    {"RowGeneratorBelowALimitSorted", "SELECT LEVEL * 10 X FROM DUAL CONNECT BY LEVEL < 3 ORDER BY X DESC", "20\n10",
     kHierarchical},
    {"RowGeneratorGivesItsFirstRowAlways", "SELECT COUNT(*) FROM DUAL CONNECT BY LEVEL <= 0", "1", kHierarchical},
    {"RowGeneratorJoinedToATable",
     "SELECT L.N, 'C' || L.N, I.CODIGO FROM (SELECT LEVEL N FROM DUAL CONNECT BY LEVEL <= 2) L, "
     "KOVRA_VEN.ITEM_PEDIDO I WHERE I.ID = 1 ORDER BY 1",
     "1|C1|1001\n2|C2|1001", kHierarchical},
    {"HierarchicalQueryIsRefused", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO CONNECT BY PRIOR ID = ID", "ORA-00900",
     kHierarchical},
    // A OR B AND ROWNUM = 1 is A OR (B AND ROWNUM = 1): Oracle keeps both rows here; the engines
    // refuse it rather than cut the whole clause to one row.
    {"RownumBesideAnOrIsRefused", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 2 OR ID = 1 AND ROWNUM = 1",
     "ORA-00900", kRownum},
};

// Statements Oracle refuses, each in Oracle's own words on both engines.
const Case kOracleRefusalCases[] = {
    {"UngroupedColumnBesideGroupBy", "SELECT ID, COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY CODIGO", "ORA-00979",
     kOra00979},
    {"UngroupedColumnInAnExpression", "SELECT CODIGO || ID, COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY CODIGO",
     "ORA-00979", kOra00979},
    {"DistinctOrderedByAColumnNotSelected", "SELECT DISTINCT CODIGO FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID",
     "ORA-01791", kOra01791},
    {"MergeRefusedInOracleWords",
     "MERGE INTO KOVRA_VEN.ITEM_PEDIDO T USING DUAL ON (T.ID = 1) WHEN MATCHED THEN UPDATE SET T.CODIGO = 'X'",
     "ORA-00900", kOra00900},
    {"DayNotInItsMonth", "SELECT TO_DATE('31/04/2024', 'DD/MM/YYYY') FROM DUAL", "ORA-01839", kOra01839},
    {"TwentyNinthOfFebruaryOfACommonYear", "SELECT TO_DATE('29/02/2023', 'DD/MM/YYYY') FROM DUAL", "ORA-01839",
     kOra01839},
    {"MonthPastTheTwelfth", "SELECT TO_DATE('01/13/2024', 'DD/MM/YYYY') FROM DUAL", "ORA-01843", kOra01843},
    {"HourPastTheTwentyThird", "SELECT TO_DATE('01/01/2024 25:00', 'DD/MM/YYYY HH24:MI') FROM DUAL", "ORA-01850",
     kOra01850},
    {"EscapeCharacterAtTheEnd", "SELECT COUNT(*) FROM DUAL WHERE 'a' LIKE 'a\\' ESCAPE '\\'", "ORA-01424", kOra01424},
    {"EscapeOfTwoCharacters", "SELECT COUNT(*) FROM DUAL WHERE 'a' LIKE 'a' ESCAPE 'ab'", "ORA-01425", kOra01425},
    {"LogarithmOfZero", "SELECT LN(0) FROM DUAL", "ORA-01428", kOra01428},
    {"SquareRootOfANegativeNumber", "SELECT SQRT(-1) FROM DUAL", "ORA-01428", kOra01428},
    {"CurrvalBeforeNextval", "SELECT KOVRA_VEN.SQ_NUNCA_USADA.CURRVAL FROM DUAL", "ORA-08002", kOra08002},
    {"BlockCallingAnUnknownProcedure", "BEGIN KOVRA_VEN.PKG_NAO_EXISTE.NADA; END;", "ORA-06550", kOra06550},
    {"ScalarSubqueryOfTwoRowsOnBothEngines", "SELECT (SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO) FROM DUAL", "ORA-01427",
     kOra01427},
};

// A DECODE whose first result is a column or an expression: the others take its type (a number
// column: a text converted, ORA-01722 for one that is none; a text column: numbers as their text).
const Case kDecodeOfAColumnCases[] = {
    {"DecodeOfANumberColumnConvertsATextColumn",
     "SELECT DECODE(ID, 1, PESO, CODIGO) FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID", "10.1\n10", kDecode,
     kCodeWithALeadingZero},
    {"DecodeOfANumberColumnConvertsATextLiteral",
     "SELECT DECODE(ID, 1, PESO, '2.50') + 1 FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID", "11.1\n3.5", kDecode},
    {"DecodeOfANumberColumnAndATextThatIsNoNumber",
     "SELECT DECODE(ID, 1, PESO, CODIGO) FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID", "ORA-01722", kDecode,
     kCodeThatIsNoNumber},
    {"DecodeOfANumberColumnAndALiteralThatIsNoNumber",
     "SELECT DECODE(ID, 1, PESO, 'DIVERSOS') FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID", "ORA-01722", kDecode},
    {"DecodeOfATextColumnWritesANumberAsText",
     "SELECT DECODE(ID, 2, CODIGO, PESO / 101) FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID", ".1\n010", kDecode,
     kCodeWithALeadingZero},
    {"DecodeOfATextExpressionKeepsALeadingZero",
     "SELECT DECODE(ID, 2, 'C' || CODIGO, ID * 0.5) FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID", ".5\nC010", kDecode,
     kCodeWithALeadingZero},
    {"DecodeOfANumberLiteralConvertsATextColumn",
     "SELECT DECODE(ID, 1, 0, CODIGO) FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID", "0\n10", kDecode, kCodeWithALeadingZero},
    {"DecodeOfAColumnWithNullAndTheSameType",
     "SELECT DECODE(ID, 1, CODIGO, 3, NULL, CODIGO || 'x') FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID", "1001\n999x",
     kDecode},
    {"DecodeOfADateColumn",
     "SELECT TO_CHAR(DECODE(ID, 1, DATA_PRODUCAO, DATA_PRODUCAO + 1), 'DD/MM/YYYY') FROM KOVRA_VEN.ITEM_PEDIDO "
     "WHERE ID = 1",
     "12/12/2026", kDecode},
};

// A select list beside GROUP BY is built of the grouped expressions, constants and aggregates: a
// column that only a grouped expression reads is no grouped expression itself.
const Case kGroupedExpressionCases[] = {
    {"ColumnBesideItsGroupedExpression", "SELECT CODIGO, COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY NVL(CODIGO, 'x')",
     "ORA-00979", kOra00979},
    {"ColumnInAnExpressionBesideItsGroupedExpression",
     "SELECT CODIGO || '-', COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO I GROUP BY NVL(I.CODIGO, 'x')", "ORA-00979", kOra00979},
    {"CaseOverTheColumnOfAGroupedExpression",
     "SELECT CASE WHEN CODIGO IS NULL THEN 'x' ELSE CODIGO END FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY NVL(CODIGO, 'x')",
     "ORA-00979", kOra00979},
    {"OtherArgumentsOfTheGroupedFunction",
     "SELECT NVL(CODIGO, 'y'), COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY NVL(CODIGO, 'x')", "ORA-00979", kOra00979},
    {"GroupedExpressionSelected",
     "SELECT NVL(CODIGO, 'x'), COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY NVL(CODIGO, 'x') ORDER BY 1",
     "1001|1\n999|1", kOra00979},
    {"ExpressionBuiltOfGroupedExpressions",
     "SELECT UPPER(NVL(I.CODIGO, 'x')) || '/' || TRUNC(ID / 10), SUM(PESO), MAX(NVL(CODIGO, 'x')) "
     "FROM KOVRA_VEN.ITEM_PEDIDO I GROUP BY NVL(CODIGO, 'x'), TRUNC(I.ID / 10) ORDER BY 1",
     "1001/0|10.1|1001\n999/0|20.2|999", kOra00979},
    {"ExpressionOfAGroupedSum", "SELECT (ID + 1) * 2, COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY ID + 1 ORDER BY 1",
     "4|1\n6|1", kOra00979},
    // A + B * C multiplies B first: the grouped A + B is no part of it; in A + B + C, (A + B) * 2
    // and A + B || '/' it is.
    {"ExpressionThatOnlyLooksBuiltOfGroupedExpressions",
     "SELECT ID + PESO * ID FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY ID + PESO, ID", "ORA-00979", kOra00979},
    {"GroupedSumAfterASubtraction", "SELECT 100 - ID + PESO FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY ID + PESO", "ORA-00979",
     kOra00979},
    {"GroupedSumAsAnOperand",
     "SELECT ID + PESO + 1, (ID + PESO) * 2, ID + PESO || '/', -(ID + PESO) FROM KOVRA_VEN.ITEM_PEDIDO "
     "GROUP BY ID + PESO ORDER BY 1",
     "12.1|22.2|11.1/|-11.1\n23.2|44.4|22.2/|-22.2", kOra00979},
    {"ColumnOfAnOuterQueryInAGroupedSubquery",
     "SELECT ID, (SELECT COUNT(*) || O.CODIGO FROM KOVRA_VEN.ITEM_PEDIDO I WHERE I.ID <= O.ID "
     "GROUP BY NVL(I.CODIGO, 'x')) FROM KOVRA_VEN.ITEM_PEDIDO O WHERE ID = 1",
     "1|11001", kOra00979},
};

// A ROWNUM cut of a query over several tables that groups, counts or sorts: Oracle numbers the
// joined rows as they qualify, and groups, counts or sorts the rows it kept.
const Case kRownumOverAJoinCases[] = {
    {"CountOfAJoinCutByRownum",
     "SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO A, KOVRA_VEN.ITEM_PEDIDO B WHERE ROWNUM <= 3", "3", kRownum},
    {"SumOfAJoinWithItsConditionCutByRownum",
     "SELECT COUNT(*), SUM(B.PESO) FROM KOVRA_VEN.ITEM_PEDIDO A JOIN KOVRA_VEN.ITEM_PEDIDO B ON B.ID = A.ID "
     "WHERE A.ID > 1 AND ROWNUM <= 5",
     "1|20.2", kRownum},
    {"GroupsOfAJoinCutByRownumToAll",
     "SELECT A.ID, COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO A, KOVRA_VEN.ITEM_PEDIDO B WHERE B.PESO >= A.PESO "
     "AND ROWNUM < 10 GROUP BY A.ID ORDER BY A.ID",
     "1|2\n2|1", kRownum},
    {"SortedJoinCutByRownumToOne",
     "SELECT A.CODIGO || '-' || B.CODIGO FROM KOVRA_VEN.ITEM_PEDIDO A CROSS JOIN KOVRA_VEN.ITEM_PEDIDO B "
     "WHERE A.ID = 2 AND B.ID = 1 AND ROWNUM = 1 ORDER BY 1",
     "999-1001", kRownum},
    {"DistinctOfAJoinCutByRownum",
     "SELECT COUNT(*) FROM (SELECT DISTINCT A.ID FROM KOVRA_VEN.ITEM_PEDIDO A, KOVRA_VEN.ITEM_PEDIDO B "
     "WHERE A.ID = 1 AND ROWNUM <= 2)",
     "1", kRownum},
    {"GroupsOfAJoinCountTheRowsTheCutKept",
     "SELECT SUM(N), COUNT(*) FROM (SELECT A.ID, COUNT(*) N FROM KOVRA_VEN.ITEM_PEDIDO A, KOVRA_VEN.ITEM_PEDIDO B "
     "WHERE ROWNUM <= 3 GROUP BY A.ID)",
     "3|2", kRownum},
    {"OuterJoinCutByRownumStaysRefused",
     "SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO A LEFT JOIN KOVRA_VEN.ITEM_PEDIDO B ON B.ID = A.ID "
     "WHERE ROWNUM <= 2",
     "ORA-00900", kRownum},
    {"JoinOfAnInlineViewCutByRownumStaysRefused",
     "SELECT COUNT(*) FROM (SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO) A, KOVRA_VEN.ITEM_PEDIDO B WHERE ROWNUM <= 2",
     "ORA-00900", kRownum},
};

constexpr const char* kNlsNumericCharacters =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/refrn/NLS_NUMERIC_CHARACTERS.html";
constexpr const char* kToNumber = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/TO_NUMBER.html";
constexpr const char* kToCharNumber =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/TO_CHAR-number.html";
// The section "Implicit Data Conversion" of the page.
constexpr const char* kImplicitConversion =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/Data-Type-Comparison-Rules.html";
// As a setup it turns the session to the decimal comma. It works only on connections made by
// plantSession() or plant(), which define the routine. Cases without it run in the default
// session, where the decimal mark is a point.
constexpr const char* kPlantSession = "BEGIN KOVRA.SET_NLS_PARAMETERS; END;";

// One decimal mark per session, both ways: '.' in Oracle's default session (NLS_NUMERIC_CHARACTERS
// '.,'), the plant's ',' after SET_NLS_PARAMETERS, wherever no mask says how. Numbers come back as
// numbers (shown here with '.'); only texts carry the session's mark.
const Case kSessionMarkCases[] = {
    {"DefaultSessionWritesAPoint", "SELECT TO_CHAR(1.5), 'PESO: ' || 1.5, TO_CHAR(-0.25) FROM DUAL",
     "1.5|PESO: 1.5|-.25", kToCharNumber},
    {"DefaultSessionReadsAPoint", "SELECT TO_NUMBER('1.5'), '1.5' + 1 FROM DUAL", "1.5|2.5", kToNumber},
    {"DefaultSessionRefusesACommaInToNumber", "SELECT TO_NUMBER('12,5') FROM DUAL", "ORA-01722", kToNumber},
    {"DefaultSessionRefusesACommaInArithmetic", "SELECT '1,5' + 1 FROM DUAL", "ORA-01722", kImplicitConversion},
    {"DefaultSessionComparesATextByItsPoint", "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE PESO = '10.1'", "1",
     kImplicitConversion},
    {"SessionWritesItsComma", "SELECT TO_CHAR(1.5), 'PESO: ' || 1.5, TO_CHAR(-0.25) FROM DUAL", "1,5|PESO: 1,5|-,25",
     kNlsNumericCharacters, kPlantSession},
    {"SessionWritesAColumnWithItsComma", "SELECT 'PESO: ' || PESO || ' KG' FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID",
     "PESO: 10,1 KG\nPESO: 20,2 KG", kImplicitConversion, kPlantSession},
    {"SessionWritesAWholeNumberWithoutAMark",
     "SELECT 'N' || 20 || '/' || (PESO * 10) FROM KOVRA_VEN.ITEM_PEDIDO "
     "WHERE ID = 1",
     "N20/101", kToCharNumber, kPlantSession},
    {"SessionFunctionsOfANumberWriteItsComma", "SELECT LPAD(1.5, 5, '0'), UPPER(12.5), LENGTH(0.25) FROM DUAL",
     "001,5|12,5|3", kImplicitConversion, kPlantSession},
    {"SessionReadsItsComma", "SELECT TO_NUMBER('1,5'), '1,5' + 1, 2 * '0,25' FROM DUAL", "1.5|2.5|0.5",
     kNlsNumericCharacters, kPlantSession},
    {"SessionRefusesAPointInToNumber", "SELECT TO_NUMBER('1.5') FROM DUAL", "ORA-01722", kToNumber, kPlantSession},
    {"SessionRefusesAPointInArithmetic", "SELECT '1.5' * 2 FROM DUAL", "ORA-01722", kImplicitConversion, kPlantSession},
    {"SessionReadsBackWhatItWrites",
     "SELECT TO_NUMBER(TO_CHAR(1.5)) * 2, TO_NUMBER(TO_CHAR(PESO)) FROM "
     "KOVRA_VEN.ITEM_PEDIDO WHERE ID = 2",
     "3|20.2", kNlsNumericCharacters, kPlantSession},
    {"SessionComparesATextByItsComma",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE PESO = '10,1' OR PESO > TO_NUMBER('20,1') ORDER BY ID", "1\n2",
     kImplicitConversion, kPlantSession},
    {"SessionMasksKeepTheirMarks",
     "SELECT TO_CHAR(20.65, 'FM990D000'), TO_CHAR(1.5, 'FM0.0'), TO_NUMBER('1.234,5', '9G999D9') FROM DUAL",
     "20,650|1.5|1234.5", kToCharNumber, kPlantSession},
};

// A text where arithmetic or a numeric function wants a number is converted to one (a code or a
// year taken out of a text), and one that is no number is ORA-01722.
const Case kTextArithmeticCases[] = {
    {"TextsInArithmetic",
     "SELECT CODIGO + 1, -CODIGO, TO_CHAR(ID) * CODIGO, SUBSTR('2024', 1, 4) - SUBSTR('2000', 1, 4) "
     "FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "1002|-1001|1001|24", kImplicitConversion},
    {"TextsInNumericFunctions",
     "SELECT MOD(CODIGO, 7), ROUND(CODIGO / 3), ABS(-CODIGO), TRUNC(CODIGO / 7, 1), ROUND(CODIGO, -2) "
     "FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 2",
     "5|333|999|142.7|1000", kImplicitConversion},
    {"TextsSummedAndAveraged", "SELECT SUM(CODIGO), AVG(CODIGO) FROM KOVRA_VEN.ITEM_PEDIDO", "2000|1000",
     kImplicitConversion},
    {"TextThatIsNoNumberInArithmetic", "SELECT TO_CHAR(ID) - CODIGO FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 2",
     "ORA-01722", kImplicitConversion, kCodeThatIsNoNumber},
    {"TextThatIsNoNumberSummed", "SELECT SUM(CODIGO) FROM KOVRA_VEN.ITEM_PEDIDO", "ORA-01722", kImplicitConversion,
     kCodeThatIsNoNumber},
};

// A date or a number given a text function, LIKE or a list of texts is its text as the session
// writes it (or the texts are read as dates).
const Case kTextOfValuesCases[] = {
    {"TextFunctionsOfADate",
     "SELECT SUBSTR(DATA_PRODUCAO, 1, 5), LENGTH(DATA_PRODUCAO), LPAD(DATA_PRODUCAO, 12, '*'), "
     "INSTR(DATA_PRODUCAO, '/'), TRANSLATE(DATA_PRODUCAO, '/', '-'), REPLACE(DATA_PRODUCAO, '/', ''), "
     "INITCAP(DATA_PRODUCAO) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "12/12|10|**12/12/2026|3|12-12-2026|12122026|12/12/2026", kImplicitConversion},
    {"TextFunctionsOfANumber",
     "SELECT INSTR(PESO, '.'), TRANSLATE(PESO, '.', ','), REPLACE(PESO, '.', ''), TRIM(PESO), INITCAP(ID) "
     "FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "3|10,1|101|10.1|1", kImplicitConversion},
    {"DateLikeAPattern",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE DATA_PRODUCAO LIKE '12/%' AND DATA_PRODUCAO NOT LIKE '%/2025'", "1",
     kImplicitConversion},
    {"DateInAListOfTexts",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE DATA_PRODUCAO IN ('11/12/2026', '12/12/2026') "
     "AND DATA_PRODUCAO NOT IN ('01/01/2020')",
     "1", kImplicitConversion},
    {"ToDateOfADate", "SELECT TO_DATE(DATA_PRODUCAO) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "date:46368", kToDate},
};

// The columns an UPDATE sets named through the table's alias, alone or as a list set by a subquery.
constexpr const char* kUpdate = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/UPDATE.html";
// Here the setup is the statement under test and the case's SQL reads back what it left. The first
// doubles row 2 from 20.2 to 40.4 and leaves row 1 alone. The second sets two columns of row 1
// from one subquery row: the code is the updated row's own with '-x' added, and the weight is the
// largest in the table, 20.2.
const Case kUpdateCases[] = {
    {"UpdateOfAColumnNamedByItsAlias", "SELECT PESO FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID", "10.1\n40.4", kUpdate,
     "UPDATE KOVRA_VEN.ITEM_PEDIDO I SET I.PESO = I.PESO * 2 WHERE EXISTS (SELECT 1 FROM DUAL WHERE I.ID = 2)"},
    {"UpdateOfAListOfColumnsNamedByTheirAlias", "SELECT ID, CODIGO, PESO FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID",
     "1|1001-x|20.2\n2|999|20.2", kUpdate,
     "UPDATE KOVRA_VEN.ITEM_PEDIDO I SET (I.CODIGO, I.PESO) = (SELECT I.CODIGO || '-x', MAX(P.PESO) "
     "FROM KOVRA_VEN.ITEM_PEDIDO P) WHERE I.ID = 1"},
};

// CAST as Oracle converts: rounded to the type's scale, refused past its precision, a text read by
// the session's settings, a value written as TO_CHAR writes it and cut to the text's size.
constexpr const char* kCast = "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/CAST.html";
// Halves are rounded away from zero: 2.5 becomes 3, -2.5 becomes -3 and 20.125 becomes 20.13 at
// two decimals. 1234.5 has four digits before the mark and cannot go into NUMBER(3), so it is
// refused and not cut. CHAR(4) pads 'ab' with two blanks; the '|' added in the SQL makes them
// visible and is part of the value, not a column separator.
const Case kCastCases[] = {
    {"CastToNumberRoundsToItsScale",
     "SELECT CAST(2.5 AS INTEGER), CAST(-2.5 AS NUMBER(5)), CAST(20.125 AS NUMBER(10,2)), CAST('12.5' AS NUMBER) "
     "FROM DUAL",
     "3|-3|20.13|12.5", kCast},
    {"CastPastItsPrecision", "SELECT CAST(1234.5 AS NUMBER(3)) FROM DUAL", "ORA-01438", kCast},
    {"CastOfATextThatIsNoNumber", "SELECT CAST('abc' AS NUMBER) FROM DUAL", "ORA-01722", kCast},
    {"CastToADateByTheSessionsFormat", "SELECT CAST('15/05/2024' AS DATE) FROM DUAL", "date:45427", kCast},
    {"CastToTextAsTheSessionWritesIt",
     "SELECT CAST(DATA_PRODUCAO AS VARCHAR2(20)), CAST(PESO AS VARCHAR2(10)), CAST('abcdef' AS VARCHAR2(3)), "
     "CAST('ab' AS CHAR(4)) || '|' FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "12/12/2026|10.1|abc|ab  |", kCast},
    {"CastOfNull", "SELECT NVL(CAST(NULL AS NUMBER), -1), NVL(CAST(NULL AS VARCHAR2(5)), 'n') FROM DUAL", "-1|n",
     kCast},
};

// Oracle's regular expressions, in label and listing SQL: each function with its position,
// occurrence, match parameter and sub-expression, and a pattern that is none refused.
constexpr const char* kRegexpReplace =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/REGEXP_REPLACE.html";
// These page constants, too, are only shown when a case fails.
constexpr const char* kRegexpSubstr =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/REGEXP_SUBSTR.html";
constexpr const char* kRegexpInstr =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/REGEXP_INSTR.html";
constexpr const char* kRegexpCount =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/REGEXP_COUNT.html";
constexpr const char* kRegexpLike =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/REGEXP_LIKE-Condition.html";

// A backslash is doubled for C++, so the engine reads (\d+) and \3. In 'ab12cd34' the second run
// of digits starts at position 7. Asked for the end of the first run, which fills positions 3 and
// 4, REGEXP_INSTR gives 5, the position after it. Counting single digits of 'a1b22c3' from
// position 4 finds 2, 2 and 3, hence 3. An occurrence of 2 in REGEXP_REPLACE changes the second
// match alone; 0 changes them all.
const Case kRegexpCases[] = {
    {"RegexpReplaceEveryMatch", "SELECT REGEXP_REPLACE('a1b22c3', '[0-9]+', '#') FROM DUAL", "a#b#c#", kRegexpReplace},
    {"RegexpReplaceOneOccurrenceAndBackReferences",
     "SELECT REGEXP_REPLACE('a1b22c3', '[0-9]+', '#', 1, 2), "
     "REGEXP_REPLACE('2024-05-15', '(\\d+)-(\\d+)-(\\d+)', '\\3/\\2/\\1'), "
     "REGEXP_REPLACE('Ab', 'a', 'x', 1, 0, 'i') FROM DUAL",
     "a1b#c3|15/05/2024|xb", kRegexpReplace},
    {"RegexpReplaceWithoutAReplacement",
     "SELECT NVL(REGEXP_REPLACE('aaa', 'a'), 'nulo'), REGEXP_REPLACE('abc', 'b') FROM DUAL", "nulo|ac", kRegexpReplace},
    {"RegexpSubstrOccurrenceAndSubexpression",
     "SELECT REGEXP_SUBSTR('ab-12-cd-345', '[0-9]+', 1, 2), "
     "REGEXP_SUBSTR('ab-12', '([a-z]+)-([0-9]+)', 1, 1, NULL, 2), NVL(REGEXP_SUBSTR('abc', '[0-9]'), 'nada') "
     "FROM DUAL",
     "345|12|nada", kRegexpSubstr},
    {"RegexpInstrStartAndEnd",
     "SELECT REGEXP_INSTR('ab12cd34', '[0-9]+', 1, 2), REGEXP_INSTR('ab12cd34', '[0-9]+', 1, 1, 1), "
     "REGEXP_INSTR('abc', 'x') FROM DUAL",
     "7|5|0", kRegexpInstr},
    {"RegexpCountFromAPosition",
     "SELECT REGEXP_COUNT('a1b22c3', '[0-9]+'), REGEXP_COUNT('a1b22c3', '[0-9]', 4) FROM DUAL", "3|3", kRegexpCount},
    {"RegexpLikeAsACondition",
     "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE REGEXP_LIKE(CODIGO, '^1[[:digit:]]+$') "
     "AND NOT REGEXP_LIKE(CODIGO, 'X', 'i')",
     "1", kRegexpLike},
    {"RegexpPatternThatIsNone", "SELECT REGEXP_SUBSTR('a1', '(') FROM DUAL", "ORA-12725",
     "https://docs.oracle.com/error-help/db/ora-12725"},
    {"RegexpBracketThatIsNotClosed", "SELECT REGEXP_COUNT('a1', '[a') FROM DUAL", "ORA-12726",
     "https://docs.oracle.com/error-help/db/ora-12726"},
};

// Joins the tables into the one list the suite is made from. A table that is not appended here
// compiles and is not run. The names must be distinct over all the tables together, because each
// becomes the name of a test. The order has no effect on the answers, as no case sees another's
// data.
std::vector<Case> allCases()
{
    std::vector<Case> out(std::begin(kCases), std::end(kCases));
    out.insert(out.end(), std::begin(kDateTextCases), std::end(kDateTextCases));
    out.insert(out.end(), std::begin(kDateMaskCases), std::end(kDateMaskCases));
    out.insert(out.end(), std::begin(kSubqueryCases), std::end(kSubqueryCases));
    out.insert(out.end(), std::begin(kRefusalCases), std::end(kRefusalCases));
    out.insert(out.end(), std::begin(kNumberTextCases), std::end(kNumberTextCases));
    out.insert(out.end(), std::begin(kResultTypeCases), std::end(kResultTypeCases));
    out.insert(out.end(), std::begin(kNumberEdgeCases), std::end(kNumberEdgeCases));
    out.insert(out.end(), std::begin(kDateFunctionCases), std::end(kDateFunctionCases));
    out.insert(out.end(), std::begin(kQueryFormCases), std::end(kQueryFormCases));
    out.insert(out.end(), std::begin(kOracleRefusalCases), std::end(kOracleRefusalCases));
    out.insert(out.end(), std::begin(kDecodeOfAColumnCases), std::end(kDecodeOfAColumnCases));
    out.insert(out.end(), std::begin(kGroupedExpressionCases), std::end(kGroupedExpressionCases));
    out.insert(out.end(), std::begin(kRownumOverAJoinCases), std::end(kRownumOverAJoinCases));
    out.insert(out.end(), std::begin(kSessionMarkCases), std::end(kSessionMarkCases));
    out.insert(out.end(), std::begin(kRegexpCases), std::end(kRegexpCases));
    out.insert(out.end(), std::begin(kTextArithmeticCases), std::end(kTextArithmeticCases));
    out.insert(out.end(), std::begin(kUpdateCases), std::end(kUpdateCases));
    out.insert(out.end(), std::begin(kCastCases), std::end(kCastCases));
    out.insert(out.end(), std::begin(kTextOfValuesCases), std::end(kTextOfValuesCases));
    return out;
}

// The parameter holds the case itself, copied from the tables, and not an index as in a suite that
// names its cases by their place.
class OracleValue : public ::testing::TestWithParam<std::tuple<Engine, Case>> {};

TEST_P(OracleValue, AnswersAsOracle)
{
    const Case& tc = std::get<1>(GetParam());
    // A new plant for each case, so that a setup which rewrites row 2 or changes the session's
    // marks cannot reach another case. It also costs one opening and one creation of the tables
    // per case and engine.
    auto c = plant(std::get<0>(GetParam()));
    const std::string expected = tc.expected;
    // The page is optional, so the reference is built only when there is one. A null pointer must
    // not be added to a std::string.
    const std::string source = tc.page ? std::string(" (Oracle's answer: ") + tc.page + ")" : std::string();
    // Runs after the plant is filled and before the case's own statement. It stands outside the
    // try below: a setup that fails ends the test with its own exception, and the case's statement
    // is not run.
    if (tc.setup)
        c->execute(tc.setup);
    // The start of the expected text chooses the branch. A case therefore cannot expect a row
    // whose text itself begins with ORA-.
    if (expected.rfind("ORA-", 0) == 0) {
        // The code may stand anywhere in the message, since the engines can put words around it. A
        // statement that answers after all shows up here as "<no error>".
        EXPECT_THAT(errorOf(*c, tc.sql), HasSubstr(expected)) << tc.sql << source;
        return;
    }
    // An unexpected error is turned into a failure that carries the statement and its page, which
    // the bare exception would not show.
    try {
        EXPECT_EQ(rows(c->execute(tc.sql)), expected) << tc.sql << source;
    } catch (const std::exception& e) {
        ADD_FAILURE() << tc.sql << ": " << e.what() << source;
    }
}

// The test framework takes only letters, digits and underscores in a test's name, which is why the
// names in the tables are written as one word. The engine in front keeps the two runs of one case
// apart.
std::string engineCaseName(const ::testing::TestParamInfo<std::tuple<Engine, Case>>& info)
{
    return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

// Gives two tests per case where kEngines lists two engines. ValuesIn copies the values, so the
// vector that allCases() returns may be a temporary.
INSTANTIATE_TEST_SUITE_P(Statements, OracleValue,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(allCases())),
                         engineCaseName);

// The name of a result column: an expression without an alias is named by its text, in upper case
// and without its blanks, as Oracle names it; a column by its name, an alias as written.
struct NameCase {
    // Becomes part of the test's name, under the same limit of letters, digits and underscores as
    // in Case.
    const char* name;
    const char* sql;
    const char* expected; // the result's column names joined by '|'
};

// One page serves all the name cases, so it is added to the message by the test and is no member
// of the table.
constexpr const char* kColumnNames =
    "https://docs.oracle.com/en/database/oracle/oracle-database/19/sqlrf/SELECT.html#GUID-CFA006CA-6FF1-4972-821E-6996142A51C6";

// The text inside a literal goes to upper case along with the rest: NVL(codigo, 'x') is named
// NVL(CODIGO,'X'), and Upper( Codigo ) is named UPPER(CODIGO). Blanks are dropped outside
// literals; kLongNameCases shows that they stay inside them, as in 'SEM CÓDIGO INFORMADO'. A
// quoted alias such as "Código" is kept letter for letter.
const NameCase kNameCases[] = {
    {"ExpressionsOfAQueryOverACommonTable",
     "WITH X AS (SELECT ID, CODIGO FROM KOVRA_VEN.ITEM_PEDIDO) SELECT COUNT(*), MAX(ID) * 2, NVL(MIN(CODIGO), 'x'), "
     "ID FROM X GROUP BY ID",
     "COUNT(*)|MAX(ID)*2|NVL(MIN(CODIGO),'X')|ID"},
    {"PackageFunctionWithoutArguments", "SELECT KOVRA.PKG_TESTE.GET_EMPRESA FROM DUAL", "KOVRA.PKG_TESTE.GET_EMPRESA"},
    {"PackageFunctionBesideAColumn",
     "SELECT I.ID, KOVRA.PKG_TESTE.GET_EMPRESA FROM KOVRA_VEN.ITEM_PEDIDO I WHERE ID = 1",
     "ID|KOVRA.PKG_TESTE.GET_EMPRESA"},
    {"FunctionsOfColumns",
     "SELECT nvl(codigo, 'x'), Upper( Codigo ), COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO GROUP BY codigo",
     "NVL(CODIGO,'X')|UPPER(CODIGO)|COUNT(*)"},
    {"Arithmetic", "SELECT ID * 10, PESO + 1 FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "ID*10|PESO+1"},
    {"ConcatenationAndLiterals", "SELECT 'a' || CODIGO, 1, 'x' FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "'A'||CODIGO|1|'X'"},
    {"AliasesAndColumnsKeepTheirNames",
     "SELECT NVL(CODIGO, 'x') AS C, ID * 2 D, I.PESO, \"Código\" FROM (SELECT I.*, CODIGO \"Código\" FROM "
     "KOVRA_VEN.ITEM_PEDIDO I) I WHERE ID = 1",
     "C|D|PESO|Código"},
    {"PseudoColumns", "SELECT SYSDATE, USER, ROWNUM FROM DUAL", "SYSDATE|USER|ROWNUM"},
    {"DateArithmetic", "SELECT TRUNC(SYSDATE) + 1, DATA_PRODUCAO - 1 FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "TRUNC(SYSDATE)+1|DATA_PRODUCAO-1"},
};

// Names past the server's 63 bytes, whole on both engines: an expression's text, a quoted alias
// (and an ORDER BY by it), two names alike in their first 63 bytes.
const NameCase kLongNameCases[] = {
    {"LongExpressionNamedByItsWholeText",
     "SELECT NVL(CODIGO, 'sem código informado') || ' - ' || TO_CHAR(PESO, 'FM999G990D000') || ' kg' "
     "FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
     "NVL(CODIGO,'SEM CÓDIGO INFORMADO')||' - '||TO_CHAR(PESO,'FM999G990D000')||' KG'"},
    {"LongQuotedAliasAndAnOrderByIt",
     "SELECT PESO AS \"Peso líquido conferido na recepção da caixa pelo operador (kg)\", ID "
     "FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY \"Peso líquido conferido na recepção da caixa pelo operador (kg)\" DESC",
     "Peso líquido conferido na recepção da caixa pelo operador (kg)|ID"},
    {"LongNamesAlikeInTheirFirst63Bytes",
     "SELECT 'Caixa conferida na recepção do produto, peso líquido em quilos: ' || PESO, "
     "'Caixa conferida na recepção do produto, peso líquido em quilos: ' || ID FROM KOVRA_VEN.ITEM_PEDIDO",
     "'CAIXA CONFERIDA NA RECEPÇÃO DO PRODUTO, PESO LÍQUIDO EM QUILOS: '||PESO|"
     "'CAIXA CONFERIDA NA RECEPÇÃO DO PRODUTO, PESO LÍQUIDO EM QUILOS: '||ID"},
    {"LongAliasOfASubqueryShownByAnOuterStar",
     "SELECT * FROM (SELECT PESO AS \"Peso líquido conferido na recepção da caixa pelo operador (kg)\", ID "
     "FROM KOVRA_VEN.ITEM_PEDIDO)",
     "Peso líquido conferido na recepção da caixa pelo operador (kg)|ID"},
    {"LongAliasOfASubqueryNamedByTheOuterQueryBeforeItIsDefined",
     "SELECT \"Peso líquido conferido na recepção da caixa pelo operador (kg)\" FROM (SELECT PESO AS "
     "\"Peso líquido conferido na recepção da caixa pelo operador (kg)\" FROM KOVRA_VEN.ITEM_PEDIDO) "
     "WHERE \"Peso líquido conferido na recepção da caixa pelo operador (kg)\" > 1",
     "Peso líquido conferido na recepção da caixa pelo operador (kg)"},
};

// The long names are a table of their own but run through the same test. As with allCases(), a
// table left out here would not be run.
std::vector<NameCase> allNameCases()
{
    std::vector<NameCase> out(std::begin(kNameCases), std::end(kNameCases));
    out.insert(out.end(), std::begin(kLongNameCases), std::end(kLongNameCases));
    return out;
}

// Compares the names of the result's columns and leaves their values aside.
class ResultNames : public ::testing::TestWithParam<std::tuple<Engine, NameCase>> {};

TEST_P(ResultNames, AsOracleNamesThem)
{
    const NameCase& tc = std::get<1>(GetParam());
    std::shared_ptr<db::Connection> c;
    // Does not go through plant(), because these cases also need the function
    // KOVRA.PKG_TESTE.GET_EMPRESA. Each engine has its own way of defining it. What it returns is
    // of no weight, but it must exist for the statement to run and show its column's name.
    if (std::get<0>(GetParam()) == Engine::Sqlite) {
        auto registry = std::make_shared<RoutineRegistry>();
        registry->addFunction("KOVRA.PKG_TESTE.GET_EMPRESA", [](RoutineContext&) { return db::Value{1.0}; });
        c = openOracle(":memory:", registry);
    } else {
        c = openEngine(Engine::Postgres);
        // On the server the package and the function become one name, joined by two underscores.
        // The expected column name is still the dotted KOVRA.PKG_TESTE.GET_EMPRESA, so the
        // server's own name for it must not come through.
        dynamic_cast<postgres::PgConnection&>(*c).executeNative(
            "CREATE FUNCTION kovra.pkg_teste__get_empresa() RETURNS numeric LANGUAGE sql AS $$ SELECT 1::numeric $$");
    }
    c->execute("CREATE TABLE KOVRA_VEN.ITEM_PEDIDO (ID NUMBER(10), PESO NUMBER(15,3), CODIGO VARCHAR2(10), "
               "DATA_PRODUCAO DATE)");
    // One row is enough: the names belong to the statement and are the same for one row or many.
    c->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO VALUES (1, 10.1, '1001', TO_DATE('12/12/2026', 'DD/MM/YYYY'))");
    try {
        auto rs = c->execute(tc.sql);
        std::string names;
        // The separator is put before a name when something has been gathered already, so none
        // stands at the start or at the end.
        for (const auto& col : rs.columns)
            names += (names.empty() ? "" : "|") + col.name;
        // The number and the order of the columns are checked along with their names, because the
        // whole list is one string.
        EXPECT_EQ(names, tc.expected) << tc.sql << " (Oracle's names: " << kColumnNames << ")";
    } catch (const std::exception& e) {
        ADD_FAILURE() << tc.sql << ": " << e.what();
    }
}

// A second naming function is needed because the parameter's type differs from that of
// OracleValue.
std::string engineNameCase(const ::testing::TestParamInfo<std::tuple<Engine, NameCase>>& info)
{
    return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

// The prefix Statements is used by OracleValue's suite as well. The two do not collide, since the
// full name of a suite also contains its class.
INSTANTIATE_TEST_SUITE_P(Statements, ResultNames,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(allNameCases())),
                         engineNameCase);

// A ROWID read from a row names that row: an update and a delete by it touch that row alone, and
// one read from a row since deleted names no row, also when a new row took the deleted row's place.
class RowidOfARow : public ::testing::TestWithParam<Engine> {};

TEST_P(RowidOfARow, NamesTheRowItWasReadFromOrNone)
{
    auto c = plant(GetParam());
    const std::string rowidOf = "SELECT ROWID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = :ID";
    // The pseudocolumn must keep Oracle's name in the result, whatever the engine uses underneath
    // to identify a row.
    EXPECT_EQ(c->execute(rowidOf, {{"ID", 1}}).columns.at(0).name, "ROWID");
    auto r1 = scalar(*c, rowidOf, {{"ID", 1}});
    // The ROWID goes back as the value it was read as, with no conversion by the test. That is how
    // a program which keeps it beside a row would use it.
    auto rs = c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = 'X' WHERE ROWID = :R", {{"R", r1}});
    EXPECT_EQ(rs.rowsAffected, 1);
    // Checks that row 2 kept its code: a count of one row changed does not say which row it was.
    EXPECT_EQ(rows(c->execute("SELECT ID, CODIGO FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID")), "1|X\n2|999");

    // The ROWID as its text and back, and a delete by it.
    auto text = scalar(*c, "SELECT ROWIDTOCHAR(ROWID) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1");
    // The text was read after the update and not made from r1. On the server the update gave the
    // row another ROWID, and a delete by the old one would touch nothing. Oracle and the embedded
    // engine would accept either.
    EXPECT_EQ(c->execute("DELETE KOVRA_VEN.ITEM_PEDIDO WHERE ROWID = CHARTOROWID(:R)", {{"R", text}}).rowsAffected, 1);
    EXPECT_EQ(rows(c->execute("SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO")), "2");

    // A deleted row's ROWID names nothing.
    auto r2 = scalar(*c, rowidOf, {{"ID", 2}});
    // Deletes by ID and not by the ROWID, so that r2 stays behind as the ROWID of a row that is
    // gone.
    c->execute("DELETE KOVRA_VEN.ITEM_PEDIDO WHERE ID = 2");
    // A ROWID without a row is no error. The statement succeeds and reports 0 rows, and a caller
    // has to read that count to learn that its row has gone.
    EXPECT_EQ(c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = 'Y' WHERE ROWID = :R", {{"R", r2}}).rowsAffected,
              0);
    // The delete is tried apart from the update, since both kinds of write have to turn the ROWID
    // into a condition.
    EXPECT_EQ(c->execute("DELETE KOVRA_VEN.ITEM_PEDIDO WHERE ROWID = :R", {{"R", r2}}).rowsAffected, 0);
}

TEST_P(RowidOfARow, RowidsOfTheRowsASubquerySelects)
{
    auto c = plant(GetParam());
    // The join reads the updated table twice, and each ROWID must be that of the alias I. J.PESO >
    // 15 holds for row 2 alone, which weighs 20.2, so one row is changed and row 1 keeps its code.
    auto rs = c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = 'M' WHERE ROWID IN (SELECT I.ROWID "
                         "FROM KOVRA_VEN.ITEM_PEDIDO I JOIN KOVRA_VEN.ITEM_PEDIDO J ON J.ID = I.ID WHERE J.PESO > 15)");
    EXPECT_EQ(rs.rowsAffected, 1);
    EXPECT_EQ(rows(c->execute("SELECT ID, CODIGO FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID")), "1|1001\n2|M");
}

// On the server an update moves the row: the ROWID read before it names no row after it (a cached
// update or delete by it then refuses), where Oracle and the embedded engine keep it. A deleted
// row's address taken by a new row is another ROWID: a statement by the old one touches nothing.
TEST(ServerRowid, NamesOneVersionOfOneRow)
{
    auto c = plant(Engine::Postgres);
    // Kept at hand for VACUUM, a command of the server that has no counterpart in Oracle's SQL and
    // so goes past the translation.
    auto& pg = dynamic_cast<postgres::PgConnection&>(*c);
    const std::string rowidOf = "SELECT ROWID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = :ID";
    // Read before the update on the next line. PostgreSQL writes an updated row as a new version
    // at another place, so this value then points to the version that is no longer current.
    auto before = scalar(*c, rowidOf, {{"ID", 1}});
    c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = 'X' WHERE ID = 1");
    // No row is deleted, although row 1 still exists. The row's newer version has another ROWID,
    // so a writer holding the old one learns from the count that the row changed in between.
    EXPECT_EQ(c->execute("DELETE KOVRA_VEN.ITEM_PEDIDO WHERE ROWID = :R", {{"R", before}}).rowsAffected, 0);

    auto r2 = scalar(*c, rowidOf, {{"ID", 2}});
    c->execute("DELETE KOVRA_VEN.ITEM_PEDIDO WHERE ID = 2");
    // Frees the place of the deleted row so that the next insert can take it. Without it the dead
    // version would keep its place for now, and the reuse tested below would not come about. The
    // server refuses VACUUM inside a transaction, so none may be open here.
    pg.executeNative("VACUUM kovra_ven.item_pedido");
    c->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO (ID, CODIGO) VALUES (3, 'NOVO')");
    // On the server the text of a ROWID is an address such as (0,1), a point, and a further part.
    // Cutting at the first point leaves the address, which can be compared with the server's own
    // ctid.
    const std::string address = show(r2).substr(0, show(r2).find('.'));
    // An ASSERT, because the rest depends on it. If the new row stood elsewhere, the old ROWID
    // would find nothing for that reason alone and the checks below would pass without showing
    // anything.
    ASSERT_EQ(show(scalar(*c, "SELECT CAST(ctid AS text) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 3")), address)
        << "the new row should stand where the deleted one stood";
    // The address is right and the row is another one, so the part after the point has to decide.
    // A match by address alone would delete row 3.
    EXPECT_EQ(c->execute("DELETE KOVRA_VEN.ITEM_PEDIDO WHERE ROWID = :R", {{"R", r2}}).rowsAffected, 0);
    EXPECT_EQ(c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = 'Y' WHERE ROWID = :R", {{"R", r2}}).rowsAffected,
              0);
    // Row 1 shows the code of the first update, so the delete by its old ROWID took nothing. Row 3
    // is untouched by both statements that used the ROWID of row 2.
    EXPECT_EQ(rows(c->execute("SELECT ID, CODIGO FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY ID")), "1|X\n3|NOVO");

    // Four texts that are no ROWID of this server: one in Oracle's own form, an address without
    // its second part, one whose second part is no number, and one whose block number is larger
    // than 32 bits hold. Each must be refused as an invalid ROWID. Left to the server, they would
    // give its own conversion errors or match nothing.
    for (const char* junk : {"AAAR3sAAEAAAACXAAA", "(0,1)", "(0,1).x", "(99999999999,1).5"})
        EXPECT_THAT(
            errorOf(*c, std::string("SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ROWID = CHARTOROWID('") + junk + "')"),
            HasSubstr("ORA-01410"))
            << junk;
}

// Runs both tests written for RowidOfARow on each engine. The tests of ServerRowid stand outside,
// since they hold for the server alone.
INSTANTIATE_TEST_SUITE_P(Engines, RowidOfARow, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

} // namespace

// The statements of one session after KOVRA.SET_NLS_PARAMETERS: Brazilian marks in D and G.
TEST(SessionNls, MarksAndLanguageOfTheSession)
{
    auto registry = std::make_shared<RoutineRegistry>();
    // Takes the name and the value of the setting from the call's two arguments, so one routine
    // serves the whole test. An absent or NULL argument becomes an empty text and is left to
    // setNls() to judge.
    registry->addProcedure("KOVRA.SET_NLS",
                           [](RoutineContext& ctx) { ctx.setNls(ctx.text(0).value_or(""), ctx.text(1).value_or("")); });
    auto c = openOracle(":memory:", registry);
    // D and G in the masks stand for the session's marks, so the same statement has to change its
    // answer when the session changes. 1234.5 shows both marks at once.
    const std::string peso = "SELECT TO_CHAR(20.65, 'FM99990D000'), TO_CHAR(1234.5, 'FM9G990D00') FROM DUAL";
    EXPECT_EQ(rows(c->execute(peso)), "20.650|1,234.50");
    c->execute("BEGIN KOVRA.SET_NLS('NLS_NUMERIC_CHARACTERS', ',.'); END;");
    // The text of the statement is the same as before the call. A prepared form or a result kept
    // from the first run must therefore not hold on to the old marks.
    EXPECT_EQ(rows(c->execute(peso)), "20,650|1.234,50");
    // The argument of the call still wins, and '.' and ',' written in the mask stay themselves.
    EXPECT_EQ(rows(c->execute("SELECT TO_CHAR(1.5, 'FM0D0', 'NLS_NUMERIC_CHARACTERS=''.,'''), TO_CHAR(1.5, 'FM0.0'),"
                              " TO_NUMBER('1.234,5', '9G999D9') FROM DUAL")),
              "1.5|1.5|1234.5");
    const std::string mes = "SELECT TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'FMMonth Dy') FROM DUAL";
    // Portuguese is the language of a session in which nothing has been set.
    EXPECT_EQ(rows(c->execute(mes)), "Março Ter");
    c->execute("BEGIN KOVRA.SET_NLS('NLS_DATE_LANGUAGE', 'AMERICAN'); END;");
    EXPECT_EQ(rows(c->execute(mes)), "March Tue");
    // The language's name contains a blank and is quoted inside the parameter. Within the SQL
    // literal those quotes are doubled, which makes three in a row at its end.
    EXPECT_EQ(rows(c->execute("SELECT TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'MON', "
                              "'NLS_DATE_LANGUAGE = ''BRAZILIAN PORTUGUESE''') FROM DUAL")),
              "MAR");
    // Unknown settings are refused and change nothing.
    EXPECT_THAT(errorOf(*c, "BEGIN KOVRA.SET_NLS('NLS_DATE_LANGUAGE', 'KLINGON'); END;"), HasSubstr("ORA-12705"));
    // The two characters are the decimal mark and the group mark. They must differ: with a comma
    // for both, '1,234' could be read in two ways.
    EXPECT_THAT(errorOf(*c, "BEGIN KOVRA.SET_NLS('NLS_NUMERIC_CHARACTERS', ',,'); END;"), HasSubstr("ORA-12705"));
    // A bad language named in a call is another error than one set for the session: ORA-12702 here
    // and ORA-12705 above. The call does not touch the session's settings in either case.
    EXPECT_THAT(errorOf(*c, "SELECT TO_CHAR(SYSDATE, 'Month', 'NLS_DATE_LANGUAGE=KLINGON') FROM DUAL"),
                HasSubstr("ORA-12702"));
    // Repeats both statements to show that the refused settings left the earlier ones in place:
    // English names and the decimal comma.
    EXPECT_EQ(rows(c->execute(mes)), "March Tue");
    EXPECT_EQ(rows(c->execute(peso)), "20,650|1.234,50");
    // Another session keeps its own settings.
    auto other = std::dynamic_pointer_cast<SqliteConnection>(openOracle(":memory:", registry));
    // The second connection is given the same registry. It shares the routines and still writes
    // the default marks, so the settings belong to the connection and not to the registry.
    EXPECT_EQ(rows(other->execute(peso)), "20.650|1,234.50");
}

// A bound number against a text column, and a text that is no number met by the comparison.
TEST(TextAndNumbers, BoundNumbersCompareAsNumbersAndBadTextsAreORA01722)
{
    auto c = plant(Engine::Sqlite);
    // The bound value's type decides how the column is compared. The statement is the same in the
    // next two checks, so the choice cannot be fixed when the statement is first read.
    const std::string sql = "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO > :P ORDER BY ID";
    // With the number 1000, '1001' counts as 1001 and passes while '999' counts as 999 and does
    // not.
    EXPECT_EQ(rows(c->execute(sql, {{"P", 1000.0}})), "1");
    // With the text '1000' the comparison goes by characters: '999' begins with a 9 and sorts
    // after it, so both rows pass.
    EXPECT_EQ(rows(c->execute(sql, {{"P", std::string("1000")}})), "1\n2") << "text against text stays text";
    // A text bound against a number column (an alias the schema does not know) compares as a number.
    EXPECT_EQ(rows(c->execute("SELECT N FROM (SELECT ID * 10 N FROM KOVRA_VEN.ITEM_PEDIDO) WHERE N > :P",
                              {{"P", std::string("15")}})),
              "20");
    // The double 1001.0 equals the code '1001'. Had the number been turned into a text such as
    // '1001.0', it would match nothing.
    EXPECT_EQ(rows(c->execute("SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO = :P", {{"P", 1001.0}})), "1");
    // An assignment is no comparison; a condition in the same statement is.
    c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = 1002, ID = 2 WHERE CODIGO = 999");
    // The SET gave the text column the number 1002, which is stored as '1002'. The WHERE of the
    // same statement had to read '999' as a number to find row 2, so the two equal signs were
    // treated differently.
    EXPECT_EQ(rows(c->execute("SELECT ID, CODIGO FROM KOVRA_VEN.ITEM_PEDIDO ORDER BY CODIGO")), "1|1001\n2|1002");
    // Adds a code that cannot be converted. The statement after it does not ask for this row, yet
    // it has to compare the row's code with 5 and fails as a whole instead of skipping the row.
    c->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO (ID, CODIGO) VALUES (3, 'X1')");
    EXPECT_THAT(errorOf(*c, "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO > 5"), HasSubstr("ORA-01722"));
}

// NUMBER and DATE columns declared without a size take a text only as Oracle converts it.
TEST(TextAndNumbers, PlainNumberAndDateColumnsRefuseTexts)
{
    auto c = openOracle(":memory:");
    // NUMBER without a precision and a plain DATE. SQLite by itself would store a text in such
    // columns, so the refusals below have to come from the Oracle side.
    c->execute("CREATE TABLE KOVRA.Q (QUANTIDADE NUMBER, D DATE)");
    EXPECT_THAT(errorOf(*c, "INSERT INTO KOVRA.Q (QUANTIDADE) VALUES ('abc')"), HasSubstr("ORA-01722"));
    // The code differs from the one for numbers: a text that does not fit the date format is
    // ORA-01861.
    EXPECT_THAT(errorOf(*c, "INSERT INTO KOVRA.Q (D) VALUES ('abc')"), HasSubstr("ORA-01861"));
    // Texts are taken when they convert, '1.5' by the default point and '05/03/2024' by the
    // session's date format.
    c->execute("INSERT INTO KOVRA.Q VALUES ('1.5', '05/03/2024')");
    c->execute("INSERT INTO KOVRA.Q VALUES (2, TO_DATE('06/03/2024', 'DD/MM/YYYY'))");
    // Blanks around the digits are allowed in the text. The row is found by its number 2 and
    // becomes 3.
    c->execute("UPDATE KOVRA.Q SET QUANTIDADE = ' 3 ' WHERE QUANTIDADE = 2");
    // Has no WHERE and fails for the rows it meets. The sum checked below shows that it changed
    // none of them.
    EXPECT_THAT(errorOf(*c, "UPDATE KOVRA.Q SET QUANTIDADE = 'x'"), HasSubstr("ORA-01722"));
    // 1.5 and 3 add up to 4.5, and the earlier date is 05/03/2024, day 45356. TYPEOF is SQLite's
    // own function: 'real' proves that the text '1.5' was stored as a number, where a sum alone
    // would also have come out right over texts.
    EXPECT_EQ(rows(c->execute("SELECT SUM(QUANTIDADE), MIN(D), TYPEOF(MIN(QUANTIDADE)) FROM KOVRA.Q")),
              "4.5|date:45356|real");
}

// A DATE column refuses a number given it by an INSERT or an UPDATE, literal or bound, as Oracle
// does (the embedded engine would store it as a day number); dates, day arithmetic and NULL go in.
class DateColumn : public ::testing::TestWithParam<Engine> {};

TEST_P(DateColumn, RefusesNumbers)
{
    auto c = openEngine(GetParam());
    c->execute("CREATE TABLE KOVRA.Q (QUANTIDADE NUMBER, D DATE)");
    // Covers both ways to write the value, as a literal and as a bind, and the column in first and
    // in last place, since the number has to be matched to the column it is meant for. The last
    // entry binds "d" for :D and must meet the same refusal, so the case of a bind's name makes no
    // difference.
    const std::pair<const char*, db::Params> refused[] = {
        {"INSERT INTO KOVRA.Q (D) VALUES (5)", {}},
        {"INSERT INTO KOVRA.Q (QUANTIDADE, D) VALUES (1, -45000.5)", {}},
        {"INSERT INTO KOVRA.Q (D, QUANTIDADE) VALUES (:D, 1)", {{"D", 46000}}},
        {"UPDATE KOVRA.Q SET QUANTIDADE = 2, D = 7 WHERE QUANTIDADE = 1", {}},
        {"UPDATE KOVRA.Q SET D = :D", {{"d", 46000.25}}},
    };
    // A DateTime is taken where the same day count as a plain number is refused. The row also has
    // to exist before the loop, since an UPDATE that meets no row might have nothing to refuse.
    c->execute("INSERT INTO KOVRA.Q (QUANTIDADE, D) VALUES (1, :D)", {{"D", db::DateTime{46000.0}}});
    for (const auto& [sql, params] : refused)
        EXPECT_THAT(errorOf(*c, sql, params), HasSubstr("ORA-00932")) << sql;
    // The quantity is still 1, so the UPDATE that set it to 2 together with the bad date wrote
    // neither column. There is still one row, so no refused INSERT left anything.
    EXPECT_EQ(rows(c->execute("SELECT QUANTIDADE, D FROM KOVRA.Q")), "1|date:46000") << "nothing written";
    c->execute("INSERT INTO KOVRA.Q (QUANTIDADE, D) VALUES (2, TO_DATE('05/03/2024', 'DD/MM/YYYY'))");
    // An empty Value is NULL. It has no type and must not be taken for a number.
    c->execute("INSERT INTO KOVRA.Q (QUANTIDADE, D) VALUES (3, :D)", {{"D", db::Value{}}});
    // The day arithmetic yields a date although it contains the number 1. A check that looked for
    // a number in the expression would refuse it wrongly.
    c->execute("UPDATE KOVRA.Q SET D = TRUNC(D) + 1 WHERE QUANTIDADE = 1");
    c->execute("UPDATE KOVRA.Q SET D = :D WHERE QUANTIDADE = 3", {{"D", db::DateTime{45357.0}}});
    // In the order of the dates: the row from TO_DATE at 45356, the one set by a bind at 45357,
    // and the first one, moved from 46000 to 46001.
    EXPECT_EQ(rows(c->execute("SELECT QUANTIDADE, D FROM KOVRA.Q ORDER BY D")),
              "2|date:45356\n3|date:45357\n1|date:46001");
}

// A text given a DATE column, or compared with one, is a date in the session's NLS_DATE_FORMAT,
// as Oracle converts it (a date bound as text, as the library binds the values it keeps as text).
TEST_P(DateColumn, TakesTextsInTheSessionsFormat)
{
    auto c = openEngine(GetParam());
    c->execute("CREATE TABLE KOVRA.Q (QUANTIDADE NUMBER, D DATE)");
    c->execute("INSERT INTO KOVRA.Q (QUANTIDADE, D) VALUES (1, '01/03/2024')");
    // The same conversion for a bound text as for the literal of the line before.
    c->execute("INSERT INTO KOVRA.Q (QUANTIDADE, D) VALUES (2, :D)", {{"D", std::string("02/03/2024")}});
    // The day exists because 2024 is a leap year. The row moves before the other one, which the
    // order of the next result shows.
    c->execute("UPDATE KOVRA.Q SET D = '29/02/2024' WHERE QUANTIDADE = 1");
    EXPECT_EQ(rows(c->execute("SELECT QUANTIDADE, TO_CHAR(D, 'YYYY-MM-DD') FROM KOVRA.Q ORDER BY D")),
              "1|2024-02-29\n2|2024-03-02");
    // Row 1 is on 29/02 and row 2 on 02/03, so from 01/03 on there is row 2 alone. Compared as
    // texts, '29/02/2024' would sort after '01/03/2024' and row 1 would be found too.
    EXPECT_EQ(rows(c->execute("SELECT QUANTIDADE FROM KOVRA.Q WHERE D >= :P", {{"P", std::string("01/03/2024")}})),
              "2");
    // The date is now the result of a function and no column, and the bound text still has to be
    // read as a date for the two to be equal.
    EXPECT_EQ(
        rows(c->execute("SELECT QUANTIDADE FROM KOVRA.Q WHERE TRUNC(D) = :P", {{"P", std::string("29/02/2024")}})),
        "1");
    // The way back: a date joined to a text is written in the same format in which texts are read.
    EXPECT_EQ(rows(c->execute("SELECT 'DATA: ' || D FROM KOVRA.Q WHERE QUANTIDADE = :Q", {{"Q", 2}})),
              "DATA: 02/03/2024");
}

INSTANTIATE_TEST_SUITE_P(Engines, DateColumn, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// A number column compared with a bind: a text bound is read as a number (ORA-01722 for one that
// is none), the same statement with a number, a text and NULL one after the other.
class NumberColumnAgainstABind : public ::testing::TestWithParam<Engine> {};

TEST_P(NumberColumnAgainstABind, ReadsABoundTextAsANumber)
{
    auto c = plant(GetParam());
    // The four executions below use this one text with binds of different types. Nothing decided
    // for the first of them may be kept for the next.
    const std::string sql = "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = :P";
    EXPECT_EQ(rows(c->execute(sql, {{"P", std::int64_t{2}}})), "2");
    // The blanks around the digit are passed over, as in a conversion by TO_NUMBER.
    EXPECT_EQ(rows(c->execute(sql, {{"P", std::string(" 2 ")}})), "2");
    // An equality with NULL is unknown, so no row is found. It must be neither an error nor a
    // comparison with 0.
    EXPECT_EQ(rows(c->execute(sql, {{"P", db::Value()}})), "");
    // A text that cannot be read is an error and not simply unequal, which would give no rows and
    // hide the bad input.
    EXPECT_THAT(errorOf(*c, sql, {{"P", std::string("abc")}}), HasSubstr("ORA-01722"));
    // The column is named through the table's alias and holds decimals. 20.2 is above 15 and 10.1
    // is not.
    EXPECT_EQ(rows(c->execute("SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO I WHERE I.PESO > :P", {{"P", std::string("15")}})),
              "2");
}

INSTANTIATE_TEST_SUITE_P(Engines, NumberColumnAgainstABind, ::testing::ValuesIn(kEngines),
                         kovra::test::engineParamName);

// The row generator's limit bound: a label printed in as many copies as asked, NULL giving the
// first row only (as Oracle's root row).
class RowGenerator : public ::testing::TestWithParam<Engine> {};

TEST_P(RowGenerator, TakesItsLimitBound)
{
    auto c = plant(GetParam());
    // LEVEL stands inside a concatenation, so the generated number must also be usable as part of
    // an expression.
    const std::string sql = "SELECT 'COPIA ' || LEVEL FROM DUAL CONNECT BY LEVEL <= :COPIAS";
    EXPECT_EQ(rows(c->execute(sql, {{"COPIAS", std::int64_t{3}}})), "COPIA 1\nCOPIA 2\nCOPIA 3");
    // LEVEL <= NULL is true for no row, and the first row is still given, because CONNECT BY tests
    // its condition for the rows after the root. A caller that must print nothing has to leave the
    // statement out.
    EXPECT_EQ(rows(c->execute(sql, {{"COPIAS", db::Value()}})), "COPIA 1");
}

INSTANTIATE_TEST_SUITE_P(Engines, RowGenerator, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// A text column compared with a bind: a text bound compares as a text (the column's index serves
// it), a number bound converts the column as Oracle converts it, the same statement one after
// the other.
class TextColumnAgainstABind : public ::testing::TestWithParam<Engine> {};

TEST_P(TextColumnAgainstABind, ComparesAsTheBoundValuesType)
{
    auto c = plant(GetParam());
    // Row 2 now tells the two kinds of comparison apart: '010' equals 10 as a number and differs
    // from '10' as a text.
    c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = '010' WHERE ID = 2");
    const std::string sql = "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO = :P ORDER BY ID";
    EXPECT_EQ(rows(c->execute(sql, {{"P", 10}})), "2");
    // The text '10' finds nothing. The answer of the line before, for the number 10, must not be
    // carried over to it.
    EXPECT_EQ(rows(c->execute(sql, {{"P", std::string("10")}})), "");
    EXPECT_EQ(rows(c->execute(sql, {{"P", std::string("010")}})), "2");
    EXPECT_EQ(rows(c->execute(sql, {{"P", 1001.0}})), "1");
    // The bind stands on the left and the operator is an inequality. '010' counts as 10 and is
    // left out, so row 1 remains. Compared as texts, both rows would differ from the bind.
    EXPECT_EQ(rows(c->execute("SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE :P <> CODIGO", {{"P", 10.0}})), "1");
    c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = 'abc' WHERE ID = 2");
    // With a number bound, the code 'abc' has to be converted and fails. The text bound on the
    // next line needs no conversion and finds the same row.
    EXPECT_THAT(errorOf(*c, sql, {{"P", 10}}), HasSubstr("ORA-01722"));
    EXPECT_EQ(rows(c->execute(sql, {{"P", std::string("abc")}})), "2");
}

INSTANTIATE_TEST_SUITE_P(Engines, TextColumnAgainstABind, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// What an INSERT or an UPDATE gives a column of another kind, in the plant's session, converted
// as Oracle converts it: a number or a date given a text column is written as the session writes
// it (its decimal comma, its date format; not the engine's own '1.5', '5.0' or day number), a text
// given a number column is read by the same comma; a text given a text column stays as written.
class ColumnOfAnotherKind : public ::testing::TestWithParam<Engine> {};

TEST_P(ColumnOfAnotherKind, IsGivenTheValueAsTheSessionConvertsIt)
{
    auto c = plant(GetParam());
    // Switches the session to the comma before the first write, so that the texts stored from here
    // on carry it.
    c->execute(kPlantSession);
    // A write before the table is made: the engine has read the tables' columns already.
    c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET CODIGO = PESO * 2 WHERE ID = 1");
    // 10.1 doubled is 20.2 and is stored with the session's comma. The column holds texts, so this
    // is the stored value itself and not a way of showing a number.
    EXPECT_EQ(rows(c->execute("SELECT CODIGO FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1")), "20,2");
    c->execute("CREATE TABLE KOVRA.ETIQUETA (ID NUMBER(10), TEXTO VARCHAR2(40), VALOR NUMBER)");
    // Run in this order, and later entries change rows of earlier ones. Row 1 starts with the
    // value 2.5; the UPDATE sets TEXTO to twice the old value, 5, and VALOR to 1.25. Row 2's date
    // gives way to 13/12/2026, and row 5 ends as a quarter, ',25'. Row 9 is bound '2,5' and later
    // '2.75', and both are taken, whereas the literal '2.5' further down is refused.
    const std::pair<const char*, db::Params> writes[] = {
        {"INSERT INTO KOVRA.ETIQUETA (ID, TEXTO, VALOR) VALUES (1, 1.5, '2,5')", {}},
        {"INSERT INTO KOVRA.ETIQUETA (ID, TEXTO) VALUES (2, TO_DATE('14/04/2024 10:30', 'DD/MM/YYYY HH24:MI'))", {}},
        {"INSERT INTO KOVRA.ETIQUETA (ID, TEXTO) SELECT 3, PESO * 2 DOBRO FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1 "
         "UNION ALL SELECT 4 AS ID, -0.75 AS TEXTO FROM DUAL",
         {}},
        {"INSERT INTO KOVRA.ETIQUETA (ID, TEXTO) VALUES (5, :T)", {{"T", 0.5}}},
        {"INSERT INTO KOVRA.ETIQUETA (ID, TEXTO, VALOR) VALUES (6, '1.5', :V)", {{"V", std::string("007")}}},
        {"INSERT INTO KOVRA.ETIQUETA (ID, TEXTO) VALUES (7, :T)", {{"T", std::string("010")}}},
        {"INSERT INTO KOVRA.ETIQUETA (ID, TEXTO) VALUES (8, :D)", {{"D", db::DateTime{46000.0}}}},
        {"INSERT INTO KOVRA.ETIQUETA (ID, VALOR) VALUES (9, :V)", {{"V", std::string("2,5")}}},
        {"UPDATE KOVRA.ETIQUETA SET VALOR = :V WHERE ID = :I", {{"V", std::string("2.75")}, {"I", 9}}},
        {"UPDATE KOVRA.ETIQUETA SET TEXTO = VALOR * 2, VALOR = '1,25' WHERE ID = 1", {}},
        {"UPDATE KOVRA.ETIQUETA E SET E.TEXTO = (SELECT DATA_PRODUCAO + 1 FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1) "
         "WHERE E.ID = 2",
         {}},
        {"UPDATE KOVRA.ETIQUETA SET TEXTO = SYSDATE - SYSDATE + 1/4 WHERE ID = 5", {}},
    };
    for (const auto& [sql, params] : writes)
        c->execute(sql, params);
    // Row 1's text is '5' with no mark, since a whole number has none. In row 6 the text '1.5'
    // keeps its point because a text given a text column is not converted, while '007' bound for
    // the number column becomes 7. Row 7 keeps the leading zero of '010'. Numbers in VALOR are
    // shown with a point, as rows() writes them whatever the session.
    EXPECT_EQ(rows(c->execute("SELECT ID, TEXTO, VALOR FROM KOVRA.ETIQUETA ORDER BY ID")),
              "1|5|1.25\n2|13/12/2026|<null>\n3|20,2|<null>\n4|-,75|<null>\n5|,25|<null>\n6|1.5|7\n7|010|<null>\n"
              "8|09/12/2025|<null>\n9|<null>|2.75");
    // Looks for the stored text by an equality, so the comma is shown to be in the table and not
    // put there by reading.
    EXPECT_EQ(rows(c->execute("SELECT COUNT(*) FROM KOVRA.ETIQUETA WHERE TEXTO = '20,2' AND ID = 3")), "1");
    // A literal with a point does not convert while the comma is the decimal mark. The three
    // refusals after it cover a text that is no number, a bound one with something left over, and
    // a date.
    EXPECT_THAT(errorOf(*c, "INSERT INTO KOVRA.ETIQUETA (ID, VALOR) VALUES (8, '2.5')"), HasSubstr("ORA-01722"));
    EXPECT_THAT(errorOf(*c, "UPDATE KOVRA.ETIQUETA SET VALOR = 'abc' WHERE ID = 1"), HasSubstr("ORA-01722"));
    EXPECT_THAT(errorOf(*c, "INSERT INTO KOVRA.ETIQUETA (ID, VALOR) VALUES (10, :V)", {{"V", std::string("2,5x")}}),
                HasSubstr("ORA-01722"));
    // A date for a number column is a mismatch of types, ORA-00932, and not a text that failed to
    // convert. Its day number 46000 must not slip in.
    EXPECT_THAT(errorOf(*c, "INSERT INTO KOVRA.ETIQUETA (ID, VALOR) VALUES (10, :V)", {{"V", db::DateTime{46000.0}}}),
                HasSubstr("ORA-00932"));
    // Nine rows, so none of the refused inserts stayed. The values 1.25, 7 and 2.75 add up to 11,
    // so the refused update left row 1 as it was.
    EXPECT_EQ(rows(c->execute("SELECT COUNT(*), SUM(VALOR) FROM KOVRA.ETIQUETA")), "9|11") << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Engines, ColumnOfAnotherKind, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// A text bound where a number is wanted (an operand of arithmetic, a number function's argument,
// a value computed for a number column) is read by the session's decimal mark, as Oracle reads
// it; a text that is no number there is ORA-01722, and changes nothing.
class TextBoundAsANumber : public ::testing::TestWithParam<Engine> {};

TEST_P(TextBoundAsANumber, IsReadByTheSessionsMark)
{
    auto c = plant(GetParam());
    c->execute(kPlantSession);
    // The statement, the text bound to :V, and the answer or ORA code wanted. PESO + :V with
    // '0,25' is 10.1 + 0.25, written 10,35. MOD(-2.5, 2) keeps the sign of its first argument and
    // gives -,5. PESO > :V + 1 with '9,5' compares with 10.5 and counts row 2 alone. Where :V is
    // named twice, it is a number in the sum and stays the text '0,25' in NVL(:V, 'x').
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"SELECT TO_CHAR(PESO + :V) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "0,25", "10,35"},
        {"SELECT TO_CHAR(:V * 2) FROM DUAL", "1,25", "2,5"},
        {"SELECT TO_CHAR(ROUND(:V, 1)) FROM DUAL", "2,35", "2,4"},
        {"SELECT TO_CHAR(ABS(:V)) || '|' || MOD(:V, 2) FROM DUAL", "-2,5", "2,5|-,5"},
        {"SELECT TO_CHAR(-:V) FROM DUAL", " 3 ", "-3"},
        {"SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO WHERE PESO > :V + 1", "9,5", "1"},
        // Beside a date, a call or a parenthesis, and where the bind is named again otherwise.
        {"SELECT TO_CHAR(DATA_PRODUCAO + :V, 'DD/MM/YYYY HH24:MI') FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "1,5",
         "13/12/2026 12:00"},
        {"SELECT TO_CHAR(TRUNC(DATA_PRODUCAO) - :V, 'DD/MM/YYYY') FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "2",
         "10/12/2026"},
        {"SELECT TO_CHAR(NVL(PESO, 0) + :V) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "0,25", "10,35"},
        {"SELECT TO_CHAR((PESO) * :V) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "0,5", "5,05"},
        {"SELECT TO_CHAR(PESO + :V) || '|' || NVL(:V, 'x') FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "0,25",
         "10,35|0,25"},
        {"SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO WHERE PESO + :V > 20 AND :V IS NOT NULL", "0,5", "1"},
        // A date's text is no number: Oracle reads a text in date arithmetic as a number.
        {"SELECT TO_CHAR(DATA_PRODUCAO - :V) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", "01/12/2026", "ORA-01722"},
    };
    for (const auto& [sql, bound, want] : cases) {
        // Names the statement and the bound text in the failures below, as the loop gives them all
        // the same place in the source.
        SCOPED_TRACE(std::string(sql) + " with '" + bound + "'");
        // One call serves both outcomes. A case that should answer and fails shows its error text
        // in place of the value.
        const std::string got = rowsOrError(*c, sql, {{"V", std::string(bound)}});
        if (std::string_view(want).starts_with("ORA-"))
            EXPECT_THAT(got, HasSubstr(want));
        else
            EXPECT_EQ(got, want);
    }
    // A date bound stays a date.
    EXPECT_EQ(rows(c->execute("SELECT TO_CHAR(:V + 1) FROM DUAL", {{"V", db::DateTime{46000.0}}})), "10/12/2025");
    // The bind is used twice and must be a date in both places: written alone in the session's
    // format, and moved by a day before it is written.
    EXPECT_EQ(rows(c->execute("SELECT 'D: ' || :V, 'D: ' || (:V + 1) FROM DUAL", {{"V", db::DateTime{46000.0}}})),
              "D: 09/12/2025|D: 10/12/2025");
    // Beside a date, a date bound is a date (the difference a number of days), a number a number.
    const char* difference = "SELECT NVL(TO_CHAR(DATA_PRODUCAO - :V), 'nulo') FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1";
    // 12/12/2026 is day 46368, and 46366 is two days before it. The answer is the text '2', so the
    // difference was written as a number and not as a date.
    EXPECT_EQ(rows(c->execute(difference, {{"V", db::DateTime{46366.0}}})), "2");
    const auto days =
        c->execute("SELECT DATA_PRODUCAO - :V FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1", {{"V", db::DateTime{46365.5}}});
    // An ASSERT, since the lines after it read the first row.
    ASSERT_EQ(days.rows.size(), 1u);
    EXPECT_FALSE(days.rows[0][0].isDateTime()) << "a number of days, not a date";
    // number() gives an optional, so a value that is no number compares unequal here and does not
    // crash the test.
    EXPECT_EQ(days.rows[0][0].number(), 2.5);
    // With NULL bound, the difference is NULL and NVL supplies the word. The statement is the one
    // that was just run with a date.
    EXPECT_EQ(rows(c->execute(difference, {{"V", db::Value()}})), "nulo");
    // A number beside the date is a count of days and the result is a date again: three days after
    // 12/12/2026.
    EXPECT_EQ(
        rows(c->execute("SELECT TO_CHAR(DATA_PRODUCAO + :V, 'DD/MM/YYYY') FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1",
                        {{"V", 3}})),
        "15/12/2026");
    // 10.1 + 0.5 gives 10.6, computed from a bound text and written to a number column.
    c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET PESO = PESO + :V WHERE ID = 1", {{"V", std::string("0,5")}});
    EXPECT_EQ(rows(c->execute("SELECT TO_CHAR(PESO) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1")), "10,6");
    // Text that is no number at all, a number with two marks, and a number with something after
    // it. The last shows that the conversion reads the text to its end and does not stop at the
    // first bad character.
    for (const char* bad : {"abc", "1,2,3", "0,5x"})
        EXPECT_THAT(
            errorOf(*c, "UPDATE KOVRA_VEN.ITEM_PEDIDO SET PESO = PESO + :V WHERE ID = 1", {{"V", std::string(bad)}}),
            HasSubstr("ORA-01722"))
            << bad;
    EXPECT_EQ(rows(c->execute("SELECT TO_CHAR(PESO) FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1")), "10,6")
        << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Engines, TextBoundAsANumber, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// A DELETE or an UPDATE cut by ROWNUM changes the first rows that meet its other conditions, as
// many as the cut says (one of two duplicates deleted); a cut no first row meets changes none.
class WriteCutByRownum : public ::testing::TestWithParam<Engine> {};

TEST_P(WriteCutByRownum, ChangesAsManyRowsAsTheCutKeeps)
{
    auto c = plant(GetParam());
    c->execute("CREATE TABLE KOVRA.FILA (ID NUMBER(10), ESTADO VARCHAR2(1))");
    // The number 1 comes in twice, so a delete by ID would remove two rows. Only the cut by ROWNUM
    // can take one of them.
    for (int id : {1, 1, 2, 3, 4})
        c->execute("INSERT INTO KOVRA.FILA (ID, ESTADO) VALUES (:I, 'N')", {{"I", id}});
    // The statement, its binds and the rows it must change, run in this order. The first removes
    // one of the two rows with ID 1. ROWNUM > 1 changes nothing, because the first row that
    // qualifies would have number 1, fails, and leaves that number to the next. The update marks
    // the rows 2 and 3 out of 2, 3 and 4. ROWNUM < 1 holds for no row.
    const std::tuple<const char*, db::Params, std::int64_t> writes[] = {
        {"DELETE FROM KOVRA.FILA WHERE ID = 1 AND ROWNUM = 1", {}, 1},
        {"DELETE KOVRA.FILA F WHERE ROWNUM > 1 AND F.ID = 2", {}, 0},
        {"UPDATE KOVRA.FILA F SET F.ESTADO = 'S' WHERE F.ESTADO = 'N' AND F.ID > 1 AND ROWNUM <= :N", {{"N", 2}}, 2},
        {"UPDATE KOVRA.FILA SET ESTADO = 'X' WHERE ROWNUM < 1", {}, 0},
    };
    // Queries with a bound limit come first, while the five rows are still unchanged. The second
    // shows that rows are numbered after the other condition: the rows with ID 1 do not use up the
    // limit.
    EXPECT_EQ(rows(c->execute("SELECT COUNT(*) FROM (SELECT ID FROM KOVRA.FILA WHERE ROWNUM <= :N)", {{"N", 2}})), "2");
    EXPECT_EQ(rows(c->execute("SELECT ID FROM KOVRA.FILA WHERE ID > 1 AND ROWNUM <= :N", {{"N", 2}})), "2\n3");
    for (const auto& [sql, params, changed] : writes)
        EXPECT_EQ(c->execute(sql, params).rowsAffected, changed) << sql;
    // Four rows are left: 1, 2, 3 and 4. The condition holds for each of them, since row 1 is
    // still 'N' and the others are above 1. One has ID 1 and two are marked 'S'.
    EXPECT_EQ(
        rows(c->execute("SELECT COUNT(*), SUM(CASE WHEN ID = 1 THEN 1 ELSE 0 END), "
                        "SUM(CASE WHEN ESTADO = 'S' THEN 1 ELSE 0 END) FROM KOVRA.FILA WHERE ID > 1 OR ESTADO = 'N'")),
        "4|1|2");
}

INSTANTIATE_TEST_SUITE_P(Engines, WriteCutByRownum, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// A listing's optional filter: a bind tested for NULL first, then compared with a number, a text or
// a date column, whatever the value bound (NULL, a number, a text, a date).
class OptionalFilter : public ::testing::TestWithParam<Engine> {};

TEST_P(OptionalFilter, ABindTestedForNullFirstFiltersByWhatItHolds)
{
    auto c = plant(GetParam());
    // The bind appears first in a test for NULL, which says nothing of its type, and then beside a
    // number column. The type has to come from the comparison or from the value bound.
    const std::string byId = "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE (:P IS NULL OR ID = :P) ORDER BY ID";
    // NULL makes the first condition true, so the filter is off and both rows come.
    EXPECT_EQ(rows(c->execute(byId, {{"P", db::Value{}}})), "1\n2");
    EXPECT_EQ(rows(c->execute(byId, {{"P", 2}})), "2");
    // A text from an input field is read as a number, because the column is one.
    EXPECT_EQ(rows(c->execute(byId, {{"P", std::string("1")}})), "1");
    const std::string byCode = "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE (:P IS NULL OR CODIGO = :P) ORDER BY ID";
    EXPECT_EQ(rows(c->execute(byCode, {{"P", db::Value{}}})), "1\n2");
    // Beside the text column the same form compares as a text and finds the code '999'.
    EXPECT_EQ(rows(c->execute(byCode, {{"P", std::string("999")}})), "2");
    // The third kind of column. Row 2 has no date and passes only when the filter is off, because
    // a comparison with NULL is not true.
    const std::string byDate =
        "SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE (:D IS NULL OR DATA_PRODUCAO >= :D) ORDER BY ID";
    EXPECT_EQ(rows(c->execute(byDate, {{"D", db::Value{}}})), "1\n2");
    EXPECT_EQ(rows(c->execute(byDate, {{"D", std::string("12/12/2026")}})), "1");
    // Day 46369 is the day after row 1's date, so nothing is found. The bound value is a DateTime,
    // where the line before bound a text.
    EXPECT_EQ(rows(c->execute(byDate, {{"D", db::DateTime{46369.0}}})), "");
    // The opposite test joined by AND: the rows come only when something is bound. '15' is read as
    // a number, and 20.2 is above it.
    EXPECT_EQ(rows(c->execute("SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE :P IS NOT NULL AND PESO > :P",
                              {{"P", std::string("15")}})),
              "2");
}

INSTANTIATE_TEST_SUITE_P(Engines, OptionalFilter, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// A ROWNUM cut of a count over a view and a table: the cut goes by the sources' ROWIDs, which a
// view has none of, so the statement is refused (never counted as no rows).
class RownumOverAJoin : public ::testing::TestWithParam<Engine> {};

TEST_P(RownumOverAJoin, AViewAmongTheSourcesIsRefusedNotCountedAsNoRows)
{
    auto c = plant(GetParam());
    // A view over the same table, so its rows match the table's one for one and the join itself
    // has a known count.
    c->execute("CREATE VIEW KOVRA_VEN.V_ITEM AS SELECT ID, PESO FROM KOVRA_VEN.ITEM_PEDIDO");
    const std::string error = errorOf(
        *c, "SELECT COUNT(*) FROM KOVRA_VEN.V_ITEM V, KOVRA_VEN.ITEM_PEDIDO I WHERE V.ID = I.ID AND ROWNUM <= 1");
    // The two engines refuse in different words: the embedded one finds an invalid ROWID, the
    // server finds no such column. What matters to a caller is that both fail instead of answering
    // 0.
    EXPECT_THAT(error, HasSubstr(GetParam() == Engine::Sqlite ? "ORA-01410" : "ORA-00904"));
    // Proves that the refusal comes from the cut and not from the view or from the join.
    EXPECT_EQ(rows(c->execute("SELECT COUNT(*) FROM KOVRA_VEN.V_ITEM V, KOVRA_VEN.ITEM_PEDIDO I WHERE V.ID = I.ID")),
              "2")
        << "without the cut the view joins";
}

INSTANTIATE_TEST_SUITE_P(Engines, RownumOverAJoin, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// The engines read a statement up to a NUL: the text after one is refused, never left unread.
class StatementText : public ::testing::TestWithParam<Engine> {};

TEST_P(StatementText, NulInTheTextIsRefused)
{
    auto c = plant(GetParam());
    // The length is given because a std::string made from a literal alone ends at the first NUL.
    // The part before the NUL has 41 characters, then come the NUL and nine more, 51 together. An
    // engine that stopped at the NUL would run a complete DELETE of row 1 without a word about the
    // rest.
    const std::string sql("DELETE KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1\0 OR 1 = 1", 51);
    EXPECT_THAT(errorOf(*c, sql), HasSubstr("ORA-00911"));
    // Here the NUL stands inside a quoted text, and the statement has 22 characters with it. It is
    // refused there as well.
    const std::string literal("SELECT 'a\0b' FROM DUAL", 22);
    EXPECT_THAT(errorOf(*c, literal), HasSubstr("ORA-00911"));
    // Both rows are still there, so the refusal came before the part in front of the NUL was run.
    EXPECT_EQ(rows(c->execute("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_PEDIDO")), "2") << "nothing deleted";
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementText, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// The session's own settings, as KOVRA.SET_NLS_PARAMETERS keeps them (the embedded engine's
// routine context; the server's session settings kovra.nls_*): D and G, month and day names and
// the date format follow them on both engines, whatever the server machine's locales.
class SessionSettings : public ::testing::TestWithParam<Engine> {};

TEST_P(SessionSettings, MarksNamesAndDateFormatOfTheSession)
{
    std::shared_ptr<db::Connection> c;
    // Hides how an engine keeps its settings, so that the checks below are written once. It is
    // assigned in the branch for the engine and must not be called before.
    std::function<void(const std::string&, const std::string&)> setNls;
    if (GetParam() == Engine::Sqlite) {
        auto registry = std::make_shared<RoutineRegistry>();
        registry->addProcedure("KOVRA.SET_NLS", [](RoutineContext& ctx) {
            ctx.setNls(ctx.text(0).value_or(""), ctx.text(1).value_or(""));
        });
        c = openOracle(":memory:", registry);
        // The lambda refers to the connection by reference. That holds because both live until the
        // test ends and c is not assigned again.
        setNls = [&](const std::string& p, const std::string& v) {
            // The setting's name and value go in as binds of the block, which must reach the
            // routine as its arguments.
            c->execute("BEGIN KOVRA.SET_NLS(:P, :V); END;", {{"P", p}, {"V", v}});
        };
    } else {
        c = openEngine(Engine::Postgres);
        // As the plant's kovra.set_nls_parameters keeps them (fixed texts of this test).
        setNls = [&](const std::string& p, const std::string& v) {
            // The server keeps each setting under the name kovra. followed by Oracle's name in
            // lower case; false makes it last for the session. The value is pasted into the
            // statement, so it must not contain a quote.
            dynamic_cast<postgres::PgConnection&>(*c).executeNative("SELECT set_config('kovra." + oracle::lower(p) +
                                                                    "', '" + v + "', false)");
        };
    }
    // The same texts of SQL are run before and after each change of setting, so what the engine
    // keeps of a statement must not fix the marks or the names.
    const std::string peso = "SELECT TO_CHAR(20.65, 'FM990D000'), TO_CHAR(1234.5, 'FM9G990D00') FROM DUAL";
    EXPECT_EQ(rows(c->execute(peso)), "20.650|1,234.50");
    setNls("NLS_NUMERIC_CHARACTERS", ",.");
    EXPECT_EQ(rows(c->execute(peso)), "20,650|1.234,50");
    // A setting named in the call goes before the session's for that call: D is a point here
    // although the session now has a comma. Blanks around the equals sign and at the end are
    // allowed.
    EXPECT_EQ(rows(c->execute("SELECT TO_CHAR(1.5, 'FM0D0', 'NLS_NUMERIC_CHARACTERS = ''.,'' ') FROM DUAL")), "1.5");

    const std::string names = "SELECT TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'FMMonth Dy') FROM DUAL";
    EXPECT_EQ(rows(c->execute(names)), "Março Ter");
    setNls("NLS_DATE_LANGUAGE", "AMERICAN");
    EXPECT_EQ(rows(c->execute(names)), "March Tue");

    const std::string text = "SELECT 'D: ' || TO_DATE('05/03/2024', 'DD/MM/YYYY') FROM DUAL";
    EXPECT_EQ(rows(c->execute(text)), "D: 05/03/2024");
    // The last of the three settings. The dates in these statements are read with a mask of their
    // own, so the change affects how they are written and not how they are read.
    setNls("NLS_DATE_FORMAT", "YYYY-MM-DD");
    EXPECT_EQ(rows(c->execute(text)), "D: 2024-03-05");
    // TO_CHAR without a mask follows the same setting as the concatenation above.
    EXPECT_EQ(rows(c->execute("SELECT TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY')) FROM DUAL")), "2024-03-05");
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionSettings, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// A bound number is a value, never a text: it meets no decimal mark, before or after the plant's
// session settings, and a number read back is a number. A bound text is a text of SQL and is read
// by the session's mark where a number is wanted.
class SessionMarks : public ::testing::TestWithParam<Engine> {};

TEST_P(SessionMarks, BoundNumbersStayNumbersAndBoundTextsMeetTheSessionsMark)
{
    auto c = plant(GetParam());
    // The default session has to come first: once the routine has run, nothing in this test sets
    // the marks back. Both passes use one connection and the same statements.
    for (const bool plantSession : {false, true}) {
        if (plantSession)
            c->execute("BEGIN KOVRA.SET_NLS_PARAMETERS; END;");
        SCOPED_TRACE(plantSession ? "after SET_NLS_PARAMETERS" : "default session");
        // The same statement on the same connection follows the session as it changes.
        EXPECT_EQ(rows(c->execute("SELECT 'P: ' || 1.5, 'Q: ' || PESO FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1")),
                  plantSession ? "P: 1,5|Q: 10,1" : "P: 1.5|Q: 10.1");
        EXPECT_EQ(rows(c->execute("SELECT ID FROM KOVRA_VEN.ITEM_PEDIDO WHERE PESO = :P", {{"P", 10.1}})), "1");
        // 1.5 doubled is 3, and 20.2 + 1.5 is 21.7. Both passes expect the same text, since
        // numbers leave the engine as numbers and rows() writes them with a point.
        EXPECT_EQ(rows(c->execute("SELECT :P * 2, PESO + :P FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 2", {{"P", 1.5}})),
                  "3|21.7");
        const db::Value peso = scalar(*c, "SELECT PESO FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 1");
        // An ASSERT, because the next line reads the optional's content.
        ASSERT_TRUE(peso.number().has_value()) << "a NUMBER column reads back as a number";
        EXPECT_DOUBLE_EQ(*peso.number(), 10.1);
        // The bound number is stored without passing through a text, so the comma of the second
        // pass cannot harm it.
        c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET PESO = :P WHERE ID = 2", {{"P", 20.25}});
        EXPECT_EQ(rows(c->execute("SELECT PESO FROM KOVRA_VEN.ITEM_PEDIDO WHERE ID = 2")), "20.25");
        // Puts the weight back, since the second pass expects 20.2 + 1.5 again.
        c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET PESO = 20.2 WHERE ID = 2");
    }
    // After the loop the session has the plant's comma. The bound text '1,5' is therefore read as
    // 1.5, and '1.5' on the next line is refused.
    EXPECT_EQ(rows(c->execute("SELECT TO_NUMBER(:T) FROM DUAL", {{"T", std::string("1,5")}})), "1.5");
    EXPECT_THAT(errorOf(*c, "SELECT TO_NUMBER(:T) FROM DUAL", {{"T", std::string("1.5")}}), HasSubstr("ORA-01722"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionMarks, ::testing::ValuesIn(kEngines), kovra::test::engineParamName);

// SQL kept in data runs read-only, and reads its dates and compares its texts the same way.
TEST(TextAndNumbers, ReadOnlyStatementsTypeDatesAndCompareTextsAsAnyOther)
{
    auto c = plant(Engine::Sqlite);
    // CODIGO > 1000 has to compare as numbers to leave row 1 alone; as texts, row 2 would come
    // too, with a NULL date. 46368 + 45 is 46413 and must come back as a date.
    EXPECT_EQ(rows(db::executeReadOnly(*c, "SELECT DATA_PRODUCAO + 45 FROM KOVRA_VEN.ITEM_PEDIDO WHERE CODIGO > 1000")),
              "date:46413");
}

TEST(Sequences, PastTheLargestIntegerIsORA08004)
{
    auto c = openOracle(":memory:");
    // Starts one below the largest 64-bit integer, so the second NEXTVAL gives the last value
    // there is.
    c->execute("CREATE SEQUENCE KOVRA.SQ_FIM START WITH 9223372036854775806 INCREMENT BY 1");
    EXPECT_EQ(show(scalar(*c, "SELECT KOVRA.SQ_FIM.NEXTVAL FROM DUAL")), "9223372036854775806");
    EXPECT_EQ(show(scalar(*c, "SELECT KOVRA.SQ_FIM.NEXTVAL FROM DUAL")), "9223372036854775807");
    // Asked twice, because a first failure must not move the sequence on: it may neither wrap
    // round to the smallest integer nor give a value on the next call.
    for (int k = 0; k < 2; ++k)
        EXPECT_THAT(errorOf(*c, "SELECT KOVRA.SQ_FIM.NEXTVAL FROM DUAL"), HasSubstr("ORA-08004"));
    // The same limit downwards. The start is one above the smallest 64-bit integer, so a step of
    // -5 would pass it. The sequence has to notice this before it adds, as the sum itself would
    // overflow.
    c->execute("CREATE SEQUENCE KOVRA.SQ_DESCE START WITH -9223372036854775807 INCREMENT BY -5");
    EXPECT_EQ(show(scalar(*c, "SELECT KOVRA.SQ_DESCE.NEXTVAL FROM DUAL")), "-9223372036854775807");
    EXPECT_THAT(errorOf(*c, "SELECT KOVRA.SQ_DESCE.NEXTVAL FROM DUAL"), HasSubstr("ORA-08004"));
}

// The dialect's own limits: long concatenations, deep parentheses, NEXTVAL in SQL run read-only.
TEST(DialectLimits, LongChainsDeepNestingAndReadOnlySequences)
{
    auto c = openOracle(":memory:");
    // A chain of operators makes an expression about as deep as it is long, if it is read as
    // nested pairs. 300 operands are more than twice the other length.
    for (int operands : {127, 300}) {
        std::string sql = "SELECT 'a'";
        for (int k = 1; k < operands; ++k)
            sql += " || 'a'";
        EXPECT_EQ(show(scalar(*c, sql + " FROM DUAL")), std::string(static_cast<std::size_t>(operands), 'a'));
        std::string sum = "SELECT 1";
        // Adds 2 at odd places and takes 1 at even ones. With 127 operands there are 63 of each: 1
        // + 126 - 63 = 64. With 300 there are 150 and 149: 1 + 300 - 149 = 152. The formula below
        // gives the same through whole divisions. Mixing plus and minus also shows that the chain
        // is worked from left to right.
        for (int k = 1; k < operands; ++k)
            sum += k % 2 ? " + 2" : " - 1";
        EXPECT_EQ(show(scalar(*c, sum + " FROM DUAL")), std::to_string(1 + (operands / 2) * 2 - (operands - 1) / 2))
            << operands;
    }
    // Ten thousand operands are rewritten in linear time.
    std::string longSql = "SELECT LENGTH('x'";
    for (int k = 1; k < 10000; ++k)
        longSql += " || 'x'";
    // The clock starts after the text is built, so only the statement itself is measured.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(show(scalar(*c, longSql + ") FROM DUAL")), "10000");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)); // minutes when quadratic
    // Parentheses past what the engine parses are refused with an ORA- message.
    for (int depth : {50, 120, 300}) {
        // The same number of parentheses opens and closes, so it is the depth alone that can be
        // refused.
        std::string sql = "SELECT " + std::string(static_cast<std::size_t>(depth), '(') + "1" +
                          std::string(static_cast<std::size_t>(depth), ')') + " FROM DUAL";
        std::string error = errorOf(*c, sql);
        // 50 levels must work; 120 and 300 must be refused in Oracle's form, not by a crash or by
        // a message of the engine's own.
        if (depth == 50)
            EXPECT_EQ(error, "<no error>");
        else
            EXPECT_THAT(error, HasSubstr("ORA-00900")) << depth;
    }
    c->execute("CREATE SEQUENCE KOVRA.SQ_LEITURA");
    // errorOf() is no use here because it calls execute(), while the refusal belongs to
    // executeReadOnly(). The lambda does the same for that call and gives a text in both outcomes.
    // It catches DatabaseError alone.
    EXPECT_THAT(
        [&] {
            try {
                db::executeReadOnly(*c, "SELECT KOVRA.SQ_LEITURA.NEXTVAL FROM DUAL");
            } catch (const DatabaseError& e) {
                return std::string(e.what());
            }
            return std::string("<no error>");
        }(),
        HasSubstr("ORA-01456"));
    // The first value of the sequence is still to be had, so the refusal came before the sequence
    // was advanced.
    EXPECT_EQ(show(scalar(*c, "SELECT KOVRA.SQ_LEITURA.NEXTVAL FROM DUAL")), "1") << "the refused call took no value";
}

// Each level of parentheses is read whole, its nodes sized before they are read: levels nested and
// side by side give their value, an unbalanced parenthesis is refused as Oracle refuses it.
TEST(DialectLimits, ParenthesesAreReadLevelByLevel)
{
    auto c = openOracle(":memory:");
    // The first case is 1 + 2 * (3 - 1) = 5. The third adds 1 to the length of 'abc', which is 4.
    // In the fourth the parentheses stand inside texts and must not be counted. The last refusal
    // has as many opening as closing ones, so counting them is not enough: the second closing one
    // comes when none is open.
    const struct {
        const char* sql;
        const char* expected; // the value, or the start of the refusal
    } cases[] = {
        {"SELECT ((1)) + (2) * ((3) - (1)) FROM DUAL", "5"},
        {"SELECT COUNT(*) FROM DUAL WHERE 3 IN (1, (2), ((3)), 4)", "1"},
        {"SELECT (SELECT (1) FROM DUAL) + LENGTH(('ab') || ('c')) FROM DUAL", "4"},
        {"SELECT '(' || ')' || ')(' FROM DUAL", "())("},
        {"SELECT (1 FROM DUAL", "ORA-00907"},
        {"SELECT 1) FROM DUAL", "ORA-00907"},
        {"SELECT ((1) FROM DUAL", "ORA-00907"},
        {"SELECT (1)) + (2 FROM DUAL", "ORA-00907"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        // The refusal has to begin with the code, which is stricter than finding it somewhere in
        // the message. The expected text decides which of the two checks is made.
        if (std::string_view(k.expected).rfind("ORA-", 0) == 0)
            EXPECT_THAT(errorOf(*c, k.sql), ::testing::StartsWith(k.expected));
        else
            EXPECT_EQ(show(scalar(*c, k.sql)), k.expected);
    }
}

// Binds on both sides, an expression compared with a literal, and a DECODE assigned by an UPDATE.
TEST(TextAndNumbers, BindsOnBothSidesAndAssignedDecodes)
{
    auto c = plant(Engine::Sqlite);
    // Row 2 is found because its code '999' is compared with the number 999. Its ID is 2 and :A is
    // 1, so DECODE falls to its default and sets 2 again. The equals sign after SET assigns and
    // must not be rewritten as a comparison, although a DECODE with a bind stands beside it.
    c->execute("UPDATE KOVRA_VEN.ITEM_PEDIDO SET ID = DECODE(ID, :A, 1, 2) WHERE CODIGO = :C", {{"A", 1}, {"C", 999}});
    // :B = :B has no column to take a type from on either side and must still be true for 5.
    // NVL(I.ID, 1) = 2 compares an expression with a literal and leaves row 2.
    EXPECT_EQ(rows(c->execute("SELECT I.ID FROM KOVRA_VEN.ITEM_PEDIDO I WHERE NVL(I.ID, 1) = 2 AND :B = :B ORDER BY 1",
                              {{"B", 5}})),
              "2");
}
