// Creating and opening the embedded plant database.
#include "plantdb/plantdb.h"

#include "platform/db/errors.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Oracle's global temporary tables become TEMP tables of the handle: the rows are private to
// the connection and live as long as it does.
std::vector<std::string> sessionTableStatements(const sqlite::OracleDialect& dialect)
{
    std::vector<std::string> out;
    for (auto stmt : sqlite::splitScript(readFile(fs::path(dataDir()) / "schema" / "session.sql"))) {
        const std::string head = "CREATE GLOBAL TEMPORARY TABLE ";
        auto pos = stmt.find(head);
        if (pos == std::string::npos)
            throw DatabaseError("session.sql: only CREATE GLOBAL TEMPORARY TABLE is expected");
        auto tail = stmt.rfind(") ON COMMIT PRESERVE ROWS");
        if (tail != std::string::npos)
            stmt.erase(tail + 1);
        stmt.replace(pos, head.size(), "CREATE TABLE ");
        std::string sql = dialect.translate(stmt);
        auto create = sql.find("CREATE TABLE ");
        if (create == std::string::npos)
            throw DatabaseError("session.sql: unexpected translation: " + sql);
        sql.replace(create, 13, "CREATE TEMP TABLE IF NOT EXISTS ");
        out.push_back(sql);
    }
    return out;
}

} // namespace

using sqlite::OracleDialect;

PlantDialect::PlantDialect(std::shared_ptr<sqlite::RoutineRegistry> registry) : OracleDialect(std::move(registry)) {}

void PlantDialect::attach(sqlite::SqliteConnection& conn)
{
    OracleDialect::attach(conn);
    static const std::vector<std::string> statements = sessionTableStatements(*this);
    for (const auto& sql : statements)
        conn.executeNative(sql);
}

std::shared_ptr<sqlite::SqliteConnection> openPlantConnection(const std::string& path)
{
    auto registry = std::make_shared<sqlite::RoutineRegistry>();
    registerRoutines(*registry);
    return sqlite::SqliteConnection::open(path, std::make_shared<PlantDialect>(registry));
}

void installSchema(db::Connection& conn, bool demo)
{
    const fs::path dir = dataDir();
    for (const auto& p : scripts(dir / "schema")) {
        if (p.filename() == "session.sql")
            continue;
        sqlite::runScriptFile(conn, p.string());
    }
    sqlite::runScriptFile(conn, (dir / "triggers.sql").string());
    if (demo)
        for (const auto& p : scripts(dir / "demo"))
            sqlite::runScriptFile(conn, p.string());
}

static std::string randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string s;
    for (int i = 0; i < 12; ++i)
        s += alphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof(alphabet) - 1))];
    return s;
}

CreateResult createDatabase(const std::string& path, const CreateOptions& options)
{
    const bool isFile = path != ":memory:" && path.rfind("file:", 0) != 0;
    if (isFile) {
        std::error_code ec;
        if (fs::exists(path, ec) && fs::file_size(path, ec) > 0)
            throw DatabaseError("the database file already exists: " + path);
    }
    CreateResult result;
    result.connection = openPlantConnection(path);
    auto& conn = *result.connection;
    try {
        conn.begin();
        installSchema(conn, options.demo);
        if (options.demo) {
            for (const char* user : {"KOVRA", "SUPERVISOR"}) {
                std::string pw = options.demoPassword.empty() ? randomPassword() : options.demoPassword;
                createUser(conn, user, pw);
                result.users.emplace_back(user, pw);
            }
        }
        conn.commit();
    } catch (...) {
        if (conn.inTransaction())
            conn.rollback();
        result.connection.reset();
        if (isFile) {
            std::error_code ec;
            fs::remove(path, ec);
            fs::remove(path + "-seq", ec);
            fs::remove(path + "-journal", ec);
        }
        throw;
    }
    return result;
}

std::shared_ptr<sqlite::SqliteConnection> createDatabase(const std::string& path, bool demo)
{
    CreateOptions o;
    o.demo = demo; // demo users get random passwords; tests set their own with setPassword
    return createDatabase(path, o).connection;
}

} // namespace kovra::plantdb
