#include "extension_library.h"

#include "platform/db/errors.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace kovra::host {

std::string ExtensionLibrary::defaultPath()
{
    if (const char* env = std::getenv("KOVRA_LIBRARY"); env && *env)
        return env;
    // Found through the host's run path (the build tree's library folder, or the installed one).
    return "libkovraext.so";
}

ExtensionLibrary::ExtensionLibrary(const std::string& path)
{
    if (path.empty())
        throw std::runtime_error("the extension library was not built; give its path in KOVRA_LIBRARY");
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
    // Both entry points every host needs must be there before anything else is called.
    symbol("DBSync");
    symbol("LibExit");
}

ExtensionLibrary::~ExtensionLibrary()
{
    try {
        exit();
    } catch (...) {
        // A destructor must not throw; a command that needs LibExit's outcome calls exit() itself.
    }
}

void* ExtensionLibrary::symbol(const std::string& name) const
{
    void* p = dlsym(handle_, name.c_str());
    if (!p)
        throw OperatorError("the library has no export '" + name + "'");
    return p;
}

void ExtensionLibrary::dbSync(db::Session& session)
{
    symbol<void (*)(void*, void*, void*)>("DBSync")(nullptr, &session, nullptr);
}

void ExtensionLibrary::exit()
{
    if (!exited_) {
        exited_ = true;
        symbol<void (*)()>("LibExit")();
    }
}

} // namespace kovra::host
