#include "platform/sqlite/read_only_scope.h"

namespace kovra::sqlite {

ReadOnlyScope::ReadOnlyScope(SqliteConnection& conn) : conn_(conn), lock_(conn.lock()), previous_(conn.readOnly())
{
    conn.setReadOnly(true);
}

ReadOnlyScope::~ReadOnlyScope() { conn_.setReadOnly(previous_); }

db::ResultSet executeReadOnly(db::Connection& conn, const std::string& sql, const db::Params& params)
{
    auto* native = dynamic_cast<SqliteConnection*>(&conn);
    if (!native)
        throw DatabaseError("read-only statements need the embedded engine");
    ReadOnlyScope scope(*native);
    return conn.execute(sql, params);
}

} // namespace kovra::sqlite
