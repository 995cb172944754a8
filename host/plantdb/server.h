#pragma once
// The plant database on a PostgreSQL server: the same schema, trigger and demo files as the
// embedded plant, run through the server engine's Oracle dialect, and the package routines as the
// server's own functions (postgres/*.sql, PL/pgSQL), so that statements call them inside SQL and
// as blocks there as they call the embedded plant's C++ routines.
#include "plantdb/plantdb.h"
#include "platform/postgres/pg_connection.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kovra::plantdb {

// Whether a plant database name is a server's connection string ("postgresql://...",
// "host=... dbname=...") rather than a file.
bool isServerDatabase(const std::string& name);

struct ServerCreateResult {
    std::shared_ptr<postgres::PgConnection> connection;
    std::vector<std::pair<std::string, std::string>> users; // demo users and their passwords
};

// Creates the plant (schemas, tables, sequences, views, triggers, package routines and, with
// options.demo, the demo plant and its users) in the server database of the connection string, in
// one transaction: on any error nothing is left. A database that already holds a plant is refused
// (DatabaseError) and left alone.
ServerCreateResult createServerDatabase(const std::string& conninfo, const CreateOptions& options);

// Runs the schema, the triggers, the server's routines (and the demo plant) on an open server
// connection inside the caller's transaction.
void installServerSchema(postgres::PgConnection& conn, bool demo);

// The server's text of one trigger of triggers.sql (written in the embedded engine's trigger
// language): its function and its CREATE TRIGGER. Exposed for tests.
std::vector<std::string> serverTriggerText(const std::string& trigger);

// Makes the plant's user of a server session (what KOVRA.PKG_KOVRA.LOGON does once the password
// is checked; USER then names it).
void setServerUser(postgres::PgConnection& conn, const std::string& user);
// Authenticates (as authenticate does) and, when the password is right, makes the user the server
// session's USER (the server's form of logon).
bool serverLogon(postgres::PgConnection& conn, const std::string& user, const std::string& password);

// Makes the label job's blocks (devices/label_blocks.h: the undo of a failed print, the shelf slot,
// the slaughter lots) known to a server session of the plant, run by the plant's functions of the
// same blocks (postgres/50_blocks.sql), as registerRoutines makes them known to the embedded plant.
void registerServerBlocks(postgres::PgConnection& conn);
// Opens a server session of the plant, its blocks known (registerServerBlocks).
std::shared_ptr<postgres::PgConnection> openServerPlant(const std::string& conninfo);

// Sets a package variable ("PKG.V_NAME") of a server session, as the plant's routines read it.
void setServerPackageVariable(postgres::PgConnection& conn, const std::string& name, const db::Value& value);

} // namespace kovra::plantdb
