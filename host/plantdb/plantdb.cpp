// Creating and opening the embedded plant database.
#include "plantdb/plantdb.h"

#include "platform/db/errors.h"
#include "platform/oracle_sql/script.h"
#include "platform/sqlite/sequences.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

#ifndef KOVRA_PLANTDB_SUBDIR
#define KOVRA_PLANTDB_SUBDIR "share/kovra/plantdb"
#endif

namespace kovra::plantdb {

namespace fs = std::filesystem;

std::string dataDir()
{
    if (const char* env = std::getenv("KOVRA_PLANTDB_DIR"); env && *env)
        return env;
    // Installed, the SQL files are in <prefix>/share/kovra/plantdb beside <prefix>/bin; a build tree
    // links <tree>/share/kovra/plantdb to the sources, above its programs, tests and benchmarks.
    // The nearest one above the running program is taken.
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    for (int up = 0; !ec && up < 5 && !dir.empty(); ++up) {
        const fs::path candidate = dir / KOVRA_PLANTDB_SUBDIR;
        std::error_code missing;
        if (fs::is_directory(candidate / "schema", missing))
            return candidate.string();
        if (dir == dir.parent_path())
            break;
        dir = dir.parent_path();
    }
    throw DatabaseError("the plant database's SQL files were not found beside the program (" KOVRA_PLANTDB_SUBDIR
                        "); give their folder in KOVRA_PLANTDB_DIR");
}

std::string readSqlFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        throw DatabaseError("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> sqlFilesOf(const fs::path& dir)
{
    std::vector<fs::path> out;
    if (!fs::is_directory(dir))
        throw DatabaseError("plant database folder not found: " + dir.string());
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".sql")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

// Triggers are written in the engine's own trigger language with the plant's Oracle names:
// "SCHEMA.NAME" becomes the table SCHEMA__NAME and "SCHEMA.SEQ.NEXTVAL" the dialect's sequence
// function, so that the trigger text reaches the engine as written.
std::string triggerText(const std::string& text)
{
    static const std::regex seq(R"(\b(KOVRA(?:_[A-Z]+)?)\.([A-Z_0-9]+)\.NEXTVAL\b)", std::regex::icase);
    static const std::regex name(R"(\b(KOVRA(?:_[A-Z]+)?)\.([A-Z_0-9]+)\b)", std::regex::icase);
    // Comment lines go first (their words may hold quotes).
    static const std::regex comment(R"(--[^\n]*)");
    std::string out = std::regex_replace(text, comment, "");
    out = std::regex_replace(out, seq, "ORA_NEXTVAL('$1.$2')");
    // Names outside string literals only (the sequence names above stay as the store knows them).
    std::string result;
    std::size_t pos = 0;
    while (pos < out.size()) {
        auto quote = out.find('\'', pos);
        std::string part = out.substr(pos, quote == std::string::npos ? std::string::npos : quote - pos);
        result += std::regex_replace(part, name, "$1__$2");
        if (quote == std::string::npos)
            break;
        auto close = out.find('\'', quote + 1);
        if (close == std::string::npos)
            close = out.size() - 1;
        result += out.substr(quote, close - quote + 1);
        pos = close + 1;
    }
    return result;
}

void runTriggers(db::Connection& conn, const fs::path& file)
{
    auto* native = dynamic_cast<sqlite::SqliteConnection*>(&conn);
    if (!native)
        throw DatabaseError("the plant database needs the embedded engine");
    for (const auto& stmt : sqlite::splitScript(readSqlFile(file))) {
        try {
            native->executeNative(triggerText(stmt));
        } catch (const DatabaseError& e) {
            throw DatabaseError(file.string() + ": " + e.what() + " [" + stmt.substr(0, stmt.find('\n')) + "]");
        }
    }
}

} // namespace

std::vector<std::string> widePermissionWarnings(const std::string& path)
{
    std::vector<std::string> out;
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0)
        return out;
    for (const std::string& file : {path, path + "-seq"}) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) == 0)
            continue;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        const std::string holds = file == path ? "it holds the users' password hashes and the integration credentials"
                                               : "it is the sequence store of " + path + ", which numbers its rows";
        out.push_back("warning: " + file + " can be read or written by other users of this machine (mode " + mode +
                      "); " + holds + ": chmod 600 " + file);
    }
    return out;
}

std::shared_ptr<sqlite::SqliteConnection> openPlantConnection(const std::string& path)
{
    for (const auto& w : widePermissionWarnings(path))
        std::cerr << w << "\n";
    auto registry = std::make_shared<sqlite::RoutineRegistry>();
    registerRoutines(*registry);
    return sqlite::openOracle(path, registry);
}

sqlite::RoutineRegistry& routinesOf(sqlite::SqliteConnection& conn)
{
    auto* dialect = dynamic_cast<sqlite::OracleDialect*>(&conn.dialect());
    if (!dialect)
        throw DatabaseError("not a plant database connection");
    return dialect->routines();
}

void installSchema(db::Connection& conn, bool demo)
{
    const fs::path dir = dataDir();
    for (const auto& p : sqlFilesOf(dir / "schema"))
        sqlite::runScriptFile(conn, p.string());
    runTriggers(conn, dir / "triggers.sql");
    if (demo)
        for (const auto& p : sqlFilesOf(dir / "demo"))
            sqlite::runScriptFile(conn, p.string());
}

// Lower case and digits only: the password confirmation dialog turns what is typed into lower
// case, so a password with capitals could never be confirmed there.
static std::string randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string s;
    for (int i = 0; i < 14; ++i)
        s += alphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof(alphabet) - 1))];
    return s;
}

namespace {

// Copies a file to a new one that only its owner may read or write (0600 from the start: there is
// no moment at which another user could open it).
void copyPrivate(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw DatabaseError("cannot read " + from + ": " + std::strerror(errno));
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        throw DatabaseError("cannot create " + to + ": " + std::strerror(e));
    }
    ::fchmod(out, 0600); // whatever the umask says
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n && ok;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += std::max<ssize_t>(w, 0);
        }
        if (!ok)
            break;
    }
    const int e = errno;
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    if (!ok)
        throw DatabaseError("cannot copy " + from + " to " + to + ": " + std::strerror(e));
}

// The database and its sequence store are the owner's only (SQLite gives its journals the mode of
// their database).
void makePrivate(const std::string& path)
{
    for (const std::string& file : {path, path + "-seq"})
        if (::chmod(file.c_str(), 0600) != 0 && errno != ENOENT)
            throw DatabaseError("cannot make " + file + " private: " + std::strerror(errno));
}

void removeDatabaseFiles(const std::string& path)
{
    std::error_code ec;
    for (const char* suffix : {"", "-seq", "-journal", "-wal", "-shm", "-seq-journal", "-seq-wal", "-seq-shm"})
        fs::remove(path + suffix, ec);
}

// A new database file is a copy of a template built once per process (schema, or schema and demo
// plant), together with its sequence store: building the schema statement by statement is the
// slow part, and tests create many databases.
std::string templateFile(bool demo)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> built; // data folder + kind -> template file
    static QTemporaryDir folder;
    std::lock_guard lock(mutex);
    const std::string key = dataDir() + (demo ? "|demo" : "|schema");
    if (auto it = built.find(key); it != built.end())
        return it->second;
    if (!folder.isValid())
        throw DatabaseError("cannot create a work folder for the plant database template");
    std::string file =
        (fs::path(folder.path().toStdString()) / ("template" + std::to_string(built.size()) + ".db")).string();
    removeDatabaseFiles(file);
    try {
        auto conn = openPlantConnection(file);
        conn->begin();
        installSchema(*conn, demo);
        conn->commit();
    } catch (...) {
        removeDatabaseFiles(file);
        throw;
    }
    built[key] = file;
    return file;
}

// Copies the template into an open (in-memory) handle and creates its sequences, which live
// outside the database file.
void loadTemplate(sqlite::SqliteConnection& conn, const std::string& source)
{
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(from);
        throw DatabaseError("cannot open the plant database template");
    }
    std::lock_guard guard(conn.lock()); // the handle is used under the connection's lock only
    sqlite3_backup* b = sqlite3_backup_init(conn.handle(), "main", from, "main");
    int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    if (b)
        sqlite3_backup_finish(b);
    sqlite3_close(from);
    if (rc != SQLITE_DONE)
        throw DatabaseError(std::string("cannot copy the plant database template: ") + sqlite3_errmsg(conn.handle()));
    // The copied list of sequences names them; their values are in the store, made anew here.
    conn.executeNative("DELETE FROM ORA_SEQUENCES");
    for (const auto& p : sqlFilesOf(fs::path(dataDir()) / "schema"))
        for (const auto& stmt : sqlite::splitScript(readSqlFile(p)))
            if (std::regex_search(stmt, std::regex(R"(^\s*CREATE\s+SEQUENCE\b)", std::regex::icase)))
                conn.execute(stmt);
}

} // namespace

CreateResult createDatabase(const std::string& path, const CreateOptions& options)
{
    const bool isFile = path != ":memory:" && path.rfind("file:", 0) != 0;
    CreateResult result;
    if (isFile) {
        std::error_code ec;
        if (fs::exists(path, ec) && fs::file_size(path, ec) > 0)
            throw DatabaseError("the database file already exists: " + path);
        const std::string source = templateFile(options.demo);
        try {
            removeDatabaseFiles(path);
            copyPrivate(source, path);
            if (fs::exists(source + "-seq"))
                copyPrivate(source + "-seq", path + "-seq");
            // A copy of the template's pair is a database of its own: no other's store passes for it.
            sqlite::SequenceStore::renewIdentity(path);
        } catch (const std::exception& e) {
            removeDatabaseFiles(path);
            throw DatabaseError(std::string("cannot create the database file: ") + e.what());
        }
    }
    try {
        result.connection = openPlantConnection(path);
        auto& conn = *result.connection;
        if (!isFile)
            loadTemplate(conn, templateFile(options.demo));
        conn.begin();
        if (options.demo && options.createUsers) {
            for (const char* user : {"KOVRA", "SUPERVISOR"}) {
                std::string pw = options.demoPassword.empty() ? randomPassword() : options.demoPassword;
                createUser(conn, user, pw);
                result.users.emplace_back(user, pw);
            }
        }
        conn.commit();
        if (isFile)
            makePrivate(path); // a store the engine made itself, too
    } catch (...) {
        if (result.connection && result.connection->inTransaction())
            result.connection->rollback();
        result.connection.reset();
        if (isFile)
            removeDatabaseFiles(path);
        throw;
    }
    return result;
}

std::shared_ptr<sqlite::SqliteConnection> createDatabase(const std::string& path, bool demo)
{
    CreateOptions o;
    o.demo = demo;
    o.createUsers = false; // callers that need a user create it with createUser
    return createDatabase(path, o).connection;
}

bool logon(sqlite::SqliteConnection& conn, const std::string& user, const std::string& password)
{
    if (!authenticate(conn, user, password))
        return false;
    conn.setUser(user);
    return true;
}

} // namespace kovra::plantdb
