#pragma once
// Sequences that never roll back: each step is committed at once in a store of its own, outside
// any transaction of the database's connections. A file database keeps its sequence values in
// the file "<database>-seq" beside it (shared by every process that opens the database);
// ":memory:" gets a private in-memory store per connection. Which sequences exist is kept in the
// database itself (table ORA_SEQUENCES), so that a store left over from an earlier database of
// the same name cannot bring back sequences that this database does not have.
//
// As Oracle's CACHE, a file store reserves a block of values with one durable step and hands them
// out from memory: a value never comes back, a crash leaves a gap, and processes sharing the file
// take values from their own blocks (unique, not in order across processes). A store that closes
// cleanly gives its unused values back when no other process reserved after it.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace kovra::sqlite {

struct SequenceDefinition {
    std::int64_t start = 1;
    std::int64_t increment = 1;
    std::optional<std::int64_t> minValue;
    std::optional<std::int64_t> maxValue;
    bool cycle = false;
    std::int64_t cache = 20; // values reserved at a time (NOCACHE: 1)
};

class SequenceStore {
public:
    // The store of the database at path (one per file in the process, one per shared in-memory
    // database); a fresh private store for ":memory:" and empty paths. With the database's handle
    // (used under its connection's lock), a file store is first checked to be that database's
    // own: the two files carry one identity. A database that has sequences but no store beside it
    // (copied alone), or a store of another database beside it, is refused with a DatabaseError
    // that names both files and the rebuild command, and nothing is created; a new database and
    // its new store are given their identity.
    static std::shared_ptr<SequenceStore> forDatabase(const std::string& path, sqlite3* database = nullptr);
    // Makes a new store for a database file that has none (a store already there is refused):
    // each sequence defined as given, and the pair given a new identity. For the rebuild command.
    static void rebuild(const std::string& databasePath, const std::map<std::string, SequenceDefinition>& sequences);
    // Gives a database file and its store a new common identity (a copy of a database pair is
    // another database, which no store of the original must pass for).
    static void renewIdentity(const std::string& databasePath);
    // The sequences the database file names (ORA_SEQUENCES), read without its store.
    static std::vector<std::string> namesIn(sqlite3* database);
    // File name of the store of a database file ("" for in-memory databases).
    static std::string storePath(const std::string& databasePath);

    explicit SequenceStore(const std::string& storeUri);
    ~SequenceStore();
    SequenceStore(const SequenceStore&) = delete;
    SequenceStore& operator=(const SequenceStore&) = delete;

    // Names are "SCHEMA.NAME" or "NAME", upper case.
    void define(const std::string& name, const SequenceDefinition& def); // replaces an old one
    void drop(const std::string& name);
    std::int64_t next(const std::string& name); // ORA-02289 when the store has no such sequence

private:
    // Values of one sequence reserved by this store and not handed out yet.
    struct Reserved {
        std::int64_t next = 0; // the next value to hand out
        std::int64_t left = 0; // how many are left
        std::int64_t increment = 1;
        std::int64_t storedNext = 0; // NEXT_VALUE the store holds after the reservation
    };
    void giveBack();
    static std::shared_ptr<SequenceStore> openFor(const std::string& path, sqlite3* database);
    // Gives the pair its identity where one side has none yet (a new database, a new store).
    void link(sqlite3* database);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    bool caches_ = false; // a file store (in-memory stores need no reservation)
    std::map<std::string, Reserved> reserved_;
};

} // namespace kovra::sqlite
