#pragma once
// SQLite's own time for the statements a piece of work hands to the embedded engine: the
// statements caught once with the engine's trace (as the engine runs them: translated, the values
// bound written into the text; the outermost ones only, since a routine's own statements run again
// when their caller is replayed; without the transaction's BEGIN/COMMIT/ROLLBACK), then stepped
// through the engine's own interface on the same handle, every column of every row read, each
// prepared once as the data layer's statement cache does.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kovra::bench {

class SqliteStatements {
public:
    SqliteStatements() = default;
    SqliteStatements(const SqliteStatements&) = delete;
    SqliteStatements& operator=(const SqliteStatements&) = delete;
    ~SqliteStatements()
    {
        for (auto& [texto, st] : preparados_)
            sqlite3_finalize(st);
    }

    // Catches the statements `work` runs on `db`.
    template <class Work>
    void capture(sqlite3* db, Work&& work)
    {
        sql_.clear();
        depth_ = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &SqliteStatements::trace, this);
        try {
            work();
        } catch (...) {
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
            throw;
        }
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
    }

    const std::vector<std::string>& sql() const { return sql_; }

    // With KOVRA_BENCH_STATEMENTS set: the statements that took longest of `each` (seconds over
    // `runs` runs), slowest first, on standard error, for finding where the engine's time goes
    // (each cut to its first 400 characters, unless the variable says "full"; "plan": each with
    // SQLite's plan for it on `db`).
    void report(const char* what, const std::vector<double>& each, double runs, sqlite3* db = nullptr,
                std::size_t most = 12) const
    {
        const char* modo = std::getenv("KOVRA_BENCH_STATEMENTS");
        if (!modo || each.size() != sql_.size() || runs <= 0)
            return;
        const bool inteiras = std::string_view(modo) == "full";
        const bool planos = db && std::string_view(modo) == "plan";
        std::vector<std::size_t> order(each.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return each[x] > each[y]; });
        double total = 0;
        for (double s : each)
            total += s;
        std::fprintf(stderr, "%s: %zu statements, %.3f ms a run\n", what, sql_.size(), total * 1000 / runs);
        for (std::size_t k = 0; k < std::min(most, order.size()); ++k) {
            std::string linha = inteiras ? sql_[order[k]] : sql_[order[k]].substr(0, 400);
            std::replace(linha.begin(), linha.end(), '\n', ' ');
            std::fprintf(stderr, "  %8.3f ms  #%zu  %s\n", each[order[k]] * 1000 / runs, order[k], linha.c_str());
            sqlite3_stmt* plano = nullptr;
            if (planos && sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql_[order[k]]).c_str(), -1, &plano,
                                             nullptr) == SQLITE_OK) {
                while (sqlite3_step(plano) == SQLITE_ROW)
                    std::fprintf(stderr, "      %d<-%d %s\n", sqlite3_column_int(plano, 0),
                                 sqlite3_column_int(plano, 1),
                                 reinterpret_cast<const char*>(sqlite3_column_text(plano, 3)));
            }
            sqlite3_finalize(plano);
        }
    }

    // Runs the statements caught on `db`; returns the seconds taken. With `each`, also adds each
    // statement's seconds to its place (sized to the statements).
    double run(sqlite3* db, std::vector<double>* each = nullptr)
    {
        if (each)
            each->resize(sql_.size());
        const auto inicio = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < sql_.size(); ++k) {
            const std::string& texto = sql_[k];
            const auto antes = each ? std::chrono::steady_clock::now() : inicio;
            sqlite3_stmt*& st = preparados_[texto];
            if (!st && sqlite3_prepare_v2(db, texto.c_str(), -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("raw statement: ") + sqlite3_errmsg(db) + ": " + texto);
            int rc;
            const int colunas = sqlite3_column_count(st);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                for (int i = 0; i < colunas; ++i) {
                    sqlite3_value* v = sqlite3_column_value(st, i);
                    if (sqlite3_value_type(v) == SQLITE_TEXT)
                        benchmark::DoNotOptimize(sqlite3_value_text(v));
                    else
                        benchmark::DoNotOptimize(sqlite3_value_double(v));
                }
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                throw std::runtime_error(std::string("raw statement: ") + sqlite3_errmsg(db) + ": " + texto);
            if (each)
                (*each)[k] += std::chrono::duration<double>(std::chrono::steady_clock::now() - antes).count();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }

private:
    static int trace(unsigned kind, void* self, void* p, void* x)
    {
        auto* c = static_cast<SqliteStatements*>(self);
        auto* st = static_cast<sqlite3_stmt*>(p);
        const char* text = sqlite3_sql(st);
        if (!text)
            return 0;
        if (kind == SQLITE_TRACE_STMT) {
            if (x && std::string_view(static_cast<const char*>(x)).rfind("--", 0) == 0)
                return 0; // a trigger's program, part of its statement
            if (c->depth_++ == 0) {
                char* expanded = sqlite3_expanded_sql(st);
                std::string t = expanded ? expanded : text;
                sqlite3_free(expanded);
                if (t.rfind("BEGIN", 0) != 0 && t.rfind("COMMIT", 0) != 0 && t.rfind("ROLLBACK", 0) != 0)
                    c->sql_.push_back(std::move(t));
            }
        } else if (kind == SQLITE_TRACE_PROFILE && c->depth_ > 0) {
            --c->depth_;
        }
        return 0;
    }

    std::vector<std::string> sql_;
    int depth_ = 0;
    std::map<std::string, sqlite3_stmt*> preparados_;
};

} // namespace kovra::bench
