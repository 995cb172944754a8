// kovra-host backup DB DIR: a consistent copy of a plant database and its sequence store, taken
// while stations work. kovra-host rebuild-sequences DB: a new sequence store for a database whose
// store is lost, every sequence above the highest value in use.
#include "commands.h"

#include "plantdb/plantdb.h"

#include <exception>
#include <iostream>

namespace {

int backup(const std::vector<std::string>& args)
{
    if (args.size() != 2 || args[0].empty() || args[0][0] == '-' || args[1].empty() || args[1][0] == '-') {
        std::cerr << "usage: kovra-host backup DB DIR\n";
        return 2;
    }
    try {
        for (const auto& f : kovra::plantdb::backupDatabase(args[0], args[1]))
            std::cout << "written " << f << "\n";
        std::cout << "integrity_check: ok\n";
    } catch (const std::exception& e) {
        std::cerr << "backup: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

int rebuild(const std::vector<std::string>& args)
{
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::cerr << "usage: kovra-host rebuild-sequences DB\n";
        return 2;
    }
    try {
        for (const auto& [name, next] : kovra::plantdb::rebuildSequences(args[0]))
            std::cout << name << " " << next << "\n";
    } catch (const std::exception& e) {
        std::cerr << "rebuild-sequences: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

kovra::host::Command backupCmd{"backup",
                               "backup DB DIR  copy a plant database and its sequence store (DB-seq) into DIR "
                               "while stations work",
                               &backup};
kovra::host::Command rebuildCmd{"rebuild-sequences",
                                "rebuild-sequences DB  a new sequence store for DB, each sequence above the "
                                "highest value in use",
                                &rebuild};

} // namespace
