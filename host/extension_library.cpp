#include "extension_library.h"

#include "platform/db/errors.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace kovra::host {

std::string ExtensionLibrary::defaultPath()
{
    if (const char* env = std::getenv("KOVRA_LIBRARY"); env && *env)
        return env;
    // The library's folder is the host's run path: the build tree's library folder, or the installed
    // lib/kovra/ ($ORIGIN-relative). The path is looked up here rather than left to dlopen, which
    // searches the run path of its caller: under a sanitizer that caller is the sanitizer's runtime.
    constexpr const char* kName = "libkovraext.so";
    if (void* self = dlopen(nullptr, RTLD_NOW)) {
        Dl_serinfo size{};
        if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
            std::vector<unsigned char> buffer(size.dls_size);
            auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
            *info = size; // dls_size and dls_cnt, as dlinfo asks
            if (dlinfo(self, RTLD_DI_SERINFO, info) == 0)
                for (unsigned i = 0; i < info->dls_cnt; ++i) {
                    const std::string dir = info->dls_serpath[i].dls_name;
                    if (dir.empty())
                        continue; // an empty entry would be the working folder: never taken
                    std::string path = dir + "/" + kName;
                    if (access(path.c_str(), R_OK) == 0) {
                        dlclose(self);
                        return path;
                    }
                }
        }
        dlclose(self);
    }
    return kName;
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
