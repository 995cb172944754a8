/*
 * Ties connections to named sessions and lets callers nest units of work on them. A process-wide
 * registry under its own mutex maps folded aliases to sessions, while each session guards its
 * connection pointer with a second mutex. Work on the engine first takes a counted copy of that
 * pointer, then holds the connection's own lock, so sessions sharing one connection take turns.
 * Starting a transaction hands out a guard object that ends either the whole transaction or just
 * its savepoint.
 */
#include "platform/db/session.h"

#include "platform/db/format.h"

#include <atomic>
#include <map>
#include <mutex>

namespace kovra::db {

namespace {

// A function-local static is built on first use, so sessions created during static initialisation
// of other files still find a ready mutex.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<Session>>& registry()
{
    static std::map<std::string, std::shared_ptr<Session>> r;
    return r;
}

// One counter for the whole process: sessions sharing a connection also share its savepoints, so a
// counter per session could repeat a name.
std::atomic<std::uint64_t> savepointCounter{0};

std::string lineName(const std::string& line)
{
    auto eq = line.find('=');
    return eq == std::string::npos ? line : line.substr(0, eq);
}

} // namespace

struct Session::Impl {
    std::string alias;
    std::vector<std::string> params;
    mutable std::mutex mutex; // guards connection
    std::shared_ptr<Connection> connection;
};

Session::Session(std::string alias, std::shared_ptr<Connection> connection) : d_(std::make_unique<Impl>())
{
    d_->alias = std::move(alias);
    d_->connection = std::move(connection);
}

Session::~Session() = default;

std::shared_ptr<Session> Session::create(const std::string& alias, std::shared_ptr<Connection> connection)
{
    std::shared_ptr<Session> s(new Session(alias, std::move(connection)));
    if (!alias.empty()) {
        std::lock_guard g(registryMutex());
        // Assignment replaces an earlier session of the same alias; that one lives on only while
        // someone else holds it.
        registry()[foldName(alias)] = s;
    }
    return s;
}

std::shared_ptr<Session> Session::findAlias(const std::string& alias)
{
    std::lock_guard g(registryMutex());
    auto it = registry().find(foldName(alias));
    return it == registry().end() ? nullptr : it->second;
}

std::shared_ptr<Session> Session::byAlias(const std::string& alias)
{
    auto s = findAlias(alias);
    if (!s)
        throw DatabaseError("Unknown database alias: " + alias);
    return s;
}

void Session::unregister()
{
    std::lock_guard g(registryMutex());
    auto it = registry().find(foldName(d_->alias));
    // The pointer check matters when a newer session has taken the alias: the older one must not
    // remove its successor.
    if (it != registry().end() && it->second.get() == this)
        registry().erase(it);
}

const std::string& Session::alias() const { return d_->alias; }

std::vector<std::string>& Session::params() { return d_->params; }

std::string Session::param(const std::string& name) const
{
    for (const auto& line : d_->params)
        if (sameName(lineName(line), name)) {
            // Only the first '=' separates, so a value may contain more: "OPT=a=b" gives "a=b".
            auto eq = line.find('=');
            return eq == std::string::npos ? std::string() : line.substr(eq + 1);
        }
    return {};
}

void Session::setParam(const std::string& name, const std::string& value)
{
    for (auto& line : d_->params)
        if (sameName(lineName(line), name)) {
            // The line keeps its own spelling of the name: setting "CHARSET" to "x" on "charset=y"
            // gives "charset=x".
            line = lineName(line) + "=" + value;
            return;
        }
    d_->params.push_back(name + "=" + value);
}

bool Session::connected() const
{
    std::lock_guard g(d_->mutex);
    return d_->connection != nullptr;
}

std::shared_ptr<Connection> Session::connection() const
{
    std::lock_guard g(d_->mutex);
    if (!d_->connection)
        throw DatabaseError("Database " + d_->alias + " is not connected");
    // The caller gets its own reference, so the connection outlives a close() or setConnection()
    // made by another thread meanwhile.
    return d_->connection;
}

void Session::setConnection(std::shared_ptr<Connection> connection)
{
    std::lock_guard g(d_->mutex);
    d_->connection = std::move(connection);
}

// The other session's mutex is released before this one's is taken, so two sessions adopting from
// each other cannot deadlock. When the other is not connected this throws and leaves the current
// connection in place.
void Session::adopt(const Session& other) { setConnection(other.connection()); }

void Session::close() { setConnection(nullptr); }

std::shared_ptr<Session> Session::openSecond(const std::string& alias) const
{
    auto s = create(alias, connection()->openSibling());
    s->d_->params = d_->params;
    return s;
}

void Session::afterCommit(std::function<void()> work) { connection()->afterCommit(std::move(work)); }

bool Session::inTransaction() const { return connection()->inTransaction(); }

Transaction Session::startTransaction()
{
    auto conn = connection();
    // Held across the check and the begin or savepoint, so no other session on this connection can
    // open a transaction in between.
    std::lock_guard g(conn->lock());
    if (conn->inTransaction()) {
        std::string name = "KOVRA_SP_" + std::to_string(++savepointCounter);
        conn->savepoint(name);
        return Transaction(conn, name);
    }
    conn->begin();
    return Transaction(conn, {});
}

void Session::commit()
{
    auto conn = connection();
    std::lock_guard g(conn->lock());
    // Without an open transaction this does nothing, so callers may commit unconditionally.
    if (conn->inTransaction())
        conn->commit();
}

void Session::rollback()
{
    auto conn = connection();
    std::lock_guard g(conn->lock());
    if (conn->inTransaction())
        conn->rollback();
}

ResultSet Session::execute(const std::string& sql, const Params& params)
{
    auto conn = connection();
    std::lock_guard g(conn->lock());
    return conn->execute(sql, params);
}

void Session::fetch(const std::string& sql, const Params& params, RowSink& sink)
{
    auto conn = connection();
    std::lock_guard g(conn->lock());
    conn->fetch(sql, params, sink);
}

// ---------------------------------------------------------------------------------------------

Transaction::Transaction(std::shared_ptr<Connection> connection, std::string savepoint)
    : connection_(std::move(connection)), savepoint_(std::move(savepoint))
{}

// Marks the source as done, because its connection pointer is now null and its destructor would
// otherwise roll back through it.
Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::move(other.connection_)), savepoint_(std::move(other.savepoint_)), done_(other.done_)
{
    other.done_ = true;
}

Transaction::~Transaction()
{
    if (!done_) {
        // An exception leaving a destructor would end the program, so a failed rollback stops
        // here.
        try {
            rollback();
        } catch (...) {
            // Nothing sensible to do while unwinding; the engine keeps its own state.
        }
    }
}

void Transaction::commit()
{
    // A second commit, or one after rollback(), is an error, whereas a repeated rollback() returns
    // quietly.
    if (done_)
        throw DatabaseError("Transaction already finished");
    std::lock_guard g(connection_->lock());
    // Set before the engine is called: if that call throws, the object already counts as finished
    // and its destructor does not roll back.
    done_ = true;
    // When a routine already ended the engine's transaction there is nothing left to commit.
    if (!connection_->inTransaction())
        return;
    if (savepoint_.empty())
        connection_->commit();
    else
        connection_->releaseSavepoint(savepoint_);
}

void Transaction::rollback()
{
    if (done_)
        return;
    std::lock_guard g(connection_->lock());
    done_ = true;
    // Session::commit() or rollback() may have ended the engine's transaction already, and its
    // savepoints went with it.
    if (!connection_->inTransaction())
        return;
    if (savepoint_.empty())
        connection_->rollback();
    else
        connection_->rollbackToSavepoint(savepoint_);
}

bool Transaction::active() const { return !done_; }
bool Transaction::isSavepoint() const { return !savepoint_.empty(); }

} // namespace kovra::db
