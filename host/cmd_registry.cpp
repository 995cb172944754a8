// kovra-host registry: loads the extension library and lists, in order, every SOAP registration
// it made while loading (one line each: client, kind, namespace, wire name, C++ class or type,
// details; port types with their operations, SOAP actions and parameter entries). With --modules,
// one line per module in load order instead: its name, its registrations counted by kind, and what
// it built besides (the bank-slip field map's list sizes).
#include "commands.h"
#include "extension_library.h"

#include "platform/soap/registry.h"

#include <iostream>
#include <memory>

namespace {

using kovra::host::ExtensionLibrary;

const std::vector<kovra::host::OptionSpec> kOptions{
    {"--modules", "", "one line per module in load order, its registrations counted by kind"},
};

int run(const std::vector<std::string>& arguments)
{
    const auto o = kovra::host::parseOptions(arguments, kOptions);
    const std::vector<std::string>& args = o.positional;
    const bool modules = o.has("--modules");
    if (args.size() > 1)
        throw kovra::host::UsageError("one library only");
    std::string path = args.empty() ? ExtensionLibrary::defaultPath() : args[0];
    if (path.empty()) {
        std::cerr << "kovra-host registry: the extension library was not built; give its path\n";
        return 1;
    }
    // The library registers its clients while it loads, into the SOAP runtime it shares with us.
    std::unique_ptr<ExtensionLibrary> library;
    try {
        library = std::make_unique<ExtensionLibrary>(path);
    } catch (const std::exception& e) {
        std::cerr << "kovra-host registry: " << e.what() << "\n";
        return 1;
    }
    const auto& reg = kovra::soap::registries();
    std::size_t listed = 0;
    if (modules) {
        for (const auto& m : reg.modules()) {
            std::cout << reg.describe(m) << '\n';
            ++listed;
        }
    } else {
        for (const auto& r : reg.journal()) {
            if (r.module == "runtime") // the runtime's own XML Schema types
                continue;
            std::cout << reg.describe(r) << '\n';
            ++listed;
        }
    }
    std::cout.flush();
    if (listed == 0) {
        std::cerr << "kovra-host registry: " << path << " registered nothing\n";
        return 1;
    }
    return 0;
}

const kovra::host::Command command{
    "registry", "[LIBRARY]", "list the SOAP registrations the library makes at load (per module)", kOptions, &run};

} // namespace
