#pragma once
// The embedded engine: one SQLite handle behind the data layer's connection interface.
// A dialect decides how a statement text is run (the plain dialect hands it to SQLite as it is;
// the Oracle dialect rewrites it and runs package routines and blocks).
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kovra::sqlite {

// What a statement that waited past the busy timeout for another connection's lock raises.
using kovra::kDatabaseBusy;
// How long a statement waits for another connection's lock before it gives up.
inline constexpr int kDefaultBusyTimeoutMs = 10000;

class SqliteConnection;

class KOVRA_DB_API Dialect {
public:
    virtual ~Dialect() = default;
    // Called once for every new handle (functions, session-private tables, ...).
    virtual void attach(SqliteConnection& /*conn*/) {}
    // Called after attach for a handle opened by openSibling (what a second session of the same
    // user takes over, such as the user name).
    virtual void sibling(SqliteConnection& /*from*/, SqliteConnection& /*to*/) {}
    // Runs one statement as this dialect reads it. The default hands it to the engine unchanged.
    virtual db::ResultSet execute(SqliteConnection& conn, const std::string& sql, const db::Params& params);
    // The same, the rows given to a sink as they are read. The default hands it to the engine.
    virtual void fetch(SqliteConnection& conn, const std::string& sql, const db::Params& params, db::RowSink& sink);
};

class KOVRA_DB_API SqliteConnection : public db::Connection, public std::enable_shared_from_this<SqliteConnection> {
public:
    // path may be a file name, ":memory:" or a "file:" URI. A null dialect means the plain engine.
    static std::shared_ptr<SqliteConnection> open(const std::string& path, std::shared_ptr<Dialect> dialect = nullptr);
    ~SqliteConnection() override;

    db::ResultSet execute(const std::string& sql, const db::Params& params = {}) override;
    // Runs one statement in SQLite's own dialect. Parameters bind by name without regard to case
    // (":NAME", ":1"); a parameter with no value is an error; empty text binds as NULL.
    db::ResultSet executeNative(const std::string& sql, const db::Params& params = {});
    // The same, the rows given to a sink as they are stepped. dateColumns, when given, marks the
    // result columns that hold dates although the engine cannot type them (an expression): their
    // numbers are read as date-times.
    void executeNative(const std::string& sql, const db::Params& params, db::RowSink& sink,
                       const std::vector<bool>* dateColumns = nullptr);
    void fetch(const std::string& sql, const db::Params& params, db::RowSink& sink) override;

    bool inTransaction() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void savepoint(const std::string& name) override;
    void releaseSavepoint(const std::string& name) override;
    void rollbackToSavepoint(const std::string& name) override;
    std::shared_ptr<db::Connection> openSibling() override;
    // Under a ReadOnlyScope (read_only_scope.h).
    void runReadOnly(const std::function<void()>& work) override;
    // The dialect's registered procedures (none without the Oracle dialect).
    bool hasProcedure(const std::string& writtenName) override;
    // Outside a transaction, with the handle's synchronous setting at NORMAL while work runs: a
    // commit waits for the log's write, not for the disk.
    void runRelaxedDurability(const std::function<void()>& work) override;
    // The Oracle dialect's USER (refused without it).
    void setUser(const std::string& user) override;

    // The engine's handle, opened without the engine's own mutex: use it only holding lock().
    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }
    Dialect& dialect() const { return *dialect_; }

    // How long a statement waits for another connection's lock (kDefaultBusyTimeoutMs at open).
    void setBusyTimeout(int milliseconds);

    // Read-only mode: while on, the engine's authorizer refuses every statement that would write.
    void setReadOnly(bool on) { readOnly_ = on; }
    bool readOnly() const { return readOnly_; }

    // State a dialect keeps per handle (package variables, sequence store, ...).
    std::shared_ptr<void>& dialectState() { return dialectState_; }

    // Field type for a declared column type ("NUMBER(10)", "VARCHAR2(40)", "DATE", ...).
    static db::FieldType typeFromDeclaration(const char* decltype_);

private:
    SqliteConnection(std::string path, std::shared_ptr<Dialect> dialect);
    sqlite3_stmt* prepare(const std::string& sql, bool& cached);
    sqlite3_stmt* compile(const std::string& sql, unsigned flags); // exactly one statement
    void checkName(const std::string& name) const;
    // Tells the connection that its transaction ended, once the outermost call returns.
    void settleTransaction();
    struct CallDepth;
    enum class Ended { None, Committed, RolledBack };

    std::string path_;
    std::shared_ptr<Dialect> dialect_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    bool readOnly_ = false;
    std::shared_ptr<void> dialectState_;
    int depth_ = 0;             // calls of execute/executeNative in progress
    Ended ended_ = Ended::None; // what the engine's hooks saw since the last settle
};

} // namespace kovra::sqlite
