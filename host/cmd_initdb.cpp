// kovra-host init-db PATH [--demo]: creates a plant database file with the schema and, with
// --demo, the demo plant and its users. PATH may also be a server's connection string
// ("postgresql://user@host/db" or "host=... dbname=..."): the plant is then created in that
// server database (the server's password from PGPASSWORD or the .pgpass file, never the command
// line). The demo users' password comes from KOVRA_DB_PASSWORD when the deployment gives one;
// otherwise each gets a random one. Passwords are never printed or stored in clear (the database
// keeps salted hashes only).
#include "commands.h"
#include "plant_target.h"

#include "plantdb/plantdb.h"
#include "plantdb/server.h"

#include <cstdlib>
#include <iostream>

namespace {

const std::vector<kovra::host::OptionSpec> kOptions{
    {"--demo", "", "with the demo plant and its users (their password from KOVRA_DB_PASSWORD, else random)"},
};

int run(const std::vector<std::string>& args)
{
    const auto o = kovra::host::parseOptions(args, kOptions);
    if (o.positional.size() > 1)
        throw kovra::host::UsageError("one database only");
    if (o.positional.empty() || o.positional[0].empty() || o.positional[0][0] == '-')
        throw kovra::host::UsageError("give the database PATH");
    const std::string path = o.positional[0];
    const bool demo = o.has("--demo");
    kovra::plantdb::CreateOptions options;
    options.demo = demo;
    if (const char* pw = std::getenv("KOVRA_DB_PASSWORD"); pw && *pw)
        options.demoPassword = pw;
    std::vector<std::pair<std::string, std::string>> users;
    if (kovra::plantdb::isServerDatabase(path)) {
        try {
            kovra::host::refusePasswordOnCommandLine(path);
            users = kovra::plantdb::createServerDatabase(path, options).users;
        } catch (const std::exception& e) {
            std::cerr << "init-db: " << e.what() << "\n";
            return 1;
        }
        // The connection string may hold a password: it is not repeated.
        std::cout << "created the plant database on the server" << (demo ? " with the demo plant" : "") << "\n";
    } else {
        users = kovra::plantdb::createDatabase(path, options).users;
        std::cout << "created " << path << (demo ? " with the demo plant" : "") << "\n";
    }
    for (const auto& user : users)
        std::cout << "user " << user.first
                  << (options.demoPassword.empty() ? " (random password; set KOVRA_DB_PASSWORD at init-db to choose it)"
                                                   : " (password from KOVRA_DB_PASSWORD)")
                  << "\n";
    return 0;
}

kovra::host::Command cmd{"init-db", "PATH",
                         "create a plant database, a file or on a server (PATH: a file or a postgresql:// string)",
                         kOptions, &run};

} // namespace
