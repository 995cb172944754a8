// kovra-host backup DB DIR: a consistent copy of a plant database and its sequence store, taken
// while stations work. kovra-host rebuild-sequences DB: a new sequence store for a database whose
// store is lost, every sequence above the highest value in use.
#include "commands.h"

#include "plantdb/plantdb.h"

#include <exception>
#include <iostream>

namespace {

// Exactly the named arguments, none of them empty; an option is refused (neither command has one).
std::vector<std::string> arguments(const std::vector<std::string>& args, std::size_t count, const char* what)
{
    const auto o = kovra::host::parseOptions(args, std::vector<kovra::host::OptionSpec>{});
    if (o.positional.size() != count)
        throw kovra::host::UsageError(std::string("give ") + what);
    for (const auto& a : o.positional)
        if (a.empty() || a[0] == '-')
            throw kovra::host::UsageError(std::string("give ") + what);
    return o.positional;
}

int backup(const std::vector<std::string>& command)
{
    const auto args = arguments(command, 2, "the database DB and the folder DIR");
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

int rebuild(const std::vector<std::string>& command)
{
    const auto args = arguments(command, 1, "the database DB");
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
                               "DB DIR",
                               "copy a plant database and its sequence store (DB-seq) into DIR while stations work",
                               {},
                               &backup};
kovra::host::Command rebuildCmd{"rebuild-sequences",
                                "DB",
                                "a new sequence store for DB, each sequence above the highest value in use",
                                {},
                                &rebuild};

} // namespace
