/*
 * Sets a connection's read-only flag under its lock and restores the former value, so that scopes
 * nest.
 */
#include "platform/sqlite/read_only_scope.h"

namespace kovra::sqlite {

ReadOnlyScope::ReadOnlyScope(SqliteConnection& conn) : conn_(conn), lock_(conn.lock()), previous_(conn.readOnly())
{
    conn.setReadOnly(true);
}

// The flag is restored before lock_, a member, lets other threads in.
ReadOnlyScope::~ReadOnlyScope() { conn_.setReadOnly(previous_); }

void SqliteConnection::runReadOnly(const std::function<void()>& work)
{
    ReadOnlyScope scope(*this);
    work();
}

} // namespace kovra::sqlite
