// The Oracle-semantics functions against the results Oracle documents.
#include "test_support.h"

#include <gmock/gmock.h>

using namespace kovra;
using namespace kovra::sqlite;
using namespace kovra::sqlite::test;

namespace {

// One expression and the text its value must show as. The expression is wrapped in SELECT ... FROM
// DUAL by the test, so it must stand alone as a single column and read no table.
struct FnCase {
    const char* expr;
    const char* expected; // as test::show() writes the value
};

// Dates are compared through TO_CHAR so that the case reads as Oracle's documentation does.
const FnCase kFunctions[] = {
    // NVL / NVL2 / DECODE
    {"NVL(NULL, 3)", "3"},
    {"NVL('a', 'b')", "a"},
    {"NVL2(NULL, 'a', 'b')", "b"},
    {"NVL2(0, 'a', 'b')", "a"},
    {"DECODE(NULL, NULL, 'nulo', 'outro')", "nulo"},
    {"DECODE(1, NULL, 'nulo', 1, 'um', 'outro')", "um"},
    {"DECODE(3, 1, 'um', 2, 'dois')", "<null>"},
    {"DECODE(2, 1, 'um', 'outro')", "outro"},
    {"DECODE('A', 'B', 1, 2)", "2"},
    {"DECODE(2, '2', 'texto igual')", "texto igual"},
    {"DECODE('2', 2, 'numero igual')", "numero igual"},
    // TRUNC / ROUND of numbers
    {"TRUNC(15.79)", "15"},
    {"TRUNC(15.79, 1)", "15.7"},
    {"TRUNC(-15.79)", "-15"},
    {"TRUNC(15.79, -1)", "10"},
    {"ROUND(2.5)", "3"},
    {"ROUND(-2.5)", "-3"},
    {"ROUND(1.005, 2)", "1.01"},
    {"ROUND(2.675, 2)", "2.68"},
    {"ROUND(15.193, 1)", "15.2"},
    {"ROUND(15.193, -1)", "20"},
    {"ROUND(15.193, '1')", "15.2"},
    // TRUNC / ROUND of dates
    {"TO_CHAR(TRUNC(TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS')), 'DD/MM/YYYY HH24:MI:SS')",
     "05/03/2024 00:00:00"},
    {"TO_CHAR(TRUNC(TO_DATE('05/03/2024 14:07', 'DD/MM/YYYY HH24:MI'), 'MM'), 'DD/MM/YYYY')", "01/03/2024"},
    {"TO_CHAR(TRUNC(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'YYYY'), 'DD/MM/YYYY')", "01/01/2024"},
    {"TO_CHAR(TRUNC(TO_DATE('05/03/2024 14:07', 'DD/MM/YYYY HH24:MI'), 'HH24'), 'HH24:MI')", "14:00"},
    {"TO_CHAR(ROUND(TO_DATE('05/03/2024 12:00', 'DD/MM/YYYY HH24:MI')), 'DD/MM/YYYY')", "06/03/2024"},
    {"TO_CHAR(ROUND(TO_DATE('05/03/2024 11:59', 'DD/MM/YYYY HH24:MI')), 'DD/MM/YYYY')", "05/03/2024"},
    {"TO_DATE('06/03/2024', 'DD/MM/YYYY') - TO_DATE('05/03/2024 18:00', 'DD/MM/YYYY HH24:MI')", "0.25"},
    // TO_CHAR with number masks
    {"TO_CHAR(5, '09')", " 05"},
    {"TO_CHAR(5, 'FM09')", "05"},
    {"TO_CHAR(-5, '09')", "-05"},
    {"TO_CHAR(5, '999')", "   5"},
    {"TO_CHAR(0, '999')", "   0"},
    {"TO_CHAR(0.5, '9.99')", "  .50"},
    {"TO_CHAR(0.5, '0.99')", " 0.50"},
    {"TO_CHAR(1.5, 'FM9.99')", "1.5"},
    {"TO_CHAR(1234.5, '9G999D99')", " 1,234.50"},
    {"TO_CHAR(1234.5, '9,999.99')", " 1,234.50"},
    {"TO_CHAR(1234.5, 'FM9G999G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "1.234,50"},
    {"TO_CHAR(34.5, '9G999D99')", "    34.50"},
    {"TO_CHAR(1000000, '9,999,999')", " 1,000,000"},
    {"TO_CHAR(12345, '999')", "####"},
    {"TO_CHAR(5, 'S99')", " +5"},
    {"TO_CHAR(-5, '99MI')", " 5-"},
    {"TO_CHAR(2.675, 'FM990.00')", "2.68"},
    {"TO_CHAR(0, '99.99')", "   .00"},
    {"TO_CHAR(-0.2, '99.99')", "  -.20"},
    {"TO_CHAR(0, '90.99')", "  0.00"},
    {"TO_CHAR(-0.2, '90.99')", " -0.20"},
    {"TO_CHAR(123.456, '999.999')", " 123.456"},
    {"TO_CHAR(-123.456, '999.999')", "-123.456"},
    {"TO_CHAR(123.456, 'FM999.009')", "123.456"},
    {"TO_CHAR(123.45, 'FM999.009')", "123.45"},
    {"TO_CHAR(123, 'FM999.009')", "123.00"},
    {"TO_CHAR(1234567890, '9999999999S')", "1234567890+"},
    {"TO_CHAR(-1234567890, '9999999999S')", "1234567890-"},
    {"TO_CHAR(12.5)", "12.5"},
    {"TO_CHAR(0.5)", ".5"},
    // Without a format a number is written in fixed notation (Oracle's TM9) however small or large.
    {"TO_CHAR(0.000001)", ".000001"},
    {"TO_CHAR(-0.0000015)", "-.0000015"},
    {"TO_CHAR(1e20)", "100000000000000000000"},
    {"'P' || 2.5e-7", "P.00000025"},
    {"TO_NUMBER(TO_CHAR(0.000001)) * 1000000", "1"},
    // TO_CHAR with date masks, Portuguese names
    {"TO_CHAR(TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:MI:SS')",
     "05/03/2024 14:07:09"},
    {"TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'DD \"de\" Month \"de\" YYYY')", "05 de Março     de 2024"},
    {"TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'FMDD \"de\" Month \"de\" YYYY')", "5 de Março de 2024"},
    {"TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'MONTH')", "MARÇO    "},
    {"TO_CHAR(TO_DATE('05/09/2024', 'DD/MM/YYYY'), 'MON/YY')", "SET/24"},
    {"TO_CHAR(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'FMDay')", "Terça-feira"},
    {"TO_CHAR(TO_DATE('05/03/2024 09:05', 'DD/MM/YYYY HH24:MI'), 'HH24MI')", "0905"},
    {"TO_CHAR(TO_DATE('240305', 'YYMMDD'), 'DD/MM/YYYY')", "05/03/2024"},
    // TO_DATE / TO_NUMBER
    {"TO_CHAR(TO_DATE('5/3/2024'), 'DD/MM/YYYY')", "05/03/2024"},
    {"TO_CHAR(TO_DATE('05-MAR-2024', 'DD-MON-YYYY'), 'DD/MM/YYYY')", "05/03/2024"},
    {"TO_NUMBER('12.5')", "12.5"},
    {"TO_NUMBER(' 42 ')", "42"},
    {"TO_NUMBER('1.234,56', '9G999D99', 'NLS_NUMERIC_CHARACTERS='',.''')", "1234.56"},
    {"TO_NUMBER('')", "<null>"},
    // LPAD / RPAD
    {"RPAD('abc', 2)", "ab"},
    {"RPAD('', 3)", "<null>"},
    {"RPAD('ab', 5, 'xy')", "abxyx"},
    {"RPAD('ab', 4)", "ab  "},
    {"LPAD('7', 3, '0')", "007"},
    {"LPAD('abcd', 2)", "ab"},
    {"LPAD('x', 0)", "<null>"},
    {"LPAD(5, 3)", "  5"},
    {"RPAD('ção', 4, '*')", "ção*"},
    // SUBSTR / INSTR
    {"SUBSTR('ABCDEFG', 3, 2)", "CD"},
    {"SUBSTR('ABCDEFG', -3, 2)", "EF"},
    {"SUBSTR('ABCDEFG', 0, 1)", "A"},
    {"SUBSTR('ABC', 5)", "<null>"},
    {"SUBSTR('ABC', 2, 0)", "<null>"},
    {"SUBSTR('ação', 2, 2)", "çã"},
    {"INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
    {"INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "2"},
    {"INSTR('abc', 'z')", "0"},
    {"INSTR('ação', 'ã')", "3"},
    // TRIM family, REPLACE, LENGTH
    {"TRIM('  a b  ')", "a b"},
    {"TRIM('   ')", "<null>"},
    {"LTRIM('xxaxx', 'x')", "axx"},
    {"RTRIM('xxaxx', 'x')", "xxa"},
    {"LTRIM('  a')", "a"},
    {"REPLACE('banana', 'an', 'AN')", "bANANa"},
    {"REPLACE('abc', 'b')", "ac"},
    {"REPLACE('abc', NULL, 'x')", "abc"},
    {"REPLACE('aa', 'aa')", "<null>"},
    {"LENGTH('ção')", "3"},
    {"LENGTH('')", "<null>"},
    {"LENGTH(12.5)", "4"},
    {"LENGTH('abc')", "3"},
    {"LENGTH('€ 1')", "3"},
    // Unicode UPPER / LOWER
    {"UPPER('ção')", "ÇÃO"},
    {"LOWER('ÁÉÎÕ')", "áéîõ"},
    {"UPPER('abc')", "ABC"},
    // LIKE, case-sensitive, with ESCAPE
    {"CASE WHEN 'Abc' LIKE 'a%' THEN 1 ELSE 0 END", "0"},
    {"CASE WHEN 'Abc' LIKE 'A%' THEN 1 ELSE 0 END", "1"},
    {"CASE WHEN 'ação' LIKE 'a_ão' THEN 1 ELSE 0 END", "1"},
    {"CASE WHEN '10%' LIKE '10\\%' ESCAPE '\\' THEN 1 ELSE 0 END", "1"},
    {"CASE WHEN '100' LIKE '10\\%' ESCAPE '\\' THEN 1 ELSE 0 END", "0"},
    {"CASE WHEN 'abc' NOT LIKE 'ABC' THEN 1 ELSE 0 END", "1"},
    {"CASE WHEN NULL LIKE '%' THEN 1 ELSE 0 END", "0"},
    {"CASE WHEN 'abcabd' LIKE '%ab_' THEN 1 ELSE 0 END", "1"},
    {"CASE WHEN 'abcabd' LIKE 'a%c' THEN 1 ELSE 0 END", "0"},
    {"CASE WHEN '' LIKE '%' THEN 1 ELSE 0 END", "0"},
    {"CASE WHEN RPAD('a', 4000, 'a') LIKE '%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%b' THEN 1 ELSE 0 END", "0"},
    // GREATEST / LEAST / MOD
    {"GREATEST(1, 3, 2)", "3"},
    {"GREATEST('b', 'a', 'c')", "c"},
    {"LEAST(2, NULL)", "<null>"},
    {"LEAST(5, '10')", "5"},
    {"LEAST('5', '10')", "10"},
    {"MOD(11, 4)", "3"},
    {"MOD(-11, 4)", "-3"},
    {"MOD(11, 0)", "11"},
    {"MOD(5.5, 2)", "1.5"},
    // Other helpers the plant's statements use
    {"CHR(65) || CHR(231)", "Aç"},
    {"ABS(-2)", "2"},
    {"FLOOR(-1.5)", "-2"},
    {"CEIL(1.2)", "2"},
    {"TO_CHAR(ADD_MONTHS(TO_DATE('31/01/2024', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY')", "29/02/2024"},
    {"TO_CHAR(LAST_DAY(TO_DATE('10/02/2023', 'DD/MM/YYYY')), 'DD/MM/YYYY')", "28/02/2023"},
};

// The parameter is an engine and an index into kFunctions, not the case itself, so that the test's
// name can carry the case's place in the table.
class OracleFunction : public ::testing::TestWithParam<std::tuple<Engine, std::size_t>> {};

TEST_P(OracleFunction, GivesOraclesResult)
{
    const Engine engine = std::get<0>(GetParam());
    // One connection per engine, opened by the first case that needs it and shared by the later
    // ones in the same process. The cases can share it because they only select from DUAL and
    // leave nothing behind. A case that changed the session or wrote a table would be seen by
    // those after it.
    static std::shared_ptr<db::Connection> connections[2];
    auto& c = connections[engine == Engine::Sqlite ? 0 : 1];
    // An opening that throws leaves the slot empty, so the next case tries again rather than using
    // a null connection.
    if (!c)
        c = openEngine(engine);
    const auto& fc = kFunctions[std::get<1>(GetParam())];
    try {
        // show() turns the value into the table's notation, with <null> for NULL, so that numbers,
        // texts and NULL are compared as plain strings.
        EXPECT_EQ(show(scalar(*c, std::string("SELECT ") + fc.expr + " FROM DUAL")), fc.expected) << fc.expr;
    } catch (const std::exception& e) {
        // An error is reported with its expression here, since the exception alone would not say
        // which row of the table it belongs to.
        ADD_FAILURE() << fc.expr << ": " << e.what();
    }
}

// Cases named by their engine, their place in the table and their expression.
std::string functionCaseName(const ::testing::TestParamInfo<std::tuple<Engine, std::size_t>>& info)
{
    // The index keeps the names distinct, as the test framework requires. Cut to 40 characters,
    // several expressions that begin with TO_CHAR(TO_DATE('05/03/2024' would otherwise read alike.
    const std::size_t i = std::get<1>(info.param);
    return engineName(std::get<0>(info.param)) + "_" + std::to_string(i) + "_" +
           caseIdentifier(kFunctions[i].expr).substr(0, 40);
}

// Crosses the engines with the indexes from 0 up to the table's size, that end left out. A row
// added to kFunctions is therefore run on each engine without a change here.
INSTANTIATE_TEST_SUITE_P(Functions, OracleFunction,
                         ::testing::Combine(::testing::ValuesIn(kEngines),
                                            ::testing::Range<std::size_t>(0, std::size(kFunctions))),
                         functionCaseName);

} // namespace

TEST(OracleFunctions, InvalidInputIsAnError)
{
    auto c = openOracle(":memory:");
    // The error is a part of the message to be found, not the whole of it. 'ORA-0' for the mask
    // '9X9' accepts any code that starts with a zero: that case asks for an ORA- refusal and
    // leaves its number open.
    struct Case {
        const char* expr;
        const char* error;
    } cases[] = {
        {"TO_NUMBER('abc')", "ORA-01722"},
        {"TO_DATE('31/02/2024', 'DD/MM/YYYY')", "ORA-01839"},
        {"TO_DATE('2024/13/01', 'YYYY/MM/DD')", "ORA-01843"},
        {"TO_DATE('05/03/2024 x', 'DD/MM/YYYY')", "ORA-01861"},
        {"TO_CHAR(5, '9X9')", "ORA-0"},
        {"INSTR('a', 'a', 1, 0)", "ORA-01428"},
        {"'a' || 1 + TO_NUMBER('1,2,3')", "ORA-01722"},
    };
    for (const auto& tc : cases) {
        try {
            c->execute(std::string("SELECT ") + tc.expr + " FROM DUAL");
            // Reached only when execute() returned, so a statement that answers is a failure and
            // does not pass in silence.
            ADD_FAILURE() << "no error for " << tc.expr;
        } catch (const DatabaseError& e) {
            // Only DatabaseError is caught, so an exception of another type ends the test and the
            // remaining cases are not tried.
            EXPECT_THAT(e.what(), ::testing::HasSubstr(tc.error)) << tc.expr;
        }
    }
}

TEST(OracleFunctions, DatesAreDayNumbersSince18991230)
{
    auto c = openOracle(":memory:");
    // Day 0 is 30/12/1899. The next line counts from it: 01/01/1900 is two days later and 06:00 is
    // a quarter of a day, which gives 2.25.
    EXPECT_EQ(show(scalar(*c, "SELECT TO_DATE('30/12/1899', 'DD/MM/YYYY') FROM DUAL")), "date:0");
    EXPECT_EQ(show(scalar(*c, "SELECT TO_DATE('01/01/1900 06:00', 'DD/MM/YYYY HH24:MI') FROM DUAL")), "date:2.25");
    c->execute("CREATE TABLE KOVRA.D (D DATE)");
    // The day arithmetic is stored through a DATE column and read back, so the column has to keep
    // both the fraction and the fact that it is a date.
    c->execute("INSERT INTO KOVRA.D VALUES (TO_DATE('05/03/2024 12:00', 'DD/MM/YYYY HH24:MI') + 1)");
    auto rs = c->execute("SELECT D FROM KOVRA.D");
    // An ASSERT, because std::get on the next line throws if the value holds something other than
    // a DateTime.
    ASSERT_TRUE(rs.rows[0][0].isDateTime());
    // 05/03/2024 is day 45356. Noon adds 0.5 and the + 1 of the INSERT adds a day: 45357.5.
    EXPECT_DOUBLE_EQ(std::get<db::DateTime>(rs.rows[0][0].storage()).days, 45357.5);
    // A date-time bound from the data layer lands as its day number.
    c->execute("INSERT INTO KOVRA.D VALUES (:D)", {{"D", db::DateTime{45000.25}}});
    // 45000 is 15/03/2023 and the .25 is 06:00. The condition D < 45001 leaves out the row at
    // 45357.5, so MAX sees the bound date alone.
    EXPECT_EQ(show(scalar(*c, "SELECT TO_CHAR(MAX(D), 'DD/MM/YYYY HH24:MI') FROM KOVRA.D WHERE D < 45001")),
              "15/03/2023 06:00");
}

// Rows that write the same dates with several masks, more pairs of date and mask than the texts
// kept between calls, each row with its own texts (a date one second apart, midnight and the
// same day's noon, two masks of one date).
TEST(OracleFunctions, DateTextsOfManyRowsEachWithItsOwnDateAndMask)
{
    auto c = openOracle(":memory:");
    c->execute("CREATE TABLE KOVRA.DS (N NUMBER, D DATE)");
    // The last date repeats the first, so a text already written for one row is wanted again after
    // four other dates. Noon and one second past noon differ in 'HH24:MI:SS' and agree in the two
    // other masks, which catches a text reused for a date that is merely close.
    const char* datas[] = {"05/03/2024 00:00:00", "05/03/2024 12:00:00", "05/03/2024 12:00:01",
                           "06/03/2024 00:00:00", "31/12/1999 23:59:59", "05/03/2024 00:00:00"};
    int n = 0;
    for (const char* d : datas)
        c->execute("INSERT INTO KOVRA.DS VALUES (:N, TO_DATE(:D, 'DD/MM/YYYY HH24:MI:SS'))",
                   {{"N", ++n}, {"D", std::string(d)}});
    // The second half of the UNION ALL numbers the same rows 11 to 16, so ORDER BY N gives the six
    // rows and then the six again. The texts of the first pass are asked for once more after all
    // the other dates and masks have come between. N serves the order and is not selected.
    const auto rs =
        c->execute("SELECT TO_CHAR(D, 'DD/MM/YYYY'), TO_CHAR(D, 'HH24:MI:SS'), TO_CHAR(D, 'YYYY-MM-DD HH24:MI')"
                   " FROM (SELECT N, D FROM KOVRA.DS UNION ALL SELECT N + 10, D FROM KOVRA.DS) ORDER BY N");
    // Columns are joined by '|' and rows by a line break, with none after the last row. That is
    // why the comparison below puts one between the two copies.
    const std::string esperado = "05/03/2024|00:00:00|2024-03-05 00:00\n"
                                 "05/03/2024|12:00:00|2024-03-05 12:00\n"
                                 "05/03/2024|12:00:01|2024-03-05 12:00\n"
                                 "06/03/2024|00:00:00|2024-03-06 00:00\n"
                                 "31/12/1999|23:59:59|1999-12-31 23:59\n"
                                 "05/03/2024|00:00:00|2024-03-05 00:00";
    EXPECT_EQ(rows(rs), esperado + "\n" + esperado);
}
