// The Oracle dialect's rewriter on long statements (a deep nesting of CASE, a long IN list, a long
// UNION ALL), beside SQLite's own prepare of the text it writes, in the same run: "rewrite_ms",
// "prepare_ms" and "ratio" (the rewriter's time over SQLite's). SQLite refuses the nesting and the
// UNION ALL past its own limits; its prepare is then the time it takes to refuse them.
#include "platform/oracle_sql/routines.h"
#include "platform/sqlite/rewriter.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <string>

using namespace kovra::sqlite;

namespace {

std::string nestedCase()
{
    std::string sql = "SELECT ";
    for (int k = 0; k < 3000; ++k)
        sql += "CASE WHEN ID = 1 THEN ";
    sql += "1";
    for (int k = 0; k < 3000; ++k)
        sql += " END";
    return sql + " FROM KOVRA_VEN.ITEM";
}

std::string longInList()
{
    std::string sql = "SELECT COUNT(*) FROM KOVRA_VEN.ITEM WHERE ID IN (1";
    for (int k = 2; k <= 30000; ++k)
        sql += ", " + std::to_string(k);
    return sql + ")";
}

std::string longUnion()
{
    std::string sql = "SELECT ID FROM KOVRA_VEN.ITEM WHERE NOME = 'a'";
    for (int k = 2; k <= 10000; ++k)
        sql += " UNION ALL SELECT ID FROM KOVRA_VEN.ITEM WHERE NOME = '" + std::to_string(k) + "'";
    return sql;
}

void rewriteBeside(benchmark::State& state, std::string (*make)())
{
    const std::string sql = make();
    RoutineRegistry routines;
    const auto kinds = [](const std::string& name) {
        return name == "ID" ? ColumnKind::Number : (name == "NOME" ? ColumnKind::Text : ColumnKind::Unknown);
    };
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE KOVRA_VEN__ITEM (ID NUMBER(10), NOME VARCHAR2(40))", nullptr, nullptr, nullptr);
    double rewriteSeconds = 0, prepareSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const Rewritten r = rewriteQuery(sql, routines, kinds);
        auto end = std::chrono::steady_clock::now();
        rewriteSeconds += std::chrono::duration<double>(end - start).count();
        sqlite3_stmt* st = nullptr;
        start = std::chrono::steady_clock::now();
        sqlite3_prepare_v2(db, r.sql.c_str(), static_cast<int>(r.sql.size()), &st, nullptr);
        sqlite3_finalize(st);
        prepareSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(r.sql.data());
    }
    sqlite3_close(db);
    const auto n = static_cast<double>(state.iterations());
    state.counters["rewrite_ms"] = rewriteSeconds * 1000 / n;
    state.counters["prepare_ms"] = prepareSeconds * 1000 / n;
    state.counters["ratio"] = prepareSeconds > 0 ? rewriteSeconds / prepareSeconds : 0;
}

void BM_ThreeThousandNestedCase(benchmark::State& state) { rewriteBeside(state, nestedCase); }
void BM_ThirtyThousandValuesInAnInList(benchmark::State& state) { rewriteBeside(state, longInList); }
void BM_TenThousandUnionAllBranches(benchmark::State& state) { rewriteBeside(state, longUnion); }

} // namespace

BENCHMARK(BM_ThreeThousandNestedCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThirtyThousandValuesInAnInList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TenThousandUnionAllBranches)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
