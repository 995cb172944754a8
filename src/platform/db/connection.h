#pragma once
// The engine behind a session. A connection runs one statement at a time under its lock;
// sessions that adopt another's connection share the object (and so the lock and transaction).
#include "platform/db/value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kovra::db {

struct Column {
    std::string name;                    // as the engine names it (upper case on the Oracle dialect)
    FieldType type = FieldType::Unknown; // from the declared column type, Unknown for expressions
};

// The rows of a result, a list of values per row. A list freed hands its storage to its thread,
// where the next result built takes it again (up to a bound): a result read and dropped again and
// again does not allocate its rows afresh each time, nor give their memory back to the system.
class KOVRA_DB_API RowList : public std::vector<std::vector<Value>> {
public:
    using Base = std::vector<std::vector<Value>>;
    using Base::Base;
    RowList() = default;
    RowList(Base rows) : Base(std::move(rows)) {}
    RowList(const RowList&) = default;
    RowList(RowList&&) noexcept = default;
    RowList& operator=(const RowList&) = default;
    RowList& operator=(RowList&& other) noexcept;
    ~RowList();

    // A row of `columns` NULL values at the end, in storage a freed list left when there is some.
    std::vector<Value>& appendRow(std::size_t columns);

private:
    void giveBack() noexcept;
};

// A statement's whole result: the rows of a query, or the count of rows a DML statement changed.
struct ResultSet {
    std::vector<Column> columns;
    RowList rows;
    std::int64_t rowsAffected = 0;
};

// Takes a query's rows as the engine steps them: the engine writes every value straight into the
// caller's own store, with no result set, and no list per row, in between.
class KOVRA_DB_API RowSink {
public:
    virtual ~RowSink() = default;
    // The result's columns, once, before the first row (none for a statement without rows).
    virtual void columns(std::vector<Column> columns) = 0;
    // Room for the next row: a NULL value per column, which the engine then fills in. Stays
    // valid at least until the next call.
    virtual Value* nextRow() = 0;
    // At the end: the count of rows a statement without a result changed (0 for a query).
    virtual void affected(std::int64_t rows) { (void)rows; }
};

// A sink that gathers the rows into a result set.
class KOVRA_DB_API ResultSetSink : public RowSink {
public:
    explicit ResultSetSink(ResultSet& rs) : rs_(rs) {}
    void columns(std::vector<Column> columns) override { rs_.columns = std::move(columns); }
    Value* nextRow() override { return rs_.rows.appendRow(rs_.columns.size()).data(); }
    void affected(std::int64_t rows) override { rs_.rowsAffected = rows; }

private:
    ResultSet& rs_;
};

// Hands a whole result to a sink.
KOVRA_DB_API void sendRows(ResultSet&& rs, RowSink& sink);

class KOVRA_DB_API Connection {
public:
    virtual ~Connection() = default;

    // Runs one statement with its parameters; throws DatabaseError with the engine's message.
    virtual ResultSet execute(const std::string& sql, const Params& params = {}) = 0;
    // The same, giving the rows to a sink as they are read. A statement that fails part-way has
    // given the sink some rows: the caller drops them. The default runs execute().
    virtual void fetch(const std::string& sql, const Params& params, RowSink& sink);

    // Transactions: the engine's own state is the truth.
    virtual bool inTransaction() = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void savepoint(const std::string& name) = 0;
    virtual void releaseSavepoint(const std::string& name) = 0;
    virtual void rollbackToSavepoint(const std::string& name) = 0;

    // A second, independent connection on the same database (own transaction, sees only
    // committed rows of this one).
    virtual std::shared_ptr<Connection> openSibling() = 0;

    // Runs work with the connection read-only: a statement of it that would write, or a function
    // such a statement calls that would, is refused with DatabaseError; nothing of it stays
    // written. For SQL kept in data (label layouts, listings). The default refuses to run it.
    virtual void runReadOnly(const std::function<void()>& work);

    // What an engine offers besides its statements; the system asks the connection, never which
    // engine it is. Each has a default for an engine without it.
    //
    // Whether the engine runs a procedure of this name, written as the SQL writes it (any case,
    // schema prefix as a call writes it): on the embedded engine its registered routines, on the
    // server the plant's functions in the server's own catalogue. The default knows none.
    virtual bool hasProcedure(const std::string& writtenName);
    // Runs work with what it commits not waiting for the disk: a commit of it lost with the
    // machine's power is lost, never half-written, and the process ending loses nothing. Inside
    // an open transaction the work joins it, and that transaction's commit decides. The default
    // runs work as it is.
    virtual void runRelaxedDurability(const std::function<void()>& work);
    // Makes user the USER the session's SQL reads (upper case), once the caller checked who it is.
    // The default refuses.
    virtual void setUser(const std::string& user);

    // Held around every statement, fetch and commit; recursive so that a routine run by a
    // statement may run statements of its own.
    std::recursive_mutex& lock() { return lock_; }

    // Work that must wait for the current transaction: run at once when no transaction is open;
    // otherwise kept until the outermost transaction commits, by whatever path (a commit call, a
    // COMMIT statement, a block's COMMIT), and dropped when it rolls back, or when the savepoint
    // open at the time is rolled back to. The work runs on the committing thread, after the
    // commit, under the connection's lock: it must be short (hand the job on, do not wait).
    void afterCommit(std::function<void()> work);
    // Pieces of work waiting for a commit.
    std::size_t pendingAfterCommit();

protected:
    // For the engine: the savepoints it opens, releases and rolls back to, and the end of the
    // outermost transaction.
    void noteSavepoint(const std::string& name);
    void noteReleaseSavepoint(const std::string& name);
    void noteRollbackToSavepoint(const std::string& name);
    void transactionEnded(bool committed);
    // The outermost transaction ended without its outcome known (the answer to its commit was lost
    // and the server could not tell in time): its work after commit, handed to the engine to keep
    // until it learns the outcome, and then to runAfterCommit when it was committed.
    using AfterCommitWork = std::vector<std::function<void()>>;
    AfterCommitWork transactionInDoubt();
    static void runAfterCommit(AfterCommitWork& work);

private:
    struct Pending {
        std::size_t depth; // savepoints open when the work was queued
        std::function<void()> work;
    };
    std::recursive_mutex lock_;
    std::vector<std::string> savepoints_;
    std::vector<Pending> pending_;
};

// One statement of SQL kept in data run read-only on conn (Connection::runReadOnly).
KOVRA_DB_API ResultSet executeReadOnly(Connection& conn, const std::string& sql, const Params& params = {});

} // namespace kovra::db
