#pragma once
// SQLite's own time for the statements a piece of work hands to the embedded engine: the
// statements caught once with the engine's trace (as the engine runs them: translated, the values
// bound written into the text; the outermost ones only, since a routine's own statements run again
// when their caller is replayed; without the transaction's BEGIN/COMMIT/ROLLBACK), then stepped
// through the engine's own interface on the same handle, every column of every row read, each
// prepared once as the data layer's statement cache does.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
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

    // Runs the statements caught on `db`; returns the seconds taken.
    double run(sqlite3* db)
    {
        const auto inicio = std::chrono::steady_clock::now();
        for (const auto& texto : sql_) {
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
