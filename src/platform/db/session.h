#pragma once
// A database session: one connection, its "NAME=value" parameter lines and its alias.
// Sessions are found by alias without regard to case ("Data_Base"). A session can adopt another
// session's connection, after which both share the connection, its lock and its transaction.
#include "platform/db/connection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovra::db {

class Transaction;

// The alias of the library's main session, as the system names it.
inline constexpr const char* kDataBase = "Data_Base";

class KOVRA_DB_API Session : public std::enable_shared_from_this<Session> {
public:
    // Creates a session and registers it under its alias (an empty alias registers nothing). The
    // latest session of an alias is the one found; the registry keeps it until another session
    // takes the alias or unregister() is called.
    static std::shared_ptr<Session> create(const std::string& alias, std::shared_ptr<Connection> connection = nullptr);
    // The session registered under alias, matched without regard to case; throws DatabaseError
    // naming the alias when there is none.
    static std::shared_ptr<Session> byAlias(const std::string& alias);
    static std::shared_ptr<Session> findAlias(const std::string& alias); // null when none
    // Removes this session from the registry (when it is the one registered under its alias).
    void unregister();
    ~Session();

    const std::string& alias() const;

    // Parameter lines "NAME=value"; names match without regard to case.
    std::vector<std::string>& params();
    std::string param(const std::string& name) const;
    void setParam(const std::string& name, const std::string& value);

    bool connected() const;
    std::shared_ptr<Connection> connection() const; // throws DatabaseError when not connected
    void setConnection(std::shared_ptr<Connection> connection);
    void adopt(const Session& other); // share other's connection
    void close();                     // drop this session's hold on the connection

    // A second, independent session on the same database (own connection and transaction).
    std::shared_ptr<Session> openSecond(const std::string& alias) const;

    // Transactions as the engine reports them.
    bool inTransaction() const;
    // Starts a transaction, or a savepoint when one is already open, so that the returned
    // object commits (or rolls back) only what it started. Rolled back when destroyed uncommitted.
    Transaction startTransaction();
    // Plain Delphi-style calls on the engine's transaction.
    void commit();
    void rollback();

    // Work for after the outermost transaction commits (at once when none is open; dropped on
    // rollback): see Connection::afterCommit. Sessions sharing a connection share the queue.
    void afterCommit(std::function<void()> work);

    // Runs one statement directly (for code that needs no query object).
    ResultSet execute(const std::string& sql, const Params& params = {});
    // The same, the rows given to a sink as they are read (see Connection::fetch).
    void fetch(const std::string& sql, const Params& params, RowSink& sink);

private:
    Session(std::string alias, std::shared_ptr<Connection> connection);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

class KOVRA_DB_API Transaction {
public:
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction(); // rolls back what it started unless committed
    void commit();
    void rollback();
    bool active() const;
    bool isSavepoint() const;

private:
    friend class Session;
    Transaction(std::shared_ptr<Connection> connection, std::string savepoint);
    std::shared_ptr<Connection> connection_;
    std::string savepoint_; // empty for a whole transaction
    bool done_ = false;
};

} // namespace kovra::db
