#pragma once
// Per-handle state of the Oracle dialect (internal to the engine).
#include "platform/db/value.h"
#include "platform/oracle_sql/oracle_text.h"
#include "platform/sqlite/rewriter.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace kovra::sqlite {

class SqliteConnection;
class OracleDialect;
class SequenceStore;

struct BlockFrame {
    bool ownsTransaction = false; // the block began the transaction (it ran outside any)
    std::string savepoint;        // the block's savepoint inside the caller's transaction
    bool deferred = false;        // its own transaction takes the write lock only when it writes
};

struct DialectState {
    OracleDialect* dialect = nullptr;
    std::map<std::string, db::Value> packageVars;
    std::map<std::string, std::int64_t> currval;
    std::shared_ptr<SequenceStore> sequences;
    std::string user = "KOVRA";
    oracle::Nls nls; // the session's NLS settings (KOVRA.SET_NLS_PARAMETERS)
    // What the column names of the database's tables are, as of schema version columnKindsVersion.
    std::shared_ptr<const std::map<std::string, ColumnKind>> columnKinds;
    std::int64_t columnKindsVersion = -1;
    double statementTime = 0; // SYSDATE of the statement under way (0: take the clock)
    int depth = 0;            // statements under way (a routine's statements nest)
    std::vector<BlockFrame> frames;
    std::exception_ptr pending; // error thrown by a routine inside an engine callback
    // Table functions whose engine module this handle has, and the registry version they reflect.
    std::set<std::string> tableModules;
    std::uint64_t tableModulesVersion = 0;
};

DialectState& dialectState(SqliteConnection& conn);

// The sequence of this database a written name means: "SCHEMA.NAME" exactly, or "NAME" when only
// one schema has a sequence of that name. Nothing when the database has none.
std::optional<std::string> resolveSequence(SqliteConnection& conn, const std::string& written);

// Registers the Oracle-semantics functions on a handle.
void registerOracleFunctions(SqliteConnection& conn);

// Values between the engine and the data layer ('' reads as NULL).
db::Value fromSqlite(sqlite3_value* v);
void toSqlite(sqlite3_context* ctx, const db::Value& v);

} // namespace kovra::sqlite
