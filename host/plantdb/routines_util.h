#pragma once
// Small helpers of the package routines: reading single values of a result.
#include "platform/db/connection.h"
#include "platform/sqlite/routines.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace kovra::plantdb {

inline const db::Value& cell(const db::ResultSet& r, std::size_t col = 0)
{
    static const db::Value null;
    if (r.rows.empty() || col >= r.rows[0].size())
        return null;
    return r.rows[0][col];
}

inline bool isNull(const db::ResultSet& r, std::size_t col = 0) { return cell(r, col).isNull(); }

inline double asDouble(const db::ResultSet& r, std::size_t col = 0)
{
    const auto& v = cell(r, col);
    if (v.isInteger())
        return static_cast<double>(std::get<std::int64_t>(v.storage()));
    if (v.isFloat())
        return std::get<double>(v.storage());
    if (v.isDateTime())
        return std::get<db::DateTime>(v.storage()).days;
    if (v.isText()) {
        try {
            return std::stod(std::get<std::string>(v.storage()));
        } catch (...) {
            return 0.0;
        }
    }
    return 0.0;
}

inline std::int64_t asInt(const db::ResultSet& r, std::size_t col = 0)
{
    return static_cast<std::int64_t>(std::llround(asDouble(r, col)));
}

inline std::string numberText(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_string(static_cast<long long>(d));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", d);
    return buf;
}

inline std::string asText(const db::ResultSet& r, std::size_t col = 0)
{
    const auto& v = cell(r, col);
    if (v.isText())
        return std::get<std::string>(v.storage());
    if (v.isNull())
        return {};
    return numberText(asDouble(r, col));
}

// The session's database user, as Oracle's USER gives it.
inline std::string sessionUser(sqlite::RoutineContext& ctx)
{
    auto r = ctx.execute("SELECT USER U FROM DUAL");
    return asText(r);
}

} // namespace kovra::plantdb
