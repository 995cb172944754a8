// Opening and walking a large query: the cost of fetching a whole result into a query object
// and reading every field of every row through the cursor, against SQLite's own walk of the same
// rows in the same run (the ratio of the two is the layer's cost).
#include "platform/db/query.h"
#include "platform/postgres/pg_connection.h"
#include "platform/sqlite/sqlite_connection.h"
#include "support/pg_database.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>

#include <time.h>

using namespace kovra::db;

namespace {

constexpr int kRows = 100000;

std::shared_ptr<Session> makeSession(const QTemporaryDir& dir)
{
    auto session =
        Session::create("Bench_Base", kovra::sqlite::SqliteConnection::open(dir.filePath("bench.db").toStdString()));
    session->execute("CREATE TABLE item (id INTEGER PRIMARY KEY, descricao VARCHAR2(40), peso NUMBER(12,3), "
                     "data_producao DATE, id_recepcao NUMBER(10))");
    Transaction t = session->startTransaction();
    for (int i = 1; i <= kRows; ++i)
        session->execute("INSERT INTO item VALUES (:id, :d, :p, :dt, :r)", {{"id", i},
                                                                            {"d", "CAIXA " + std::to_string(i)},
                                                                            {"p", 10.0 + i % 1000 / 8.0},
                                                                            {"dt", DateTime{45000.0 + i % 365}},
                                                                            {"r", i / 500}});
    t.commit();
    return session;
}

// Reopens the query and reads every column of every row through the cursor; returns the rows.
std::int64_t walk(Query& q, double& checksum)
{
    q.close();
    q.open();
    Field& id = q.fieldByName("ID");
    Field& peso = q.fieldByName("PESO");
    Field& desc = q.fieldByName("DESCRICAO");
    Field& data = q.fieldByName("DATA_PRODUCAO");
    Field& recepcao = q.fieldByName("ID_RECEPCAO");
    std::int64_t rows = 0;
    for (q.first(); !q.eof(); q.next()) {
        checksum += static_cast<double>(id.asInteger()) + peso.asFloat() + data.asDateTime().days +
                    static_cast<double>(recepcao.asInteger());
        benchmark::DoNotOptimize(desc.value());
        ++rows;
    }
    return rows;
}

// The calling thread's CPU time: on a loaded machine the wall time of a round also holds the
// time other programs took the CPU, the CPU time only this program's work.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A checksum nobody reads: the first walk that warms a connection.
double& checksum0()
{
    static double sum = 0;
    return sum;
}

void BM_OpenAndWalk100k(benchmark::State& state)
{
    QTemporaryDir dir;
    auto session = makeSession(dir);
    Query q(session);
    q.setSql({"SELECT id, descricao, peso, data_producao, id_recepcao", "FROM item", "ORDER BY id"});
    std::int64_t rows = 0;
    double checksum = 0;
    for (auto _ : state)
        rows += walk(q, checksum);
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

// SQLite alone: the same statement stepped on a plain handle, every column read. One handle and
// one prepared statement for the whole run, warmed by a first walk, as the query's connection is.
class RawSqliteWalk {
public:
    explicit RawSqliteWalk(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db_, "SELECT id, descricao, peso, data_producao, id_recepcao FROM item ORDER BY id", -1,
                           &st_, nullptr);
        seconds();
    }
    ~RawSqliteWalk()
    {
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    RawSqliteWalk(const RawSqliteWalk&) = delete;
    RawSqliteWalk& operator=(const RawSqliteWalk&) = delete;

    double seconds()
    {
        const auto start = std::chrono::steady_clock::now();
        double checksum = 0;
        while (sqlite3_step(st_) == SQLITE_ROW) {
            checksum += static_cast<double>(sqlite3_column_int64(st_, 0)) + sqlite3_column_double(st_, 2) +
                        sqlite3_column_double(st_, 3) + static_cast<double>(sqlite3_column_int64(st_, 4));
            benchmark::DoNotOptimize(sqlite3_column_text(st_, 1));
        }
        sqlite3_reset(st_);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(checksum);
        return std::chrono::duration<double>(end - start).count();
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
};

// The query walk and the raw walk alternated on one database, so both see the same machine
// state, each on its one warm connection; "ratio" is the query walk's time over the raw walk's,
// "cpu_ratio" the same of this thread's CPU time.
void BM_WalkRatioToRawSqlite(benchmark::State& state)
{
    QTemporaryDir dir;
    auto session = makeSession(dir);
    const std::string path = dir.filePath("bench.db").toStdString();
    Query q(session);
    q.setSql({"SELECT id, descricao, peso, data_producao, id_recepcao", "FROM item", "ORDER BY id"});
    RawSqliteWalk raw(path);
    walk(q, checksum0());
    double querySeconds = 0, rawSeconds = 0, queryCpu = 0, rawCpu = 0;
    double checksum = 0;
    for (auto _ : state) {
        const double cpu0 = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        walk(q, checksum);
        querySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu1 = threadCpuSeconds();
        rawSeconds += raw.seconds();
        queryCpu += cpu1 - cpu0;
        rawCpu += threadCpuSeconds() - cpu1;
    }
    state.counters["cpu_ratio"] = rawCpu > 0 ? queryCpu / rawCpu : 0;
    benchmark::DoNotOptimize(checksum);
    state.counters["query_ms"] = querySeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["raw_ms"] = rawSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = rawSeconds > 0 ? querySeconds / rawSeconds : 0;
    session->unregister();
}
BENCHMARK(BM_WalkRatioToRawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows on the server engine, in a database of a private cluster (the test run's, or one
// this program starts and removes): made by the server itself, a row per number of the series.
std::shared_ptr<Session> makeServerSession(const kovra::test::PgTestDatabase& database)
{
    auto connection = database.open();
    connection->executeNative(
        "CREATE TABLE public.item (id INTEGER PRIMARY KEY, descricao VARCHAR(40), peso NUMERIC(12,3), "
        "data_producao oracle.date, id_recepcao NUMERIC(10))");
    connection->executeNative("INSERT INTO public.item SELECT i, 'CAIXA ' || i, 10.0 + (i % 1000) / 8.0, "
                              "(timestamp '2023-03-15' + (i % 365) * interval '1 day')::oracle.date, i / 500 "
                              "FROM generate_series(1, " +
                              std::to_string(kRows) + ") i");
    connection->executeNative("ANALYZE public.item");
    return Session::create("Bench_Server", connection);
}

// libpq alone: the same statement on a plain connection, every column read and converted as a
// program would (numbers parsed, the date's text and the description taken). One connection for
// the whole run, warmed by a first walk, as the query's connection is.
class RawLibpqWalk {
public:
    explicit RawLibpqWalk(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) { seconds(); }
    ~RawLibpqWalk() { PQfinish(conn_); }
    RawLibpqWalk(const RawLibpqWalk&) = delete;
    RawLibpqWalk& operator=(const RawLibpqWalk&) = delete;

    double seconds()
    {
        const auto start = std::chrono::steady_clock::now();
        PGresult* r = PQexec(conn_, "SELECT id, descricao, peso, data_producao, id_recepcao FROM item ORDER BY id");
        double checksum = 0;
        const int rows = PQntuples(r);
        for (int i = 0; i < rows; ++i) {
            checksum += static_cast<double>(std::strtoll(PQgetvalue(r, i, 0), nullptr, 10)) +
                        std::strtod(PQgetvalue(r, i, 2), nullptr) +
                        static_cast<double>(std::strtoll(PQgetvalue(r, i, 4), nullptr, 10));
            benchmark::DoNotOptimize(PQgetvalue(r, i, 1));
            benchmark::DoNotOptimize(PQgetvalue(r, i, 3));
        }
        PQclear(r);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(checksum);
        return std::chrono::duration<double>(end - start).count();
    }

private:
    PGconn* conn_;
};

// The query walk through the server engine against the raw libpq walk, alternated as above;
// "ratio" is the server engine's own, printed beside the embedded engine's ratio to raw SQLite.
void BM_WalkRatioToRawLibpq(benchmark::State& state)
{
    kovra::test::PgTestDatabase database;
    auto session = makeServerSession(database);
    Query q(session);
    q.setSql({"SELECT id, descricao, peso, data_producao, id_recepcao", "FROM item", "ORDER BY id"});
    RawLibpqWalk raw(database.conninfo());
    walk(q, checksum0());
    double querySeconds = 0, rawSeconds = 0, queryCpu = 0, rawCpu = 0;
    double checksum = 0;
    for (auto _ : state) {
        const double cpu0 = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        walk(q, checksum);
        querySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu1 = threadCpuSeconds();
        rawSeconds += raw.seconds();
        queryCpu += cpu1 - cpu0;
        rawCpu += threadCpuSeconds() - cpu1;
    }
    state.counters["cpu_ratio"] = rawCpu > 0 ? queryCpu / rawCpu : 0;
    benchmark::DoNotOptimize(checksum);
    state.counters["query_ms"] = querySeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["raw_ms"] = rawSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = rawSeconds > 0 ? querySeconds / rawSeconds : 0;
    state.counters["rows"] = static_cast<double>(q.recordCount());
    q.close();
    session->unregister();
}
BENCHMARK(BM_WalkRatioToRawLibpq)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
