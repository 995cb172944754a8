/*
 * Hands out sequence numbers from a second SQLite file beside the database, so that a number, once
 * given, is not taken back when the caller's transaction rolls back. A store is found or opened by
 * database path and shared within the process; before that, an identity kept in both files is
 * compared, so a database is not numbered from a foreign store. next() serves values from a block
 * held in memory and, when that is used up, reserves another in a short transaction of its own.
 * Unused values are given back when the store closes, if nobody reserved after it.
 */
#include "platform/sqlite/sequences.h"

#include "platform/db/errors.h"
#include "platform/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

namespace kovra::sqlite {

namespace {

// Owns one prepared statement and finalizes it on every way out, exceptions included. When
// preparing fails SQLite leaves the pointer null, so the throwing constructor leaks nothing.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    Stmt(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw DatabaseError(std::string("sequence store: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(st); }
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before the statement
    // runs.
    void text(int i, const std::string& s) { sqlite3_bind_text(st, i, s.c_str(), -1, SQLITE_TRANSIENT); }
    void integer(int i, std::int64_t v) { sqlite3_bind_int64(st, i, v); }
    // An empty optional is stored as NULL, which next() reads as "no limit on this side".
    void optional(int i, const std::optional<std::int64_t>& v)
    {
        if (v)
            sqlite3_bind_int64(st, i, *v);
        else
            sqlite3_bind_null(st, i);
    }
};

[[noreturn]] void fail(sqlite3* db)
{
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT (517) gives 5, SQLITE_BUSY. Every
    // variant of busy or locked thus ends in the same message, while the exception keeps the
    // extended code.
    const int code = sqlite3_extended_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw DatabaseError(kDatabaseBusy, sqlite3_extended_errcode(db));
    throw DatabaseError(std::string("sequence store: ") + sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

// The file behind a store's name ("" for an in-memory store).
std::string plainFile(const std::string& store)
{
    if (store.rfind("file:", 0) != 0)
        return store;
    if (store.find("mode=memory") != std::string::npos)
        return {};
    const auto q = store.find('?');
    // Cuts the scheme and the query: in "file:a.db-seq?x=1" the question mark is at 13, so 8
    // characters from position 5 are taken, "a.db-seq".
    return store.substr(5, q == std::string::npos ? std::string::npos : q - 5);
}

// The first value of a statement's first row as text; nothing when the table or the row is not
// there (a database or store made before the pair had an identity).
std::optional<std::string> firstText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return std::nullopt;
    }
    std::optional<std::string> out;
    // The text belongs to the statement, so it is copied into the string before the statement is
    // finalized.
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
}

// Where each file of a pair keeps the pair's identity.
const char* const kDatabaseIdentity = "ORA_SEQUENCE_STORE"; // in the database
// The SELECTs in checkPair() and link() spell both table names out, so a renamed constant must be
// renamed there too.
const char* const kStoreIdentity = "DATABASE_ID";           // in its store

// 32 hex digits, 128 random bits, so two pairs will not share an identity by chance.
std::string newIdentity()
{
    std::random_device random;
    std::string id;
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        id += hex[random() % 16];
    return id;
}

// Leaves exactly one row: the old identity is deleted and the new one inserted in the same
// transaction. The connection must have no transaction open, as BEGIN does not nest. The table
// name becomes part of the SQL, since a name cannot be bound; the callers pass the two constants
// above.
void writeIdentity(sqlite3* db, const char* table, const std::string& id)
{
    const std::string sql = std::string("BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS ") + table +
                            " (ID TEXT NOT NULL); DELETE FROM " + table + ";";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(db);
    }
    Stmt ins(db, (std::string("INSERT INTO ") + table + " (ID) VALUES (?1)").c_str());
    ins.text(1, id);
    if (sqlite3_step(ins.st) != SQLITE_DONE || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(db);
    }
}

// A file of zero length counts as no store, like a missing one: SQLite can leave such a file
// before anything is written to it.
bool fileHoldsData(const std::string& file)
{
    struct stat st {};
    return !file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

std::string rebuildAdvice(const std::string& database)
{
    return " The two files are one database: copy, move and back up both (kovra-host backup). To give the "
           "database a new store, numbering above every value in use: kovra-host rebuild-sequences " +
           database;
}

// The database's identity and its store's must be one; checked before the store is opened (a
// store missing is never created in its place while the database has sequences).
void checkPair(sqlite3* database, const std::string& databasePath, const std::string& store)
{
    const auto databaseId = firstText(database, "SELECT ID FROM ORA_SEQUENCE_STORE");
    // One name is enough: the question is whether the database already depends on a store.
    const bool hasSequences = firstText(database, "SELECT NAME FROM ORA_SEQUENCES LIMIT 1").has_value();
    const std::string file = plainFile(store);
    const std::string databaseFile = plainFile(databasePath);
    if (!fileHoldsData(file)) {
        if (hasSequences || databaseId)
            throw DatabaseError("ORA-02289: the sequence store " + file + " of the database " + databaseFile +
                                " is missing (was the database copied or moved without it?); nothing was "
                                "created." +
                                rebuildAdvice(databaseFile));
        // A new database, with neither sequences nor an identity: its store may be created.
        return;
    }
    sqlite3* h = nullptr;
    std::optional<std::string> storeId;
    // Opened read-only, so that checking a store changes nothing in it and cannot create it.
    if (sqlite3_open_v2(store.c_str(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(h, kDefaultBusyTimeoutMs);
        storeId = firstText(h, "SELECT ID FROM DATABASE_ID");
    }
    // Also needed after a failed open, because SQLite usually hands back a handle then too;
    // closing null does nothing.
    sqlite3_close_v2(h);
    // A database with an identity needs a store with the same one, and a store without any counts
    // as foreign. A database without one refuses a store only if that store has an identity and
    // the database already has sequences. With no identity on either side the pair is accepted,
    // and link() gives it one.
    const bool foreign = databaseId ? storeId != databaseId : (storeId && hasSequences);
    if (foreign)
        throw DatabaseError("ORA-02289: the sequence store " + file + " belongs to another database, not to " +
                            databaseFile + "; nothing was changed." + rebuildAdvice(databaseFile));
}

} // namespace

// "data.db" gives "data.db-seq", and "file:data.db?mode=rw" gives "file:data.db-seq?mode=rw": the
// suffix goes before the query, so the store opens with the same options. Empty for a plain
// in-memory database.
std::string SequenceStore::storePath(const std::string& path)
{
    if (path.empty() || path == ":memory:")
        return {};
    if (path.rfind("file:", 0) == 0) {
        auto q = path.find('?');
        std::string base = path.substr(0, q);
        std::string query = q == std::string::npos ? std::string() : path.substr(q);
        if (base == "file::memory:")
            return {};
        return base + "-seq" + query;
    }
    return path + "-seq";
}

std::shared_ptr<SequenceStore> SequenceStore::forDatabase(const std::string& path, sqlite3* database)
{
    // The database is passed on only when its store is a real file; in-memory stores have no pair
    // to check or link.
    auto store = openFor(path, database != nullptr && !plainFile(storePath(path)).empty() ? database : nullptr);
    return store;
}

std::shared_ptr<SequenceStore> SequenceStore::openFor(const std::string& path, sqlite3* database)
{
    std::string store = storePath(path);
    // Must come before the store is opened, because the constructor creates a missing file and the
    // loss would then go unnoticed.
    if (database) {
        checkPair(database, path, store);
    }
    // "file::memory:?cache=shared" is one database for every connection of the process that
    // opens it: its store is one private in-memory store, found by the database's name.
    const bool sharedMemory =
        store.empty() && path.rfind("file:", 0) == 0 && path.find("cache=shared") != std::string::npos;
    // A private in-memory database is seen by one connection only, so it gets an unshared store.
    if (store.empty() && !sharedMemory)
        return std::make_shared<SequenceStore>(":memory:");
    const std::string key = sharedMemory ? path : store;
    // The map holds weak pointers: a store closes when its last user lets go, and the next request
    // opens it again. The lock is held while opening, so two threads asking for the same key
    // cannot end up with two stores.
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<SequenceStore>> stores;
    std::lock_guard lock(mutex);
    if (auto s = stores[key].lock())
        return s;
    auto s = std::make_shared<SequenceStore>(sharedMemory ? std::string(":memory:") : store);
    stores[key] = s;
    if (database)
        s->link(database);
    return s;
}

void SequenceStore::link(sqlite3* database)
{
    std::lock_guard lock(mutex_);
    const auto databaseId = firstText(database, "SELECT ID FROM ORA_SEQUENCE_STORE");
    const auto storeId = firstText(db_, "SELECT ID FROM DATABASE_ID");
    if (databaseId && storeId)
        return; // checked to be one
    // An identity already present is kept and copied to the side that lacks it; a new one is made
    // only when neither file has any.
    const std::string id = storeId ? *storeId : databaseId ? *databaseId : newIdentity();
    if (!storeId)
        writeIdentity(db_, kStoreIdentity, id);
    if (!databaseId)
        writeIdentity(database, kDatabaseIdentity, id);
}

// Sorted by name; empty when the database has no table of sequences.
std::vector<std::string> SequenceStore::namesIn(sqlite3* database)
{
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(database, "SELECT NAME FROM ORA_SEQUENCES ORDER BY NAME", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Writes a fresh store and gives both files a new identity. The start of each definition becomes
// the first value handed out, so the caller must pass starts beyond the values already in use.
void SequenceStore::rebuild(const std::string& databasePath, const std::map<std::string, SequenceDefinition>& sequences)
{
    const std::string store = storePath(databasePath);
    const std::string file = plainFile(store);
    if (file.empty())
        throw DatabaseError("an in-memory database has no sequence store to rebuild");
    // An existing store is never overwritten: it may hold the only record of how far the numbering
    // went.
    if (fileHoldsData(file))
        throw DatabaseError("the sequence store " + file + " exists: move it aside before rebuilding it");
    sqlite3* database = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a mistyped path fails instead of producing an empty
    // database.
    if (sqlite3_open_v2(databasePath.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        std::string msg = database ? sqlite3_errmsg(database) : "out of memory";
        sqlite3_close_v2(database);
        throw DatabaseError("cannot open the database " + databasePath + ": " + msg);
    }
    // Closes the database on each way out, including an exception while the store is being
    // written.
    struct Close {
        sqlite3* db;
        ~Close() { sqlite3_close_v2(db); }
    } close{database};
    sqlite3_busy_timeout(database, kDefaultBusyTimeoutMs);
    {
        SequenceStore s(store);
        for (const auto& [name, def] : sequences)
            s.define(name, def);
        const std::string id = newIdentity();
        // Taken only after the loop, as define() locks the same mutex. Being declared after the
        // store, the lock is also released before the store's destructor, which takes it again in
        // giveBack().
        std::lock_guard lock(s.mutex_);
        writeIdentity(s.db_, kStoreIdentity, id);
        writeIdentity(database, kDatabaseIdentity, id);
    }
}

void SequenceStore::renewIdentity(const std::string& databasePath)
{
    const std::string store = storePath(databasePath);
    // Without a store file there is no pair, so there is nothing to renew.
    if (plainFile(store).empty() || !fileHoldsData(plainFile(store)))
        return;
    sqlite3* database = nullptr;
    sqlite3* h = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI;
    // If the first open fails the second is not tried and h stays null, which the closing below
    // accepts.
    const bool opened = sqlite3_open_v2(databasePath.c_str(), &database, flags, nullptr) == SQLITE_OK &&
                        sqlite3_open_v2(store.c_str(), &h, flags, nullptr) == SQLITE_OK;
    struct Close {
        sqlite3* a;
        sqlite3* b;
        ~Close()
        {
            sqlite3_close_v2(a);
            sqlite3_close_v2(b);
        }
    } close{database, h};
    if (!opened)
        throw DatabaseError("cannot open the database " + databasePath + " and its sequence store");
    // One value for both files: they still match each other, but no longer match any copy that
    // carries the former identity.
    const std::string id = newIdentity();
    writeIdentity(h, kStoreIdentity, id);
    writeIdentity(database, kDatabaseIdentity, id);
}

SequenceStore::SequenceStore(const std::string& uri)
{
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    // The destructor does not run when a constructor throws, so each failure below closes the
    // handle itself.
    if (sqlite3_open_v2(uri.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open the sequence store " + uri + ": " + msg);
    }
    // Another process may be reserving at the moment; wait up to ten seconds for its lock before
    // reporting the store busy.
    sqlite3_busy_timeout(db_, 10000);
    // Every reservation is durable before any of its values is handed out (a value must never
    // come back after a crash); the write-ahead log keeps that cheap.
    caches_ = uri != ":memory:" && uri.find("mode=memory") == std::string::npos;
    if (caches_)
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    char* err = nullptr;
    if (sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS SEQUENCES ("
                     " NAME TEXT PRIMARY KEY, NEXT_VALUE INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL,"
                     " MIN_VALUE INTEGER, MAX_VALUE INTEGER, CYCLE INTEGER NOT NULL DEFAULT 0,"
                     " CACHE_SIZE INTEGER NOT NULL DEFAULT 20)",
                     nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "";
        sqlite3_free(err);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError("cannot prepare the sequence store " + uri + ": " + msg);
    }
    // A store written before reservations existed gains their column.
    bool temCache = false;
    {
        Stmt info(db_, "PRAGMA table_info(SEQUENCES)");
        while (sqlite3_step(info.st) == SQLITE_ROW)
            if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(info.st, 1))) == "CACHE_SIZE")
                temCache = true;
    }
    // Existing sequences get a cache of 20, the same default as in the table definition above.
    if (!temCache)
        sqlite3_exec(db_, "ALTER TABLE SEQUENCES ADD COLUMN CACHE_SIZE INTEGER NOT NULL DEFAULT 20", nullptr, nullptr,
                     nullptr);
}

SequenceStore::~SequenceStore()
{
    try {
        // Has to happen while the handle is still open; a destructor must not throw, hence the
        // catch.
        giveBack();
    } catch (...) {
        // a value not given back is a gap, as after a crash
    }
    sqlite3_close_v2(db_);
}

// With start 1 and cache 20, three calls to next() leave 4 as the next value and 21 in the file.
// Giving back sets the file to 4. If another process reserved 21 to 40 meanwhile, the file says
// 41, the condition matches no row, and 4 to 20 remain a gap.
void SequenceStore::giveBack()
{
    std::lock_guard lock(mutex_);
    for (const auto& [name, r] : reserved_) {
        if (r.left <= 0)
            continue;
        // Only when nobody reserved after this store: the stored value is still ours.
        Stmt upd(db_, "UPDATE SEQUENCES SET NEXT_VALUE = ?2 WHERE NAME = ?1 AND NEXT_VALUE = ?3");
        upd.text(1, name);
        upd.integer(2, r.next);
        upd.integer(3, r.storedNext);
        // The result is not checked: a failed update only leaves a gap in the numbers.
        sqlite3_step(upd.st);
    }
    reserved_.clear();
}

void SequenceStore::define(const std::string& name, const SequenceDefinition& def)
{
    if (def.increment == 0)
        throw DatabaseError("ORA-04002: INCREMENT must be a non-zero integer");
    std::lock_guard lock(mutex_);
    // A block reserved under the old definition would otherwise go on being served after the
    // change.
    reserved_.erase(name);
    Stmt st(
        db_,
        "INSERT OR REPLACE INTO SEQUENCES (NAME, NEXT_VALUE, INCREMENT_BY, MIN_VALUE, MAX_VALUE, CYCLE, CACHE_SIZE) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    st.text(1, name);
    st.integer(2, def.start);
    st.integer(3, def.increment);
    st.optional(4, def.minValue);
    st.optional(5, def.maxValue);
    st.integer(6, def.cycle ? 1 : 0);
    // A cache of 0 or less is stored as 1, one value per reservation.
    st.integer(7, std::max<std::int64_t>(def.cache, 1));
    if (sqlite3_step(st.st) != SQLITE_DONE)
        fail(db_);
}

// Dropping an unknown name is no error: the DELETE then matches no row and still succeeds. The
// reservation goes too, or next() would keep numbering a sequence that no longer exists.
void SequenceStore::drop(const std::string& name)
{
    std::lock_guard lock(mutex_);
    reserved_.erase(name);
    Stmt st(db_, "DELETE FROM SEQUENCES WHERE NAME = ?1");
    st.text(1, name);
    if (sqlite3_step(st.st) != SQLITE_DONE)
        fail(db_);
}

// Takes the value from memory while the block lasts; otherwise reads the row, applies the limits,
// works out a block, stores the value after it and commits. The mutex keeps threads apart, and
// BEGIN IMMEDIATE keeps other connections from reading the same stored value, as it takes the
// write lock before the SELECT.
std::int64_t SequenceStore::next(const std::string& name)
{
    std::lock_guard lock(mutex_);
    if (auto it = reserved_.find(name); it != reserved_.end() && it->second.left > 0) {
        Reserved& r = it->second;
        const std::int64_t v = r.next;
        // After the last value nothing is added, since near the end of the 64-bit range that sum
        // could overflow.
        if (--r.left > 0)
            r.next += r.increment; // the block holds only values below the limit
        return v;
    }
    // The store's own short transaction: committed before the value is handed out, whatever
    // the caller's transaction on the database does later.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db_);
    // Rolls back on any exception below, so a failed call does not leave the store locked by an
    // open transaction.
    struct Guard {
        sqlite3* db;
        bool done = false;
        ~Guard()
        {
            if (!done)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } guard{db_};
    std::int64_t value = 0, increment = 0, following = 0;
    std::optional<std::int64_t> minValue, maxValue;
    bool cycle = false, exhausted = false;
    std::int64_t cache = 1;
    {
        // The inner block finalizes the SELECT before the row is updated, so no read is still open
        // at the commit.
        Stmt sel(
            db_,
            "SELECT NEXT_VALUE, INCREMENT_BY, MIN_VALUE, MAX_VALUE, CYCLE, CACHE_SIZE FROM SEQUENCES WHERE NAME = ?1");
        sel.text(1, name);
        int rc = sqlite3_step(sel.st);
        if (rc == SQLITE_DONE)
            throw DatabaseError("ORA-02289: sequence does not exist: " + name);
        if (rc != SQLITE_ROW)
            fail(db_);
        // A next value past the 64-bit range is kept as a real number: the sequence is exhausted.
        exhausted = sqlite3_column_type(sel.st, 0) == SQLITE_FLOAT;
        value = sqlite3_column_int64(sel.st, 0);
        increment = sqlite3_column_int64(sel.st, 1);
        if (sqlite3_column_type(sel.st, 2) != SQLITE_NULL)
            minValue = sqlite3_column_int64(sel.st, 2);
        if (sqlite3_column_type(sel.st, 3) != SQLITE_NULL)
            maxValue = sqlite3_column_int64(sel.st, 3);
        cycle = sqlite3_column_int(sel.st, 4) != 0;
        // An in-memory store reserves one value at a time: it has no disk write to save.
        cache = caches_ ? std::max<std::int64_t>(sqlite3_column_int64(sel.st, 5), 1) : 1;
    }
    // The limit is tested when a block is started, not when the previous one is stored, so the
    // stored value may lie past the limit without any error until somebody asks for it.
    if (exhausted || (maxValue && value > *maxValue) || (minValue && value < *minValue)) {
        if (!cycle)
            throw DatabaseError("ORA-08004: sequence " + name +
                                ".NEXTVAL exceeds its limit and cannot be instantiated");
        // An ascending sequence restarts at its minimum, or 1 without one; a descending one at its
        // maximum, or -1. With minimum 5, maximum 10 and increment 1, the value after 10 is 5.
        value = increment > 0 ? minValue.value_or(1) : maxValue.value_or(-1);
    }
    // The block: up to cache values from value on, none past the limit.
    // A value past the 64-bit range is past the limit too.
    auto step = [&](std::int64_t n, std::int64_t& v) {
        // Computes value + n * increment and returns false when either operation leaves the 64-bit
        // range.
        std::int64_t by = 0;
        return !__builtin_mul_overflow(n, increment, &by) && !__builtin_add_overflow(value, by, &v);
    };
    // Starts at 1 because value itself belongs to the block. With value 95, increment 2, maximum
    // 100 and cache 20, 97 and 99 fit and 101 does not: the block is 3 long and 101 is stored.
    std::int64_t bloco = 1;
    while (bloco < cache) {
        std::int64_t v = 0;
        if (!step(bloco, v) || (maxValue && v > *maxValue) || (minValue && v < *minValue))
            break;
        ++bloco;
    }
    const bool beyond = !step(bloco, following);
    {
        Stmt upd(db_, "UPDATE SEQUENCES SET NEXT_VALUE = ?2 WHERE NAME = ?1");
        upd.text(1, name);
        // For an ascending sequence that has just given 9223372036854775807, the following value
        // fits no integer. It is stored as a real number, which the next reservation recognizes by
        // its column type.
        if (beyond) {
            if (sqlite3_bind_double(upd.st, 2,
                                    static_cast<double>(value) +
                                        static_cast<double>(bloco) * static_cast<double>(increment)) != SQLITE_OK)
                fail(db_);
        } else {
            upd.integer(2, following);
        }
        if (sqlite3_step(upd.st) != SQLITE_DONE)
            fail(db_);
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db_);
    guard.done = true;
    // Only after the commit, so memory never offers values the file has not reserved. The first
    // value is returned now: with value 1, increment 1 and a block of 20, the entry says next 2,
    // 19 left, and 21 stored, the number giveBack() compares with.
    if (bloco > 1)
        reserved_[name] = Reserved{value + increment, bloco - 1, increment, following};
    else
        reserved_.erase(name);
    return value;
}

} // namespace kovra::sqlite
