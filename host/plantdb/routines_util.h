#pragma once
// Small helpers of the package routines: reading single values of a result.
#include "platform/db/connection.h"
#include "platform/oracle_sql/routines.h"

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
    if (auto n = v.number())
        return *n;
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

// Runs an UPDATE of one keyed row; raises ORA-<code> with `message` when it matched no row.
inline void updateOrRaise(sqlite::RoutineContext& ctx, const std::string& sql, const db::Params& params, int code,
                          const std::string& message)
{
    if (ctx.execute(sql, params).rowsAffected == 0)
        ctx.raiseApplicationError(code, message);
}

// The pallet of argument `arg` (its id and the row of `columns` of KOVRA_PCP.PALLET):
// ORA-20040 when none is given, ORA-20042 when it does not exist.
struct PalletRow {
    double id = 0;
    db::ResultSet row;
};
inline PalletRow palletOf(sqlite::RoutineContext& ctx, std::size_t arg, const std::string& columns)
{
    auto id = ctx.number(arg);
    if (!id)
        ctx.raiseApplicationError(20040, "Pallet não informado.");
    PalletRow p{*id, ctx.execute("SELECT " + columns + " FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", *id}})};
    if (p.row.rows.empty())
        ctx.raiseApplicationError(20042, "Pallet " + numberText(*id) + " não cadastrado.");
    return p;
}

// The session's database user, as Oracle's USER gives it.
inline std::string sessionUser(sqlite::RoutineContext& ctx)
{
    auto r = ctx.execute("SELECT USER U FROM DUAL");
    return asText(r);
}

} // namespace kovra::plantdb
