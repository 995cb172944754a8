// kovra-host init-db PATH [--demo]: creates a plant database file with the schema and, with
// --demo, the demo plant and its users. Their password comes from KOVRA_DB_PASSWORD when the
// deployment gives one; otherwise each gets a random one. Passwords are never printed or stored
// in clear (the database keeps salted hashes only).
#include "commands.h"

#include "plantdb/plantdb.h"

#include <cstdlib>
#include <iostream>

namespace {

int run(const std::vector<std::string>& args)
{
    std::string path;
    bool demo = false;
    for (const auto& a : args) {
        if (a == "--demo")
            demo = true;
        else if (!a.empty() && a[0] == '-') {
            std::cerr << "init-db: unknown option " << a << "\n";
            return 2;
        } else if (path.empty())
            path = a;
        else {
            std::cerr << "init-db: one database file only\n";
            return 2;
        }
    }
    if (path.empty()) {
        std::cerr << "usage: kovra-host init-db PATH [--demo]\n";
        return 2;
    }
    kovra::plantdb::CreateOptions options;
    options.demo = demo;
    if (const char* pw = std::getenv("KOVRA_DB_PASSWORD"); pw && *pw)
        options.demoPassword = pw;
    auto result = kovra::plantdb::createDatabase(path, options);
    std::cout << "created " << path << (demo ? " with the demo plant" : "") << "\n";
    for (const auto& user : result.users)
        std::cout << "user " << user.first
                  << (options.demoPassword.empty() ? " (random password; set KOVRA_DB_PASSWORD at init-db to choose it)"
                                                   : " (password from KOVRA_DB_PASSWORD)")
                  << "\n";
    return 0;
}

kovra::host::Command cmd{"init-db", "init-db PATH [--demo]  create a plant database (with the demo plant)", &run};

} // namespace
