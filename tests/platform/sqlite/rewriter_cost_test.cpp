// The rewriter's cost grows with the statement's size, never with its square: a long nesting of
// CASE, a long IN list and a long chain of UNION ALL are rewritten quickly and in little memory,
// and the engine then answers them or refuses them in Oracle's words.
#include "platform/oracle_sql/routines.h"
#include "platform/sqlite/rewriter.h"
#include "support/memory_peak.h"
#include "test_support.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <ctime>

using namespace kovra;
using namespace kovra::sqlite;
using namespace kovra::sqlite::test;

namespace {

// The budget of the optimized build; a sanitizer build (every access checked) takes its time
// up to forty times on a loaded machine, and its allocations carry guard zones.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 1;
constexpr long kMemoryMiB = 64;
#else
constexpr int kSlowdown = 40;
constexpr long kMemoryMiB = 128;
#endif

struct LongStatement {
    const char* name;
    std::string (*sql)(int size);
    int size;
    double budgetMs; // processor time in the optimized build
};

std::string nestedCase(int size)
{
    std::string sql = "SELECT ";
    for (int k = 0; k < size; ++k)
        sql += "CASE WHEN ID = 1 THEN ";
    sql += "1";
    for (int k = 0; k < size; ++k)
        sql += " END";
    return sql + " FROM KOVRA_VEN.ITEM";
}

std::string longInList(int size)
{
    std::string sql = "SELECT COUNT(*) FROM KOVRA_VEN.ITEM WHERE ID IN (1";
    for (int k = 2; k <= size; ++k)
        sql += ", " + std::to_string(k);
    return sql + ")";
}

std::string longUnion(int size)
{
    std::string sql = "SELECT ID FROM KOVRA_VEN.ITEM WHERE NOME = 'a'";
    for (int k = 2; k <= size; ++k)
        sql += " UNION ALL SELECT ID FROM KOVRA_VEN.ITEM WHERE NOME = " + std::to_string(k);
    return sql;
}

const LongStatement kLong[] = {
    {"ThreeThousandNestedCase", nestedCase, 3000, 100},
    {"ThirtyThousandValuesInAnInList", longInList, 30000, 100},
    // 600 KB of text, 110,000 words each met by every rule: about 200 ms here.
    {"TenThousandUnionAllBranches", longUnion, 10000, 300},
};

class RewriterCost : public ::testing::TestWithParam<LongStatement> {};

TEST_P(RewriterCost, GrowsWithTheStatementNotItsSquare)
{
    const std::string sql = GetParam().sql(GetParam().size);
    RoutineRegistry routines;
    const auto kinds = [](const std::string& name) {
        return name == "ID" ? ColumnKind::Number : (name == "NOME" ? ColumnKind::Text : ColumnKind::Unknown);
    };
    // The thread's own processor time: the build machine's neighbours do not count.
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    const auto timed = [&](const std::string& text) {
        const double start = cpuMs();
        const auto rewritten = rewriteQuery(text, routines, kinds);
        EXPECT_FALSE(rewritten.sql.empty());
        return cpuMs() - start;
    };
    // A first rewrite of the tenth, untimed: what the first statement of a process pays once
    // (the rules' tables, the allocator's first pages) is no part of the growth.
    timed(GetParam().sql(GetParam().size / 10));
    kovra::test::PicoMemoria peak;
    const double whole = timed(sql);
    if (auto mib = peak.subidaMiB()) {
        EXPECT_LT(*mib, kMemoryMiB) << *mib << " MiB";
    }
    EXPECT_LT(whole, GetParam().budgetMs * kSlowdown) << whole << " ms";
    // The whole does ten times the work of a tenth of it (a hundred times, were the cost its
    // square), each rewritten a second time, on memory the process already has. It takes up to
    // sixty times the tenth's time even so: a tenth's tree stays in the processor's cache, the
    // whole's does not (30,000 values: 9.4 times the instructions of 3,000, 27 to 36 times their
    // time on a machine of 512 KiB of cache per core, up to 58 with two more runs beside it).
    const double again = timed(sql);
    const double tenth = timed(GetParam().sql(GetParam().size / 10));
    EXPECT_LT(again, 70 * std::max(tenth, 0.5)) << again << " ms, a tenth of it " << tenth << " ms";

    // The engine answers it, or refuses it in Oracle's words.
    auto c = openOracle(":memory:");
    c->execute("CREATE TABLE KOVRA_VEN.ITEM (ID NUMBER(10), NOME VARCHAR2(40))");
    c->execute("INSERT INTO KOVRA_VEN.ITEM VALUES (1, 'a')");
    try {
        c->execute(sql);
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("ORA-"));
    }
}

std::string longName(const ::testing::TestParamInfo<LongStatement>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Statements, RewriterCost, ::testing::ValuesIn(kLong), longName);

} // namespace
