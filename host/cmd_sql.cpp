// kovra-host sql DB: runs statements read from standard input on a plant database, through the
// Oracle dialect and the plant's package routines, as the library would run them. DB may also be a
// server's connection string ("postgresql://user@host/db" or "host=... dbname=..."): the same
// statements run there through the server engine (the password from PGPASSWORD or the .pgpass
// file, never from the command line). The plant is opened as every command opens it (openPlant).
#include "commands.h"
#include "plant_target.h"

#include "platform/oracle_sql/sql_console.h"

#include <iostream>

namespace {

int run(const std::vector<std::string>& args)
{
    if (kovra::host::parseOptions(args, std::vector<kovra::host::OptionSpec>{}).positional.size() != 1)
        throw kovra::host::UsageError("give one database DB");
    std::shared_ptr<kovra::db::Connection> conn;
    try {
        conn = kovra::host::openPlant(args[0]);
    } catch (const std::exception& e) {
        std::cerr << "kovra-host sql: " << e.what() << "\n";
        return 2;
    }
    return kovra::sqlite::runSqlConsole(*conn, std::cin, std::cout, std::cerr) == 0 ? 0 : 1;
}

kovra::host::Command command{
    "sql",
    "DB",
    "run SQL read from standard input on database DB (a file, :memory: or a postgresql:// string)",
    {},
    &run};

} // namespace
