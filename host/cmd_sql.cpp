// kovra-host sql DB: runs statements read from standard input on a plant database, through the
// Oracle dialect and the plant's package routines, as the library would run them. DB may also be a
// server's connection string ("postgresql://user@host/db" or "host=... dbname=..."): the same
// statements run there through the server engine (the password from PGPASSWORD or the .pgpass
// file, never from the command line).
#include "commands.h"

#include "plantdb/plantdb.h"
#include "platform/postgres/pg_connection.h"
#include "platform/sqlite/sql_console.h"

#include <filesystem>
#include <iostream>

namespace {

int run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::cerr << "usage: kovra-host sql DB  (DB is a database file, :memory: or a postgresql:// string)\n";
        return 2;
    }
    const std::string& path = args[0];
    if (kovra::postgres::PgConnection::isConnectionString(path)) {
        std::shared_ptr<kovra::postgres::PgConnection> server;
        try {
            server = kovra::postgres::PgConnection::open(path);
        } catch (const std::exception& e) {
            std::cerr << "kovra-host sql: " << e.what() << "\n";
            return 2;
        }
        return kovra::sqlite::runSqlConsole(*server, std::cin, std::cout, std::cerr) == 0 ? 0 : 1;
    }
    const bool inMemory = path == ":memory:" || path.rfind("file:", 0) == 0;
    std::error_code ec;
    if (!inMemory && !std::filesystem::is_regular_file(path, ec)) {
        // Never create an empty database by a mistyped name.
        std::cerr << "kovra-host sql: no database file " << path << "\n";
        return 2;
    }
    auto conn = kovra::plantdb::openPlantConnection(path);
    int failures = kovra::sqlite::runSqlConsole(*conn, std::cin, std::cout, std::cerr);
    return failures == 0 ? 0 : 1;
}

kovra::host::Command command{
    "sql",
    "sql DB                run SQL read from standard input on database DB (or :memory:, or a postgresql:// string)",
    &run};

} // namespace
