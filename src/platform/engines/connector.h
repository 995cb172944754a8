#pragma once
// The connection a database name asks for, on the engine the name chooses: a PostgreSQL
// connection string, read as libpq reads it (the URI form "postgresql://user@host/db" or
// key=value pairs, "host=/run/db dbname=kovra", blanks around "=" allowed), opens the server; any
// other name is the path of a database file of the embedded engine (":memory:" and "file:" names
// among them). A connection string that carries its password (a "password" key, a URI's
// "user:password@" or its password parameter) is refused: the password comes from PGPASSWORD or
// the .pgpass file (PGPASSFILE), never from a name that lands in settings, command lines and logs.
// No message quotes a connection string.
#include "platform/db/connection.h"
#include "platform/oracle_sql/routines.h"

#include <memory>
#include <string>

namespace kovra::engines {

// Whether the name is a server's connection string rather than a file's path.
KOVRA_DB_API bool namesServer(const std::string& name);

// Refuses (DatabaseError) a connection string libpq cannot read or one that carries a password;
// a file's path passes.
KOVRA_DB_API void checkDatabaseName(const std::string& name);

// Opens the database the name chooses (checked as above), speaking the Oracle dialect: on the
// server its session set up for it, a file with the given routines (none when null).
KOVRA_DB_API std::shared_ptr<db::Connection> connect(const std::string& name,
                                                     std::shared_ptr<sqlite::RoutineRegistry> routines = {});

} // namespace kovra::engines
