// Opening and walking a large query: the cost of fetching a whole result into a query object
// and reading every field of every row through the cursor.
#include "platform/db/query.h"
#include "platform/sqlite/sqlite_connection.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace kovra::db;

namespace {

// Times the same five-column SELECT over 100,000 rows in two ways: through a Query that is opened
// and walked field by field, and through Session::execute, which hands back the result set
// directly. The gap between the two figures is the cost of the query object and its cursor. Both
// benchmarks fill a fresh temporary database with makeSession before their timed loop, so the
// inserts are not measured. Each unregisters its session at the end, because the next call creates
// another under the same name.
constexpr int kRows = 100000;

std::shared_ptr<Session> makeSession(const QTemporaryDir& dir)
{
    auto session = Session::create("Bench_Base", kovra::sqlite::SqliteConnection::open(dir.filePath("bench.db").toStdString()));
    session->execute("CREATE TABLE item (id INTEGER PRIMARY KEY, descricao VARCHAR2(40), peso NUMBER(12,3), "
                     "data_producao DATE, id_recepcao NUMBER(10))");
    // One transaction spans all the inserts, so the table is committed once rather than row by
    // row.
    Transaction t = session->startTransaction();
    // Row 1234, for example, gets peso 10 + 234 / 8 = 39.25, date 45000 + 139 = 45139 and
    // id_recepcao 2.
    for (int i = 1; i <= kRows; ++i)
        session->execute("INSERT INTO item VALUES (:id, :d, :p, :dt, :r)",
                         {{"id", i}, {"d", "CAIXA " + std::to_string(i)}, {"p", 10.0 + i % 1000 / 8.0},
                          {"dt", DateTime{45000.0 + i % 365}}, {"r", i / 500}});
    t.commit();
    return session;
}

void BM_OpenAndWalk100k(benchmark::State& state)
{
    QTemporaryDir dir;
    auto session = makeSession(dir);
    Query q(session);
    q.setSql({"SELECT id, descricao, peso, data_producao, id_recepcao", "FROM item", "ORDER BY id"});
    std::int64_t rows = 0;
    double checksum = 0;
    for (auto _ : state) {
        q.close();
        q.open();
        // The fields are looked up once per open; each reference then yields the value of the row
        // the cursor is on, so the row loop pays for no name lookup.
        Field& id = q.fieldByName("ID");
        Field& peso = q.fieldByName("PESO");
        Field& desc = q.fieldByName("DESCRICAO");
        Field& data = q.fieldByName("DATA_PRODUCAO");
        for (q.first(); !q.eof(); q.next()) {
            checksum += static_cast<double>(id.asInteger()) + peso.asFloat() + data.asDateTime().days;
            // The text does not enter the checksum, so this keeps the compiler from dropping the
            // read.
            benchmark::DoNotOptimize(desc.value());
            ++rows;
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["rows"] = static_cast<double>(q.recordCount());
    session->unregister();
}
BENCHMARK(BM_OpenAndWalk100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's share: the same statement fetched into a result set, without a query object.
void BM_EngineFetch100k(benchmark::State& state)
{
    QTemporaryDir dir;
    auto session = makeSession(dir);
    std::int64_t rows = 0;
    for (auto _ : state) {
        auto rs = session->execute("SELECT id, descricao, peso, data_producao, id_recepcao\nFROM item\nORDER BY id\n");
        rows += static_cast<std::int64_t>(rs.rows.size());
        benchmark::DoNotOptimize(rs);
    }
    state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    session->unregister();
}
BENCHMARK(BM_EngineFetch100k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
