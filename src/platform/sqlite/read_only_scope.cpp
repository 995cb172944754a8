#include "platform/sqlite/read_only_scope.h"

namespace kovra::sqlite {

ReadOnlyScope::ReadOnlyScope(SqliteConnection& conn) : conn_(conn), lock_(conn.lock()), previous_(conn.readOnly())
{
    conn.setReadOnly(true);
}

ReadOnlyScope::~ReadOnlyScope() { conn_.setReadOnly(previous_); }

void SqliteConnection::runReadOnly(const std::function<void()>& work)
{
    ReadOnlyScope scope(*this);
    work();
}

db::ResultSet executeReadOnly(db::Connection& conn, const std::string& sql, const db::Params& params)
{
    db::ResultSet rs;
    conn.runReadOnly([&] { rs = conn.execute(sql, params); });
    return rs;
}

} // namespace kovra::sqlite
