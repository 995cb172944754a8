// kovra-host init-db PATH [--demo]: creates a plant database file with the schema and, with
// --demo, the demo plant and its users (their passwords are printed once, never stored in clear).
#include "commands.h"

#include "plantdb/plantdb.h"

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
    auto result = kovra::plantdb::createDatabase(path, options);
    std::cout << "created " << path << (demo ? " with the demo plant" : "") << "\n";
    for (const auto& [user, password] : result.users)
        std::cout << "user " << user << " password " << password << "\n";
    return 0;
}

kovra::host::Command cmd{"init-db", "init-db PATH [--demo]  create a plant database (with the demo plant)", &run};

} // namespace
