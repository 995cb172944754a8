// kovra-host: the plant host program in small. Each command is registered by its own file.
#include "commands.h"
#include "version.h"

#include "platform/system/child_process.h"
#include "reception/windows/reception_windows.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>

namespace kovra::host {

static std::vector<const Command*>& registry()
{
    // Built on first use, because Command objects defined as globals in other files may register
    // before this file's own globals exist.
    static std::vector<const Command*> list;
    return list;
}

Command::Command(std::string n, std::string a, std::string s, std::vector<OptionSpec> o, CommandFn f)
    : name(std::move(n)), arguments(std::move(a)), summary(std::move(s)), options(std::move(o)), fn(std::move(f))
{
    // The registry keeps the address, so a Command must neither move nor be destroyed while
    // commands are looked up.
    registry().push_back(this);
}

const std::vector<const Command*>& commands() { return registry(); }

} // namespace kovra::host

static void usage(std::ostream& out)
{
    // A copy is sorted, as registration order depends on the order in which the files' globals are
    // initialised; the registry itself stays as it was.
    auto list = kovra::host::commands();
    std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->name < b->name; });
    out << "usage: kovra-host COMMAND [ARGS...]\n"
           "       kovra-host COMMAND --help   the command's options, each with what it does\n\n"
           "commands:\n";
    for (const auto* c : list) {
        std::string line = c->usage();
        // Each continued line moves right by the two blanks that the first one gets, and the
        // search resumes after the break just handled.
        for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 1))
            line.insert(at + 1, "  ");
        out << "  " << line << "\n      " << kovra::host::wrapText(c->summary, kovra::host::kWidth, 6) << "\n";
    }
    out << "  --help\n      show this text\n";
    out << "  --version\n      show the version and the commit it was built from\n";
}

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        usage(std::cout);
        // A missing command prints the same text as --help but exits 2, so a script can tell it
        // from a request for help.
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "kovra-host " << kovra::host::version() << " (commit " << kovra::host::commit() << ")\n";
        return 0;
    }
    for (const auto* c : kovra::host::commands()) {
        if (c->name == args[0]) {
            // A command holds a database session, its users' passwords and the integration
            // credentials in memory: no core file of it, no other process reading it.
            const std::vector<std::string> rest(args.begin() + 1, args.end());
            // --help anywhere after the command wins over the other arguments, and returns before
            // any window is installed or the command runs.
            if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
                std::cout << c->help();
                return 0;
            }
            // Declared outside the try, so it stays in force while the command runs and while the
            // handlers below print.
            const kovra::sys::NoCoreDumps protegido;
            kovra::reception::installReceptionWindows();
            try {
                return c->fn(rest);
            } catch (const kovra::host::UsageError& e) {
                std::cerr << "kovra-host " << c->name << ": " << e.what() << "\n"
                          << "usage: kovra-host " << c->usage() << "\n"
                          << "(kovra-host " << c->name << " --help: the options, each with what it does)\n";
                return 2;
            } catch (const std::exception& e) {
                std::cerr << "kovra-host " << c->name << ": " << e.what() << "\n";
                return 1;
            }
        }
    }
    std::cerr << "kovra-host: unknown command '" << args[0] << "'\n";
    usage(std::cerr);
    return 2;
}
