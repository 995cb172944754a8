// kovra-host registry: loads the extension library and lists, in order, every SOAP registration
// it made while loading (one line each: client, kind, namespace, wire name, C++ class or type,
// details; port types with their operations, SOAP actions and parameter entries).
#include "commands.h"

#include "platform/soap/registry.h"

#include <dlfcn.h>

#include <cstdlib>
#include <iostream>

namespace {

std::string defaultLibraryPath()
{
    if (const char* env = std::getenv("KOVRA_LIBRARY"); env && *env)
        return env;
#ifdef KOVRA_LIBRARY_PATH
    return KOVRA_LIBRARY_PATH;
#else
    return {};
#endif
}

int run(const std::vector<std::string>& args)
{
    if (args.size() > 1) {
        std::cerr << "usage: kovra-host registry [LIBRARY]\n";
        return 2;
    }
    std::string path = args.empty() ? defaultLibraryPath() : args[0];
    if (path.empty()) {
        std::cerr << "kovra-host registry: the extension library was not built; give its path\n";
        return 1;
    }
    // The library registers its clients while it loads, into the SOAP runtime it shares with us.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::cerr << "kovra-host registry: cannot load the library: " << dlerror() << "\n";
        return 1;
    }
    const auto& reg = kovra::soap::registries();
    std::size_t listed = 0;
    for (const auto& r : reg.journal()) {
        if (r.module == "runtime") // the runtime's own XML Schema types
            continue;
        std::cout << reg.describe(r) << '\n';
        ++listed;
    }
    std::cout.flush();
    if (listed == 0) {
        std::cerr << "kovra-host registry: " << path << " registered nothing\n";
        return 1;
    }
    // The library stays loaded until the process ends (LibExit is for a library that was synced).
    return 0;
}

const kovra::host::Command command{"registry", "registry [LIBRARY]    list the SOAP registrations the library makes at load",
                                   &run};

} // namespace
