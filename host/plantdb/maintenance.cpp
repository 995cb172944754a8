// Keeping a plant database whole: rebuilding a lost sequence store and a consistent backup of the
// database with its store.
#include "plantdb/plantdb.h"

#include "platform/db/errors.h"
#include "platform/sqlite/sequences.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace kovra::plantdb {

namespace fs = std::filesystem;

namespace {

// Owns one SQLite connection for the length of a scope. Copying is deleted because two owners
// would close the same handle twice.
struct Handle {
    sqlite3* db = nullptr;
    Handle(const std::string& path, int flags)
    {
        // A failed open usually still yields a handle, which carries the error text; it is null
        // only when memory ran out. It has to be closed here, since the destructor does not run
        // for an object whose constructor throws.
        if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close_v2(db);
            db = nullptr;
            throw DatabaseError("cannot open " + path + ": " + msg);
        }
        sqlite3_busy_timeout(db, sqlite::kDefaultBusyTimeoutMs);
    }
    ~Handle() { sqlite3_close_v2(db); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// Runs one statement and returns its rows as text. NULL becomes an empty string, so an aggregate
// such as MAX over no values comes back as one row holding "", which callers test for before
// converting to a number.
std::vector<std::vector<std::string>> rows(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        throw DatabaseError(msg + " [" + sql + "]");
    }
    std::vector<std::vector<std::string>> out;
    int rc = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto& r = out.emplace_back();
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            r.emplace_back(t ? t : "");
        }
    }
    // Copied before the statement is finalized, because later calls on the connection may
    // overwrite SQLite's message buffer.
    const std::string msg = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw DatabaseError(msg + " [" + sql + "]");
    return out;
}

// Makes a name usable as an SQL identifier whatever it contains, by doubling inner quotes: a"b
// becomes "a""b".
std::string quoted(const std::string& name)
{
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// The increments and first values the schema gives its sequences.
std::map<std::string, sqlite::SequenceDefinition> schemaDefinitions()
{
    std::map<std::string, sqlite::SequenceDefinition> out;
    // Group 1 is the sequence name, group 2 all its options in whatever order they stand. "CREATE
    // SEQUENCE KOVRA.SQ_X START WITH 100 INCREMENT BY 10 NOCACHE" gives start 100 and increment
    // 10; an option left out keeps the default of SequenceDefinition.
    static const std::regex create(
        R"(CREATE\s+SEQUENCE\s+([A-Z_0-9.]+)((?:\s+(?:START\s+WITH|INCREMENT\s+BY|CACHE)\s+-?\d+|\s+NOCACHE)*))",
        std::regex::icase);
    static const std::regex start(R"(START\s+WITH\s+(-?\d+))", std::regex::icase);
    static const std::regex increment(R"(INCREMENT\s+BY\s+(-?\d+))", std::regex::icase);
    const fs::path dir = fs::path(dataDir()) / "schema";
    // Without a schema folder the map stays empty, and rebuildSequences falls back to default
    // definitions.
    if (!fs::is_directory(dir))
        return out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".sql")
            continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        for (std::sregex_iterator it(all.begin(), all.end(), create), end; it != end; ++it) {
            sqlite::SequenceDefinition d;
            const std::string options = (*it)[2].str();
            std::smatch m;
            if (std::regex_search(options, m, start))
                d.start = std::stoll(m[1].str());
            if (std::regex_search(options, m, increment))
                d.increment = std::stoll(m[1].str());
            std::string name = (*it)[1].str();
            // Keys are stored in upper case because the scripts are matched without regard to
            // case, while the map lookup is exact.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
            out[name] = d;
        }
    }
    return out;
}

// The highest value in use of a sequence SCHEMA.SQ_NAME: its key columns ID_NAME (or NAME) in
// every table; text values count when they are digits only, box numbers longer than the box
// mask without their three company digits.
std::int64_t highestInUse(sqlite3* db, const std::string& sequence, int boxMask)
{
    // KOVRA.SQ_X is cut to X, so the columns looked for are ID_X and X. A name without a dot is
    // taken whole.
    const auto dot = sequence.rfind('.');
    std::string base = sequence.substr(dot == std::string::npos ? 0 : dot + 1);
    if (base.rfind("SQ_", 0) == 0)
        base = base.substr(3);
    std::int64_t highest = 0;
    const auto columns = rows(db, "SELECT m.name, p.name FROM sqlite_schema m, pragma_table_info(m.name) p"
                                  " WHERE m.type = 'table' AND UPPER(p.name) IN ('ID_" +
                                      base + "', '" + base + "')");
    for (const auto& c : columns) {
        const std::string col = quoted(c[1]), table = quoted(c[0]);
        // SQLite types each value, not each column, so the type is tested row by row. With a mask
        // of 8, the text '12345678' counts as 12345678, and '12345678001', being longer, loses its
        // last three digits and counts the same. Text with other characters yields NULL, which MAX
        // ignores.
        const std::string sql = "SELECT MAX(CASE WHEN typeof(" + col + ") IN ('integer', 'real') THEN CAST(" + col +
                                " AS INTEGER) WHEN typeof(" + col + ") = 'text' AND " + col + " <> '' AND " + col +
                                " NOT GLOB '*[^0-9]*' THEN CASE WHEN LENGTH(" + col + ") > " + std::to_string(boxMask) +
                                " THEN CAST(SUBSTR(" + col + ", 1, LENGTH(" + col + ") - 3) AS INTEGER) ELSE CAST(" +
                                col + " AS INTEGER) END END) FROM " + table;
        const auto r = rows(db, sql);
        // A table with no usable value returns an empty string, on which stoll would throw.
        // Starting from 0 also means negative keys never lower the result.
        if (!r.empty() && !r[0][0].empty())
            highest = std::max<std::int64_t>(highest, std::stoll(r[0][0]));
    }
    return highest;
}

void createPrivateFile(const std::string& path)
{
    // O_EXCL makes the call fail when the path exists, so nothing is overwritten. The umask can
    // only take bits away from 0600; fchmod puts them back.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DatabaseError("cannot create " + path + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);
    ::close(fd);
}

// One file copied with the online backup in one step: one read transaction, so the copy is the
// file as committed at one moment while stations go on writing (write-ahead log: no writer waits).
void onlineCopy(const std::string& from, const std::string& to)
{
    Handle source(from, SQLITE_OPEN_READONLY);
    createPrivateFile(to);
    // Opened without the create flag: the target has to be the empty file just made, which keeps
    // its 0600 mode. SQLite accepts a zero-byte file as an empty database.
    Handle target(to, SQLITE_OPEN_READWRITE);
    sqlite3_backup* b = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!b)
        throw DatabaseError("cannot back up " + from + ": " + sqlite3_errmsg(target.db));
    int rc = SQLITE_OK;
    // A step of -1 copies all remaining pages and returns SQLITE_DONE on success, so only a busy
    // or locked result repeats. The pauses add up to at most 500 x 20 ms = 10 seconds.
    for (int attempt = 0; attempt < 500; ++attempt) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(20); // a writer checkpointing the log: the engine's own short lock
    }
    // Finished before the result is judged, so that a failure leaks no backup object and the
    // target can be queried afterwards.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw DatabaseError("cannot back up " + from + ": " + sqlite3_errstr(rc));
    const auto check = rows(target.db, "PRAGMA integrity_check");
    if (check.empty() || check[0][0] != "ok")
        throw DatabaseError("the copy " + to + " fails its integrity check: " + (check.empty() ? "" : check[0][0]));
}

} // namespace

// Clears the store's place first, then works out each sequence's start from a read-only look at
// the database, and finally writes the new store.
std::vector<std::pair<std::string, std::int64_t>> rebuildSequences(const std::string& path)
{
    if (!fs::is_regular_file(path))
        throw DatabaseError("no database file " + path);
    const std::string store = sqlite::SequenceStore::storePath(path);
    std::error_code ec;
    if (fs::exists(store, ec) && fs::file_size(store, ec) > 0) {
        const std::string old = store + ".old";
        if (fs::exists(old, ec))
            throw DatabaseError("cannot move the sequence store " + store + " aside: " + old + " exists");
        // SQLite finds a write-ahead log by the name of its database, so the log moves along under
        // the matching name and the kept store stays readable with its latest commits.
        for (const char* suffix : {"", "-wal", "-shm"})
            if (fs::exists(store + suffix, ec)) {
                fs::rename(store + suffix, old + suffix);
                ::chmod((old + suffix).c_str(), 0600); // the kept store is the owner's only, as the new one
            }
    } else {
        // A missing or empty store has nothing to keep, but leftover logs or journals under its
        // name could be applied to the new store.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(store + suffix, ec);
    }
    std::map<std::string, sqlite::SequenceDefinition> definitions;
    {
        // The block closes this handle before SequenceStore::rebuild works on the same path.
        Handle db(path, SQLITE_OPEN_READONLY);
        const auto schema = schemaDefinitions();
        // The label settings can widen the mask but not narrow it: a longest format of 10 gives
        // 10, one of 6 leaves 8.
        int boxMask = 8;
        try {
            const auto r =
                rows(db.db, "SELECT MAX(LENGTH(FORMATO_NUMERO_CAIXA)) FROM KOVRA_PCP__PARAMETRO_NUMERO_ETIQUETA");
            if (!r.empty() && !r[0][0].empty())
                boxMask = std::max(boxMask, std::stoi(r[0][0]));
        } catch (const DatabaseError&) {
            // a database without the label settings: the default mask
        }
        for (const auto& name : sqlite::SequenceStore::namesIn(db.db)) {
            sqlite::SequenceDefinition d;
            if (auto it = schema.find(name); it != schema.end())
                d = it->second;
            const std::int64_t highest = highestInUse(db.db, name, boxMask);
            // The larger of the two wins: with increment 10 and 250 in use, a schema start of 1
            // becomes 260, while a start of 1000 stays. A sequence with a negative increment keeps
            // its schema start.
            if (d.increment > 0)
                d.start = std::max(d.start, highest + d.increment);
            definitions[name] = d;
        }
    }
    // The new store is the owner's only from the start, whatever the umask (the engine's own files
    // beside it take its mode).
    createPrivateFile(store);
    sqlite::SequenceStore::rebuild(path, definitions);
    // The map is ordered, so the result comes sorted by sequence name.
    std::vector<std::pair<std::string, std::int64_t>> out;
    out.reserve(definitions.size());
    for (const auto& [name, d] : definitions)
        out.emplace_back(name, d.start);
    return out;
}

std::vector<std::string> backupDatabase(const std::string& path, const std::string& folder)
{
    if (!fs::is_regular_file(path))
        throw DatabaseError("no database file " + path);
    if (!fs::is_directory(folder))
        throw DatabaseError("no folder " + folder);
    const std::string store = sqlite::SequenceStore::storePath(path);
    if (!fs::is_regular_file(store))
        throw DatabaseError("the sequence store " + store + " of " + path +
                            " is missing: rebuild it first (kovra-host rebuild-sequences " + path + ")");
    const std::string target = (fs::path(folder) / fs::path(path).filename()).string();
    const std::string targetStore = sqlite::SequenceStore::storePath(target);
    // These checks stay outside the try block: the cleanup below deletes the target names, and
    // must not reach files that were there before. Logs are checked too, since SQLite would take a
    // stale one for part of the new copy.
    for (const std::string& f : {target, targetStore, target + "-wal", targetStore + "-wal"})
        if (fs::exists(f))
            throw DatabaseError("the backup would overwrite " + f + ": choose an empty folder");
    try {
        // The database first: the store copied after it holds values above all it uses.
        onlineCopy(path, target);
        // In the other order, a row numbered 501 between the two copies would be in the copied
        // database while the copied store still had 501 to give.
        onlineCopy(store, targetStore);
    } catch (...) {
        // Half a pair is no backup, so both copies go, with their side files. Removal reports
        // through ec rather than throwing, which lets the original error reach the caller.
        std::error_code ec;
        for (const std::string& f : {target, targetStore})
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                fs::remove(f + suffix, ec);
        throw;
    }
    return {target, targetStore};
}

} // namespace kovra::plantdb
