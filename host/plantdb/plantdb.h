#pragma once
// The embedded plant database: the stand-in, on SQLite with the Oracle dialect, for the plant's
// Oracle schemas. Tables, views and sequences are SQL files under schema/, the database's own
// reactions (stock box of a received item, ...) are triggers in triggers.sql, the package
// procedures and functions are C++ routines (routines*.cpp), and demo/ holds the demo plant.
#include "platform/oracle_sql/routines.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/sqlite_connection.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kovra::plantdb {

// Folder holding schema/, triggers.sql and demo/ (the source tree's host/plantdb, or the folder
// named by the environment variable KOVRA_PLANTDB_DIR when set).
std::string dataDir();

// The text of one of the plant's SQL files (DatabaseError when it cannot be read), and the *.sql
// files of one of its folders in name order (DatabaseError when the folder is missing): both
// engines' plants are made from the same files.
std::string readSqlFile(const std::filesystem::path& file);
std::vector<std::filesystem::path> sqlFilesOf(const std::filesystem::path& folder);

// Registers every package routine of the plant database.
void registerRoutines(sqlite::RoutineRegistry& registry);

// The routine registry of a plant connection, shared by its sibling connections (for the
// routines that other subsystems' statements call).
sqlite::RoutineRegistry& routinesOf(sqlite::SqliteConnection& conn);
// A block of the plant on either engine: the embedded engine runs `embedded` (a handler that writes
// with one statement), the server the plant's function that `serverCall` calls (PgConnection::addBlock).
void addPlantBlock(db::Connection& conn, const std::string& blockText, const sqlite::BlockFn& embedded,
                   const std::string& serverCall);
// A table function the embedded engine's statements of a block handler read (`embedded`); the
// server's functions need none, so there it registers nothing.
void addPlantTableFunction(db::Connection& conn, const std::string& name, const std::vector<std::string>& columns,
                           const std::vector<std::string>& arguments, const sqlite::TableFunctionFn& embedded);
// A package variable of the plant's session on either engine (the embedded dialect's, the server
// session's setting).
void setPackageVariable(db::Connection& conn, const std::string& name, const db::Value& value);

// Opens a plant database (file, ":memory:" or "file:" URI) with the Oracle dialect and the
// plant's routines (the dialect gives every connection its own session-only tables,
// KOVRA.CLAUSULA_IN and KOVRA.KOVRA_SESSION).
// A database file or sequence store that other users may read (mode wider than 0600) is opened
// with a warning on the standard error (widePermissionWarnings).
std::shared_ptr<sqlite::SqliteConnection> openPlantConnection(const std::string& path);
// One warning per file of the database (the file and its "-seq" store) whose mode lets other users
// read or write it; none for ":memory:", URIs and missing files.
std::vector<std::string> widePermissionWarnings(const std::string& path);

struct CreateOptions {
    bool demo = false;
    // Users created with the demo plant ("KOVRA", the operator, and "SUPERVISOR"); an empty
    // password is replaced by a random one. Both are returned in CreateResult.
    bool createUsers = true;
    std::string demoPassword;
};

struct CreateResult {
    std::shared_ptr<sqlite::SqliteConnection> connection;
    std::vector<std::pair<std::string, std::string>> users; // demo users and their passwords
};

// Creates the schema (and the demo plant) in a new database and returns the open connection.
// A file that already exists and is not empty is refused (DatabaseError) and left alone; on any
// other error no database file is left behind. The file and its sequence store are made 0600: they
// hold the users' password hashes and the integration credentials.
CreateResult createDatabase(const std::string& path, const CreateOptions& options);
// The same without users (for tests: create the users you need with createUser).
std::shared_ptr<sqlite::SqliteConnection> createDatabase(const std::string& path, bool demo);

// A database file and its sequence store "<file>-seq" are one database: opening one without the
// other, or with another database's store, is refused (see sqlite::SequenceStore::forDatabase).

// Gives a database whose store is lost a new one: the store beside it, when there is one, is moved
// aside to "<file>-seq.old" (refused when that exists), and each sequence the database names starts
// above the highest value in use (its key column ID_<NAME>, or the column <NAME>, in every table;
// box numbers without their company digits), with the increment the schema gives it. Returns each
// sequence with the next value it gives.
std::vector<std::pair<std::string, std::int64_t>> rebuildSequences(const std::string& path);

// A consistent copy of a database and its store, taken with the engine's online backup while
// stations work: the database first, then its store (whose values then lie above every value the
// copied database uses), as folder/<name> and folder/<name>-seq, both 0600. Existing files are
// never overwritten. The copy is checked with PRAGMA integrity_check; returns the two files written.
std::vector<std::string> backupDatabase(const std::string& path, const std::string& folder);

// Runs the schema scripts (and the demo plant) on an open plant connection.
void installSchema(db::Connection& conn, bool demo);

// Database users: salted PBKDF2-HMAC-SHA256 password hashes in KOVRA.USUARIO.
void createUser(db::Connection& conn, const std::string& user, const std::string& password);
void setPassword(db::Connection& conn, const std::string& user, const std::string& password);
// True when the user exists, is active and the password is right (names without regard to
// case, passwords exactly). Never throws for a wrong user or password.
bool authenticate(db::Connection& conn, const std::string& user, const std::string& password);

// Authenticates and, when the password is right, makes the user the connection's USER (a second
// session opened for a supervisor, the password confirmation of the current user).
bool logon(sqlite::SqliteConnection& conn, const std::string& user, const std::string& password);

// PBKDF2-HMAC-SHA256 (RFC 8018), exposed for tests.
std::string pbkdf2Sha256(const std::string& password, const std::string& salt, int iterations, int length);

} // namespace kovra::plantdb
