#pragma once
// Helpers shared by the engine's tests.
#include "session_fixture.h"

#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/read_only_scope.h"
#include "platform/sqlite/script.h"

#include <gtest/gtest.h>

#include <string>

namespace kovra::sqlite::test {

// The single value of a one-row, one-column result.
inline db::Value scalar(SqliteConnection& c, const std::string& sql, const db::Params& p = {})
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
