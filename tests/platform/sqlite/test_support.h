#pragma once
// Helpers shared by the engine's tests.
#include "session_fixture.h"
#include "support/engines.h"
#include "support/pg_database.h"

#include "platform/oracle_sql/script.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/read_only_scope.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kovra::sqlite::test {

using kovra::test::Engine;
using kovra::test::engineName;
using kovra::test::kEngines;

// A new, empty Oracle-dialect database of the engine: an in-memory embedded database, or a new
// database of the test run's private cluster, dropped when the connection goes.
inline std::shared_ptr<db::Connection> openEngine(Engine e)
{
    if (e == Engine::Sqlite)
        return openOracle(":memory:");
    struct Held {
        kovra::test::PgTestDatabase database;
        std::shared_ptr<postgres::PgConnection> connection = database.open();
    };
    auto held = std::make_shared<Held>();
    return std::shared_ptr<db::Connection>(held, held->connection.get());
}

// A case name gtest accepts: letters and digits of the text, the rest as '_'.
inline std::string caseIdentifier(const std::string& text)
{
    std::string out;
    for (char ch : text)
        out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return out;
}

// The single value of a one-row, one-column result.
inline db::Value scalar(db::Connection& c, const std::string& sql, const db::Params& p = {})
{
    auto rs = c.execute(sql, p);
    if (rs.rows.size() != 1 || rs.rows[0].size() != 1)
        throw std::runtime_error("expected one value from: " + sql);
    return rs.rows[0][0];
}

using kovra::test::show;

// All rows, one line each, fields joined by '|'.
inline std::string rows(const db::ResultSet& rs)
{
    std::string out;
    for (const auto& r : rs.rows) {
        if (!out.empty())
            out += "\n";
        for (std::size_t i = 0; i < r.size(); ++i)
            out += (i ? "|" : "") + show(r[i]);
    }
    return out;
}

// A temporary folder removed at the end of the test.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
};

} // namespace kovra::sqlite::test
