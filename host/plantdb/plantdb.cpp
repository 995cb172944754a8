// Creating and opening the embedded plant database.
#include "plantdb/plantdb.h"

#include "platform/db/errors.h"
#include "platform/sqlite/script.h"

#include <sqlite3.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

#ifndef KOVRA_PLANTDB_DIR
#define KOVRA_PLANTDB_DIR ""
#endif

namespace kovra::plantdb {

namespace fs = std::filesystem;

std::string dataDir()
{
    if (const char* env = std::getenv("KOVRA_PLANTDB_DIR"); env && *env)
        return env;
    return KOVRA_PLANTDB_DIR;
}

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        throw DatabaseError("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The *.sql files of a folder in name order.
std::vector<fs::path> scripts(const fs::path& dir)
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
    for (const auto& stmt : sqlite::splitScript(readFile(file))) {
        try {
            native->executeNative(triggerText(stmt));
        } catch (const DatabaseError& e) {
            throw DatabaseError(file.string() + ": " + e.what() + " [" + stmt.substr(0, stmt.find('\n')) + "]");
        }
    }
}

} // namespace

std::shared_ptr<sqlite::SqliteConnection> openPlantConnection(const std::string& path)
{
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
    for (const auto& p : scripts(dir / "schema"))
        sqlite::runScriptFile(conn, p.string());
    runTriggers(conn, dir / "triggers.sql");
    if (demo)
        for (const auto& p : scripts(dir / "demo"))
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
    for (const auto& p : scripts(fs::path(dataDir()) / "schema"))
        for (const auto& stmt : sqlite::splitScript(readFile(p)))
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
            fs::copy_file(source, path, fs::copy_options::overwrite_existing);
            if (fs::exists(source + "-seq"))
                fs::copy_file(source + "-seq", path + "-seq", fs::copy_options::overwrite_existing);
        } catch (const fs::filesystem_error& e) {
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
    sqlite::OracleDialect::setUser(conn, user);
    return true;
}

} // namespace kovra::plantdb
