#pragma once
// Statements run read-only, for SQL kept in data.
#include "platform/sqlite/sqlite_connection.h"

#include <mutex>

namespace kovra::sqlite {

// Runs statements read-only while it lives: any statement that would write (DML, DDL, a
// transaction statement, ATTACH, PRAGMA) is refused with DatabaseError ("... read-only ..."),
// also when a function it calls tries to write. For SQL kept in data (label layouts and the
// like). Holds the connection's lock, so other threads' statements wait instead of being refused.
class KOVRA_DB_API ReadOnlyScope {
public:
    explicit ReadOnlyScope(SqliteConnection& conn);
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

private:
    SqliteConnection& conn_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool previous_;
};

} // namespace kovra::sqlite
