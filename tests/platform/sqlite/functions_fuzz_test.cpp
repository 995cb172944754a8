// The Oracle-semantics functions and operators over generated inputs: extreme numbers, dates at
// and past the calendar's ends, empty, odd and long texts, masks good and bad, nested calls. Each
// statement either answers or fails with an ORA- error; none may crash, hang or trip the
// sanitizers of the test build. The inputs come from a fixed seed, so a failure repeats.
#include "test_support.h"

#include <gmock/gmock.h>

#include <chrono>
#include <random>

using namespace kovra;
using namespace kovra::sqlite;
using namespace kovra::sqlite::test;

namespace {

// Operands go into the SQL as they stand, so a text carries its own quotes and SYSDATE or NULL has
// none. C++ halves the doubled backslash: the engine receives '%_\'.
const char* const kValues[] = {"0",
                               "-1",
                               "1",
                               "0.1",
                               "-0.5",
                               "1e300",
                               "-1e300",
                               "1e-300",
                               "1e15",
                               "2147483647",
                               "-2147483648",
                               "9223372036854775807",
                               "-9223372036854775808",
                               "4000",
                               "2000000000",
                               "NULL",
                               "''",
                               "'abc'",
                               "'12,5'",
                               "' 7 '",
                               "'1e5'",
                               "'ção'",
                               "'%_\\'",
                               "'31/12/9999'",
                               "'01/01/0001'",
                               "SYSDATE",
                               "TRUNC(SYSDATE)",
                               "TO_DATE('31/12/9999 23:59:59', 'DD/MM/YYYY HH24:MI:SS')",
                               "TO_DATE('01/01/0001', 'DD/MM/YYYY')",
                               "RPAD('x', 3000, 'yç')"};

// Masks carry their SQL quotes too. They are drawn without regard to the first argument, so a date
// mask meets numbers and a number mask meets dates. The one holding "x opens a quoted text inside
// the mask and does not close it.
const char* const kMasks[] = {
    "'DD/MM/YYYY'", "'FM9G990D00'", "'MONTH'", "'9X9'", "'YYYY'",  "'D'",  "'HH24:MI:SS'",
    "'FM'",         "'S99'",        "'99MI'",  "'J'",   "'DDD'",   "'WW'", "'0000000000000000000000000009'",
    "'Q'",          "'MM'",         "'\"x'",   "'HH'",  "'SSSSS'", "'DY'", "'RR'"};

struct Function {
    const char* name;
    // The fewest and the most arguments a generated call gets, both ends included.
    int minArgs, maxArgs;
    bool mask; // the second argument is a format
};

const Function kFunctions[] = {
    {"NVL", 2, 2, false},        {"NVL2", 3, 3, false},     {"DECODE", 3, 6, false}, {"TRUNC", 1, 2, true},
    {"ROUND", 1, 2, true},       {"TO_CHAR", 1, 3, true},   {"TO_DATE", 1, 2, true}, {"TO_NUMBER", 1, 3, true},
    {"LPAD", 2, 3, false},       {"RPAD", 2, 3, false},     {"SUBSTR", 2, 3, false}, {"INSTR", 2, 4, false},
    {"TRIM", 1, 1, false},       {"LTRIM", 1, 2, false},    {"RTRIM", 1, 2, false},  {"REPLACE", 2, 3, false},
    {"LENGTH", 1, 1, false},     {"UPPER", 1, 1, false},    {"LOWER", 1, 1, false},  {"GREATEST", 2, 4, false},
    {"LEAST", 2, 4, false},      {"MOD", 2, 2, false},      {"CEIL", 1, 1, false},   {"FLOOR", 1, 1, false},
    {"SIGN", 1, 1, false},       {"POWER", 2, 2, false},    {"CHR", 1, 1, false},    {"ASCII", 1, 1, false},
    {"ADD_MONTHS", 2, 2, false}, {"LAST_DAY", 1, 1, false}, {"ABS", 1, 1, false},    {"SUM", 1, 1, false},
};

const char* const kOperators[] = {" + ", " - ", " * ", " / ", " || "};

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Builds one random expression by recursion. Each nested call gets depth - 1, and at depth 0
    // or less the draw is from two choices, both plain values, so the recursion ends. Above that,
    // of ten equal choices two are values, two an operator, one a parenthesis, one a CASE and the
    // last four a function call.
    std::string expression(int depth)
    {
        const int pick = below(depth <= 0 ? 2 : 10);
        if (pick == 0)
            return kValues[below(std::size(kValues))];
        // The blank after the minus matters: the value may itself be -1, and "--1" would start an
        // SQL comment and swallow the rest of the statement.
        if (pick == 1)
            return "- " + std::string(kValues[below(std::size(kValues))]);
        if (pick <= 3)
            return expression(depth - 1) + kOperators[below(std::size(kOperators))] + expression(depth - 1);
        if (pick == 4)
            return "(" + expression(depth - 1) + ")";
        if (pick == 5)
            return "CASE WHEN " + expression(depth - 1) + " > " + expression(depth - 1) + " THEN " +
                   expression(depth - 1) + " ELSE " + expression(depth - 1) + " END";
        const Function& f = kFunctions[below(std::size(kFunctions))];
        // The + 1 makes maxArgs reachable: DECODE draws 3 + below(4), which is 3 to 6, and TRIM
        // draws 1 + below(1), which is 1.
        const int n = f.minArgs + below(static_cast<std::size_t>(f.maxArgs) - static_cast<std::size_t>(f.minArgs) + 1);
        std::string call = std::string(f.name) + "(";
        for (int k = 0; k < n; ++k) {
            call += k ? ", " : "";
            // A function that takes a mask gets one from the list about half the time. Otherwise
            // its second argument is an expression like the others, so TRUNC also meets a number
            // of digits there.
            call += k == 1 && f.mask && below(2) == 0 ? kMasks[below(std::size(kMasks))] : expression(depth - 1);
        }
        return call + ")";
    }

private:
    // A number from 0 to n - 1. n must be at least 1, since n - 1 wraps round to the largest size
    // for 0.
    int below(std::size_t n) { return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_)); }
    std::mt19937 rng_;
};

} // namespace

TEST(FunctionsFuzz, EveryGeneratedStatementAnswersOrFailsWithAnOracleError)
{
    auto c = openOracle(":memory:");
    Generator gen(20261218);
    // The time limit keeps a slow build from running through all 4000 statements. The check after
    // the loop then asks that more than 500 were reached.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    int run = 0, refused = 0;
    for (; run < 4000 && std::chrono::steady_clock::now() < deadline; ++run) {
        const std::string sql = "SELECT " + gen.expression(3) + " FROM DUAL";
        const auto start = std::chrono::steady_clock::now();
        // Only DatabaseError counts as a refusal. An exception of another type leaves the loop and
        // fails the test.
        try {
            c->execute(sql);
        } catch (const DatabaseError& e) {
            ++refused;
            // Every refusal speaks Oracle's language.
            const std::string what = e.what();
            // rfind with position 0 looks at the start of the message alone, so a code further
            // inside it does not pass.
            EXPECT_EQ(what.rfind("ORA-", 0), 0u) << sql << "\n" << what;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << sql;
    }
    EXPECT_GT(run, 500) << "too few statements within the time";
    EXPECT_LT(refused, run) << "every statement refused: the generator writes no valid SQL";
}
