#pragma once
// The plant a command works on: a database file of the embedded engine, or a PostgreSQL server
// named by a libpq connection string ("postgresql://user@host/db" or "host=/run/db dbname=kovra").
// Every command that takes a database opens it here, so that a file and a server are told apart,
// checked and opened in one place.
//
// The server's password comes from PGPASSWORD or the .pgpass file (PGPASSFILE), never from the
// command line: a connection string that carries one is refused before anything connects, since a
// command line is seen by every user of the machine and lands in shell histories and logs.
#include "platform/db/connection.h"

#include <memory>
#include <string>

namespace kovra::host {

// Whether a database argument names a server rather than a file.
bool isServerTarget(const std::string& target);

// Refuses (std::runtime_error, the string's secrets never in it) a server's connection string
// that carries its password; a file name passes.
void refusePasswordOnCommandLine(const std::string& target);

// Opens the plant: a server connection for a connection string, else the database file, which
// must exist (a mistyped name never creates an empty database; ":memory:" and "file:" URIs are
// taken as they are). std::runtime_error with what is wrong, the string's secrets never in it.
std::shared_ptr<db::Connection> openPlant(const std::string& target);

// Makes user the connection's USER (the embedded engine's dialect, the server session's plant
// user), after the host checked the user's password. An empty user leaves the connection as it is.
void setPlantUser(db::Connection& connection, const std::string& user);

} // namespace kovra::host
