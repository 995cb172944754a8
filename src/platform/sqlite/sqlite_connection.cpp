#include "platform/sqlite/sqlite_connection.h"

#include "platform/text/text.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace kovra::sqlite {

namespace {

const char* const kRefused = "ORA-01456: may not perform insert/delete/update operation inside a READ ONLY "
                             "transaction (statement refused: it would write to the database in read-only mode)";

[[noreturn]] void fail(sqlite3* db, const std::string& context = {})
{
    // A wait for another connection's lock past the busy timeout: the operator reads it in the
    // system's words, with the code a caller checks, never the engine's English.
    const int code = db ? (sqlite3_extended_errcode(db) & 0xff) : 0;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw DatabaseError(kDatabaseBusy, sqlite3_extended_errcode(db));
    std::string msg = db ? sqlite3_errmsg(db) : "cannot open database";
    if (!context.empty())
        msg += " [" + context + "]";
    throw DatabaseError(msg, db ? sqlite3_extended_errcode(db) : 0);
}

using text::iequals;

void bind(sqlite3* db, sqlite3_stmt* st, int index, const db::Value& v)
{
    int rc = SQLITE_OK;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                rc = sqlite3_bind_null(st, index);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                rc = sqlite3_bind_int64(st, index, x);
            else if constexpr (std::is_same_v<T, double>)
                rc = sqlite3_bind_double(st, index, x);
            else if constexpr (std::is_same_v<T, std::string>)
                rc = x.empty() ? sqlite3_bind_null(st, index)
                               : sqlite3_bind_text(st, index, x.data(), static_cast<int>(x.size()), SQLITE_TRANSIENT);
            else if constexpr (std::is_same_v<T, db::DateTime>)
                rc = sqlite3_bind_double(st, index, x.days);
            else if constexpr (std::is_same_v<T, db::Blob>)
                rc = sqlite3_bind_blob(st, index, x.bytes.data(), static_cast<int>(x.bytes.size()), SQLITE_TRANSIENT);
        },
        v.storage());
    if (rc != SQLITE_OK)
        fail(db, "bind");
}

[[noreturn]] void outsideCalendar()
{
    throw DatabaseError("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
}

// One value of the current row made in its cell, which holds NULL (a sink's new row): the
// column's value read once (one call into the engine per value; the handle is used under the
// connection's lock only, so its unprotected value is safe) and constructed where it stays.
// A NULL value leaves the cell as it is; on an error the cell is still NULL.
void fillCell(db::Value* cell, sqlite3_stmt* st, int i, bool date)
{
    sqlite3_value* v = sqlite3_column_value(st, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER: {
        const auto n = static_cast<std::int64_t>(sqlite3_value_int64(v));
        if (date) {
            if (n < -693593 || n >= 2958466)
                outsideCalendar();
            std::construct_at(cell, db::DateTime{static_cast<double>(n)});
        } else {
            std::construct_at(cell, n);
        }
        return;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (date) {
            // Day numbers of years 1 to 9999 (past them a date expression has left the calendar).
            if (!(d >= -693593.0 && d < 2958466.0))
                outsideCalendar();
            std::construct_at(cell, db::DateTime{d});
        } else {
            std::construct_at(cell, d);
        }
        return;
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        std::construct_at(cell, db::Blob{std::string(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)))});
        return;
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const auto n = static_cast<size_t>(sqlite3_value_bytes(v));
        std::construct_at(cell, std::string(p ? p : "", n));
        return;
    }
    }
}

// While a handle is read-only, only reading is authorized (checked when a statement is prepared;
// read-only statements are never taken from the cache, see executeNative).
int authorize(void* self, int action, const char*, const char*, const char*, const char*)
{
    auto* conn = static_cast<SqliteConnection*>(self);
    if (!conn->readOnly())
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

db::ResultSet Dialect::execute(SqliteConnection& conn, const std::string& sql, const db::Params& params)
{
    return conn.executeNative(sql, params);
}

void Dialect::fetch(SqliteConnection& conn, const std::string& sql, const db::Params& params, db::RowSink& sink)
{
    conn.executeNative(sql, params, sink);
}

db::FieldType SqliteConnection::typeFromDeclaration(const char* decl)
{
    if (!decl || !*decl)
        return db::FieldType::Unknown;
    const std::string d = text::upperAscii(decl);
    auto has = [&](const char* s) { return d.find(s) != std::string::npos; };
    if (has("TIMESTAMP") || has("DATETIME"))
        return db::FieldType::DateTime;
    if (has("DATE"))
        return db::FieldType::DateTime;
    if (has("BOOL"))
        return db::FieldType::Boolean;
    if (has("CLOB") || has("LONG") || has("MEMO"))
        return db::FieldType::Memo;
    if (has("BLOB") || has("RAW"))
        return db::FieldType::Blob;
    if (has("CHAR") || has("TEXT"))
        return db::FieldType::String;
    if (has("NUMBER") || has("NUMERIC") || has("DECIMAL")) {
        auto open = d.find('(');
        if (open == std::string::npos)
            return db::FieldType::Float;
        auto comma = d.find(',', open);
        if (comma == std::string::npos)
            return db::FieldType::Integer;
        int scale = std::atoi(d.c_str() + comma + 1);
        return scale > 0 ? db::FieldType::Float : db::FieldType::Integer;
    }
    if (has("INT"))
        return db::FieldType::Integer;
    if (has("REAL") || has("FLOA") || has("DOUB"))
        return db::FieldType::Float;
    return db::FieldType::Unknown;
}

std::shared_ptr<SqliteConnection> SqliteConnection::open(const std::string& path, std::shared_ptr<Dialect> dialect)
{
    std::shared_ptr<SqliteConnection> c(
        new SqliteConnection(path, dialect ? std::move(dialect) : std::make_shared<Dialect>()));
    c->dialect_->attach(*c);
    return c;
}

SqliteConnection::SqliteConnection(std::string path, std::shared_ptr<Dialect> dialect)
    : path_(std::move(path)), dialect_(std::move(dialect))
{
    // Every use of the handle holds lock(): the engine's own mutex on every call (a result of
    // 100,000 rows is a million calls) would only repeat it.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open database " + path_ + ": " + msg);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kDefaultBusyTimeoutMs);
    sqlite3_exec(db_, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    // 32 MiB of page cache (SQLite's default is 2 MiB): a station reads the same receptions,
    // products and lots over and over, and a long list walked again is read from memory, not
    // from the file once more. Pages are taken only as they are read.
    sqlite3_exec(db_, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    // A double-quoted name is always an identifier, as in Oracle: a misspelt column is an error,
    // never a string literal that silently matches nothing.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_set_authorizer(db_, &authorize, this);
    sqlite3_commit_hook(
        db_,
        [](void* self) {
            static_cast<SqliteConnection*>(self)->ended_ = Ended::Committed;
            return 0;
        },
        this);
    sqlite3_rollback_hook(
        db_, [](void* self) { static_cast<SqliteConnection*>(self)->ended_ = Ended::RolledBack; }, this);
    if (path_ != ":memory:" && path_.find("mode=memory") == std::string::npos)
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

SqliteConnection::~SqliteConnection()
{
    for (auto& [sql, st] : cache_)
        sqlite3_finalize(st);
    sqlite3_close_v2(db_);
}

sqlite3_stmt* SqliteConnection::compile(const std::string& sql, unsigned flags)
{
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), flags, &st, &tail) != SQLITE_OK) {
        if (sqlite3_errcode(db_) == SQLITE_AUTH)
            throw DatabaseError(kRefused, SQLITE_AUTH);
        fail(db_);
    }
    if (!st)
        throw DatabaseError("empty statement");
    for (; tail && *tail; ++tail) {
        if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';') {
            sqlite3_finalize(st);
            throw DatabaseError("more than one statement in one call");
        }
    }
    return st;
}

sqlite3_stmt* SqliteConnection::prepare(const std::string& sql, bool& cached)
{
    if (readOnly_) {
        // Prepared afresh so that the authorizer sees it; never kept.
        cached = false;
        sqlite3_stmt* st = compile(sql, 0);
        if (!sqlite3_stmt_readonly(st)) {
            sqlite3_finalize(st);
            throw DatabaseError(kRefused, SQLITE_AUTH);
        }
        return st;
    }
    cached = true;
    auto it = cache_.find(sql);
    if (it != cache_.end() && !sqlite3_stmt_busy(it->second)) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    // A statement may run again from inside a routine while its cached copy is stepping.
    cached = it == cache_.end();
    sqlite3_stmt* st = compile(sql, SQLITE_PREPARE_PERSISTENT);
    if (!cached)
        return st;
    if (cache_.size() >= 256) {
        // Statements still stepping belong to a caller further up (a routine runs statements
        // while its caller's statement steps): they stay.
        for (auto old = cache_.begin(); old != cache_.end();) {
            if (sqlite3_stmt_busy(old->second)) {
                ++old;
            } else {
                sqlite3_finalize(old->second);
                old = cache_.erase(old);
            }
        }
    }
    cache_.emplace(sql, st);
    return st;
}

// Counts the calls in progress; when the outermost returns, a transaction that ended meanwhile
// (by any statement, a block's COMMIT included) is reported to the connection.
struct SqliteConnection::CallDepth {
    SqliteConnection& c;
    explicit CallDepth(SqliteConnection& conn) : c(conn) { ++c.depth_; }
    ~CallDepth()
    {
        if (--c.depth_ == 0)
            c.settleTransaction();
    }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;
};

void SqliteConnection::settleTransaction()
{
    const Ended ended = ended_;
    ended_ = Ended::None;
    // A COMMIT that the engine refused (busy) leaves the transaction open: nothing ended.
    if (ended == Ended::None || sqlite3_get_autocommit(db_) == 0)
        return;
    transactionEnded(ended == Ended::Committed);
}

db::ResultSet SqliteConnection::execute(const std::string& sql, const db::Params& params)
{
    std::lock_guard guard(lock());
    CallDepth depth(*this);
    return dialect_->execute(*this, sql, params);
}

void SqliteConnection::fetch(const std::string& sql, const db::Params& params, db::RowSink& sink)
{
    std::lock_guard guard(lock());
    CallDepth depth(*this);
    dialect_->fetch(*this, sql, params, sink);
}

db::ResultSet SqliteConnection::executeNative(const std::string& sql, const db::Params& params)
{
    db::ResultSet rs;
    db::ResultSetSink sink(rs);
    executeNative(sql, params, sink);
    return rs;
}

void SqliteConnection::executeNative(const std::string& sql, const db::Params& params, db::RowSink& sink,
                                     const std::vector<bool>* dateColumns)
{
    std::lock_guard guard(lock());
    CallDepth depth(*this);
    bool cached = false;
    sqlite3_stmt* st = prepare(sql, cached);
    struct Reset {
        sqlite3_stmt* st;
        bool cached;
        ~Reset()
        {
            if (cached) {
                sqlite3_reset(st);
                sqlite3_clear_bindings(st);
            } else {
                sqlite3_finalize(st);
            }
        }
    } reset{st, cached};

    int count = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st, i);
        if (!raw)
            throw DatabaseError("unnamed parameter in statement");
        std::string_view name(raw + 1);
        auto found = std::find_if(params.begin(), params.end(), [&](const auto& p) { return iequals(p.first, name); });
        if (found == params.end())
            throw DatabaseError("No value for parameter '" + std::string(name) + "'");
        bind(db_, st, i, found->second);
    }

    const int ncols = sqlite3_column_count(st);
    std::vector<db::FieldType> types;
    {
        std::vector<db::Column> columns;
        columns.reserve(static_cast<size_t>(ncols));
        types.reserve(static_cast<size_t>(ncols));
        for (int i = 0; i < ncols; ++i) {
            db::FieldType type = typeFromDeclaration(sqlite3_column_decltype(st, i));
            if (type == db::FieldType::Unknown && dateColumns && static_cast<size_t>(i) < dateColumns->size() &&
                (*dateColumns)[static_cast<size_t>(i)])
                type = db::FieldType::DateTime;
            columns.push_back({sqlite3_column_name(st, i), type});
            types.push_back(type);
        }
        sink.columns(std::move(columns));
    }

    // Whether each column is read as a date (one flag per column, looked up once per row).
    std::vector<char> dates(static_cast<size_t>(ncols));
    for (int i = 0; i < ncols; ++i)
        dates[static_cast<size_t>(i)] = types[static_cast<size_t>(i)] == db::FieldType::Date ||
                                        types[static_cast<size_t>(i)] == db::FieldType::DateTime;
    const char* date = dates.data();
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(db_);
        // The sink's row holds a NULL per column (trivially replaced): each value is made in its
        // cell.
        db::Value* row = sink.nextRow();
        for (int i = 0; i < ncols; ++i)
            fillCell(row + i, st, i, date[i] != 0);
    }
    sink.affected(ncols == 0 ? sqlite3_changes64(db_) : 0);
}

void SqliteConnection::setBusyTimeout(int milliseconds)
{
    std::lock_guard guard(lock());
    sqlite3_busy_timeout(db_, milliseconds);
}

bool SqliteConnection::inTransaction()
{
    std::lock_guard guard(lock());
    return sqlite3_get_autocommit(db_) == 0;
}

void SqliteConnection::begin() { executeNative("BEGIN IMMEDIATE"); }
void SqliteConnection::commit() { executeNative("COMMIT"); }
void SqliteConnection::rollback() { executeNative("ROLLBACK"); }

void SqliteConnection::checkName(const std::string& name) const
{
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
        throw DatabaseError("invalid savepoint name '" + name + "'");
}

void SqliteConnection::savepoint(const std::string& name)
{
    checkName(name);
    std::lock_guard guard(lock());
    executeNative("SAVEPOINT " + name);
    noteSavepoint(name);
}

void SqliteConnection::releaseSavepoint(const std::string& name)
{
    checkName(name);
    std::lock_guard guard(lock());
    executeNative("RELEASE SAVEPOINT " + name);
    noteReleaseSavepoint(name);
}

void SqliteConnection::rollbackToSavepoint(const std::string& name)
{
    checkName(name);
    std::lock_guard guard(lock());
    CallDepth depth(*this);
    executeNative("ROLLBACK TO SAVEPOINT " + name);
    noteRollbackToSavepoint(name);
    executeNative("RELEASE SAVEPOINT " + name);
    noteReleaseSavepoint(name);
}

std::shared_ptr<db::Connection> SqliteConnection::openSibling()
{
    if (path_.empty() || path_ == ":memory:")
        throw DatabaseError("a private in-memory database cannot be opened twice");
    auto c = open(path_, dialect_);
    dialect_->sibling(*this, *c);
    return c;
}

void SqliteConnection::runRelaxedDurability(const std::function<void()>& work)
{
    std::lock_guard l(lock());
    if (inTransaction()) {
        work();
        return;
    }
    const db::Value before = executeNative("PRAGMA synchronous").rows.at(0).at(0);
    executeNative("PRAGMA synchronous = NORMAL");
    struct Restore {
        SqliteConnection& conn;
        std::string value;
        ~Restore()
        {
            try {
                conn.executeNative("PRAGMA synchronous = " + value);
            } catch (const std::exception&) {
                // Only a closed handle refuses it, and a closed handle commits nothing more.
            }
        }
    } restore{*this, std::to_string(static_cast<int>(before.number().value_or(2)))};
    work();
}

} // namespace kovra::sqlite
