/*
 * Pins down the conversions between stored values and the texts that users read and type: dates
 * kept as day numbers, Brazilian dates and numbers, display masks, names compared without case,
 * and the splitting of SQL lines into statements. No database is involved. Many cases are tables
 * of input and expected result, where a new rule is one more row and the failure message shows the
 * input. Formatting and parsing are checked separately, as parsing accepts more forms than
 * formatting writes.
 */
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/db/sql_text.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace kovra::db;

namespace {

TEST(DateTime, DayNumbersMatchTheOriginalEpoch)
{
    // Day 0 is 30/12/1899 and earlier dates are negative. From 1 January 1900 (2), adding 31 and
    // 28 days gives 61 for 1 March, so 1900 has no 29 February.
    struct Case {
        int y, m, d;
        double days;
    } cases[] = {{1899, 12, 30, 0},    {1899, 12, 31, 1},   {1900, 1, 1, 2},   {1900, 3, 1, 61},
                 {2000, 2, 29, 36585}, {2024, 1, 1, 45292}, {1899, 12, 29, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(encodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        DateParts p = decodeDateTime(DateTime{c.days});
        EXPECT_EQ(std::tie(p.year, p.month, p.day), std::tie(c.y, c.m, c.d));
    }
    // Times round to the millisecond, also just before midnight.
    DateParts p = decodeDateTime(makeDateTime(2024, 12, 31, 23, 59, 59, 999));
    EXPECT_EQ(std::tie(p.day, p.hour, p.minute, p.second, p.msec), std::make_tuple(31, 23, 59, 59, 999));
    // This lies about 0.009 ms before midnight, so rounding to the millisecond must carry through
    // day, month and year instead of giving hour 24.
    p = decodeDateTime(DateTime{encodeDate(2024, 12, 31) + 0.9999999999});
    EXPECT_EQ(std::tie(p.year, p.month, p.day, p.hour), std::make_tuple(2025, 1, 1, 0));
}

TEST(DateTime, BrazilianTexts)
{
    EXPECT_EQ(formatDate(makeDateTime(2024, 3, 5, 10, 0, 0)), "05/03/2024");
    EXPECT_EQ(formatDateTime(makeDateTime(2024, 3, 5, 7, 8, 9)), "05/03/2024 07:08:09");
    // The short form leaves the time out only at exactly midnight; one second later it is written
    // in full.
    EXPECT_EQ(formatDateTimeShort(makeDateTime(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(formatDateTimeShort(makeDateTime(2024, 3, 5, 0, 0, 1)), "05/03/2024 00:00:01");
    // In a mask mm means month after the day but minutes after hh, so this one gives 03 and then
    // 07. The next mask uses nn for minutes and quotes for literal text.
    EXPECT_EQ(formatDateTimeMask(makeDateTime(2024, 3, 5, 14, 7, 0), "dd/mm/yyyy hh:mm"), "05/03/2024 14:07");
    EXPECT_EQ(formatDateTimeMask(makeDateTime(2024, 3, 5, 14, 7, 0), "d/m/yy hh:nn 'h'"), "5/3/24 14:07 h");
}

// Blanks around the text are ignored, but everything else must be part of the date: a trailing x
// or a % refuses it. Two-digit years fall in either century, 24 in 2024 and 99 in 1999. Impossible
// dates are refused, not rolled over, so 29/02/2023 does not become 1 March.
TEST(DateTime, Parsing)
{
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    } cases[] = {
        {"05/03/2024", makeDateTime(2024, 3, 5)},
        {" 5/3/2024 ", makeDateTime(2024, 3, 5)},
        {"05/03/24", makeDateTime(2024, 3, 5)},
        {"05/03/99", makeDateTime(1999, 3, 5)},
        {"05/03/2024 14:07", makeDateTime(2024, 3, 5, 14, 7)},
        {"05/03/2024 14:07:09", makeDateTime(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05", makeDateTime(2024, 3, 5)},
        {"2024-03-05T14:07:09", makeDateTime(2024, 3, 5, 14, 7, 9)},
        {"29/02/2024", makeDateTime(2024, 2, 29)},
        {"29/02/2023", std::nullopt},
        {"32/01/2024", std::nullopt},
        {"05/13/2024", std::nullopt},
        {"05/03/2024 24:00", std::nullopt},
        {"05/03/2024x", std::nullopt},
        {"%05/03/2024%", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDateTime(c.text), c.expected) << c.text;
}

TEST(Format, FloatTextsIgnoreTheMachineLocale)
{
    // The C locale writes a decimal point, so the commas expected below can't come from the C
    // library's locale.
    std::setlocale(LC_ALL, "C");
    struct Case {
        double v;
        const char* text;
    } cases[] = {{12.5, "12,5"},     {3, "3"},    {-0.25, "-0,25"}, {1234567.891, "1234567,891"},
                 {0.1 + 0.2, "0,3"}, {-0.0, "0"}, {1e20, "1E20"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(c.v), c.text) << c.v;
}

TEST(Format, NumberMasks)
{
    // Masks are written with a comma for thousands and a dot for decimals, and the output swaps
    // them. Sections split by semicolons serve positive, negative and zero values; a negative
    // section supplies its own sign, so -3 gives (3). A # prints no padding zero, hence ,25 for
    // 0.25.
    struct Case {
        double v;
        const char* mask;
        const char* text;
    } cases[] = {
        {1234.5, "#,##0.000", "1.234,500"},
        {0.5, "#,##0.000", "0,500"},
        {-1234567.25, "#,##0.00", "-1.234.567,25"},
        {12.3456, "0.000", "12,346"},
        {12, "0", "12"},
        {12.5, "0.##", "12,5"},
        {0, "#,##0.00;(#,##0.00);zero", "zero"},
        {-3, "0;(0)", "(3)"},
        {7, "000", "007"},
        {0.25, "#.##", ",25"},
        {1.5, "0.0 'kg'", "1,5 kg"},
        {-0.0001, "0.00", "0,00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloatMask(c.v, c.mask), c.text) << c.v << " " << c.mask;
}

// Masks round half away from zero on the number as it is written (its 15 significant digits),
// not on the nearest binary value: 2,675 shows as 2,68 and 0,125 as 0,13.
TEST(Format, NumberMasksRoundTheDecimalValue)
{
    // The double nearest to 2.675 is slightly below it, so rounding the binary value would give
    // 2,67. A carry may also add a digit and a separator, as when 999.9996 becomes 1.000,000.
    struct Case {
        double v;
        const char* mask;
        const char* text;
    } cases[] = {
        {0.125, "0.00", "0,13"},
        {2.675, "0.00", "2,68"},
        {1.005, "0.00", "1,01"},
        {-2.675, "0.00", "-2,68"},
        {0.5, "0", "1"},
        {2.5, "0", "3"},
        {-0.5, "0", "-1"},
        {12.3455, "#,##0.000", "12,346"},
        {9.995, "0.00", "10,00"},
        {999.9996, "#,##0.000", "1.000,000"},
        {-0.005, "0.00", "-0,01"},
        {-0.004, "0.00", "0,00"},
        {0.004, "0.00;-0.00;zero", "zero"},
        {0.005, "0.00;-0.00;zero", "0,01"},
        {1e20, "0", "100000000000000000000"},
        {0.0625, "0.###", "0,063"},
        {1234.5, "#,##0", "1.235"},
    };
    // Sign and section are chosen after rounding: 0.004 rounds to 0,00 and takes the zero section,
    // 0.005 becomes 0,01 and takes the positive one, and -0.004 loses its minus.
    for (const auto& c : cases)
        EXPECT_EQ(formatFloatMask(c.v, c.mask), c.text) << c.v << " " << c.mask;
}

TEST(Format, ParsingNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    } cases[] = {{"12,5", 12.5},
                 {"12.5", 12.5},
                 {"1.234,5", 1234.5},
                 {" -3 ", -3.0},
                 {"1.234.567,5", 1234567.5},
                 {"1.234.567", 1234567.0},
                 {"-1.234,5", -1234.5},
                 {"1.2.3", std::nullopt},
                 {"1.23,5", std::nullopt},
                 {"1234.567.890", std::nullopt},
                 {".123.456", std::nullopt},
                 {"1,234.5", std::nullopt},
                 {"1,2,3", std::nullopt},
                 {"", std::nullopt},
                 {"12a", std::nullopt},
                 {"R$ 5", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(parseFloat(c.text), c.expected) << c.text;
    EXPECT_EQ(parseInteger(" 42 "), 42);
    EXPECT_EQ(parseInteger("4,2"), std::nullopt);
    // Too large for 64 bits: the result is empty, not a clamped or wrapped number.
    EXPECT_EQ(parseInteger("99999999999999999999"), std::nullopt);
}

// Case is ignored for accented letters too, but the accent itself counts, so NUMERO and NÚMERO are
// different names.
TEST(Format, NamesWithoutRegardToCase)
{
    EXPECT_TRUE(sameName("Descrição", "DESCRIÇÃO"));
    EXPECT_TRUE(sameName("número nota", "NÚMERO NOTA"));
    EXPECT_FALSE(sameName("NUMERO", "NÚMERO"));
    EXPECT_FALSE(sameName("CONSIGNATARIO", "consignatarios"));
    EXPECT_FALSE(sameName("DESTINO", "DESTINA"));
    // A letter outside ASCII whose capital is an ASCII letter (the long s) still matches.
    EXPECT_TRUE(sameName("\u017fIF", "SIF"));
    EXPECT_EQ(foldName("data_base"), "DATA_BASE");
}

// Lines are joined until one starts a new statement: WHERE stays with its UPDATE, DELETE begins
// the second. Inside BEGIN and END the inner statements and their semicolons don't split, so the
// block is one statement and the INSERT the other.
TEST(SqlText, StatementsOfAnUpdateObject)
{
    auto st = sqlStatements({"UPDATE t SET a = :A", "WHERE id = :OLD_ID", "DELETE FROM u WHERE id = :OLD_ID"});
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0], "UPDATE t SET a = :A\nWHERE id = :OLD_ID");
    st = sqlStatements({"BEGIN", "  UPDATE t SET a = :A;", "  DELETE FROM u;", "END;", "INSERT INTO v VALUES (1)"});
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[1], "INSERT INTO v VALUES (1)");
    // A text that is only a comment still comes back as one statement, so a caller has to test for
    // blank before running it.
    st = sqlStatements({"/* inserido para permitir alterar */"});
    ASSERT_EQ(st.size(), 1u);
    EXPECT_TRUE(sqlIsBlank(st[0]));
    // Comment marks inside a string literal are plain text, so this one is not blank.
    EXPECT_FALSE(sqlIsBlank("SELECT '/* x */'"));
    EXPECT_TRUE(sqlIsBlank("  -- nada\n  /* nada */ ;"));
}

} // namespace
