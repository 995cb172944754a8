#pragma once
// The embedded plant database: the stand-in, on SQLite with the Oracle dialect, for the plant's
// Oracle schemas. Tables, views and sequences are SQL files under schema/, the database's own
// reactions (stock box of a received item, ...) are triggers in triggers.sql, the package
// procedures and functions are C++ routines (routines*.cpp), and demo/ holds the demo plant.
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/routines.h"
#include "platform/sqlite/sqlite_connection.h"

#include <memory>
#include <string>
#include <vector>

namespace kovra::plantdb {

// Folder holding schema/, triggers.sql and demo/ (the source tree's host/plantdb, or the folder
// named by the environment variable KOVRA_PLANTDB_DIR when set).
std::string dataDir();

// The Oracle dialect of the plant database: creates the session-only tables (KOVRA.CLAUSULA_IN,
// KOVRA.KOVRA_SESSION) on every new handle, so that each connection sees only its own rows.
class PlantDialect : public sqlite::OracleDialect {
public:
    explicit PlantDialect(std::shared_ptr<sqlite::RoutineRegistry> registry);
    void attach(sqlite::SqliteConnection& conn) override;
};

// Registers every package routine of the plant database.
void registerRoutines(sqlite::RoutineRegistry& registry);

// Opens a plant database (file, ":memory:" or "file:" URI) with the Oracle dialect, the plant's
// routines and the session-only tables.
std::shared_ptr<sqlite::SqliteConnection> openPlantConnection(const std::string& path);

struct CreateOptions {
    bool demo = false;
    // Users created with the demo plant ("KOVRA", the operator, and "SUPERVISOR"); empty
    // passwords are replaced by random ones, returned in CreateResult.
    std::string demoPassword;
};

struct CreateResult {
    std::shared_ptr<sqlite::SqliteConnection> connection;
    std::vector<std::pair<std::string, std::string>> users; // demo users and their passwords
};

// Creates the schema (and the demo plant) in a new database and returns the open connection.
// A file that already exists and is not empty is refused (DatabaseError), nothing is written.
// Everything is written in one transaction: on any error the database stays empty.
CreateResult createDatabase(const std::string& path, const CreateOptions& options);
std::shared_ptr<sqlite::SqliteConnection> createDatabase(const std::string& path, bool demo);

// Runs the schema scripts (and the demo plant) on an open plant connection.
void installSchema(db::Connection& conn, bool demo);

// Database users: salted PBKDF2-HMAC-SHA256 password hashes in KOVRA.USUARIO.
void createUser(db::Connection& conn, const std::string& user, const std::string& password);
void setPassword(db::Connection& conn, const std::string& user, const std::string& password);
// True when the user exists, is active and the password is right (names without regard to
// case, passwords exactly). Never throws for a wrong user or password.
bool authenticate(db::Connection& conn, const std::string& user, const std::string& password);

// PBKDF2-HMAC-SHA256 (RFC 8018), exposed for tests.
std::string pbkdf2Sha256(const std::string& password, const std::string& salt, int iterations, int length);

} // namespace kovra::plantdb
