#pragma once
// The extension library as the host loads it: found by path, its exports looked up by name.
// The host calls LibExit before it lets the library go, also when DBSync or anything after it
// failed, so that the library's windows never outlive their session. The library stays mapped
// until the process ends (objects it created may still be referenced until then).
#include <string>

namespace kovra::db {
class Session;
}

namespace kovra::host {

class ExtensionLibrary {
public:
    // KOVRA_LIBRARY when set, otherwise the library built beside this program; empty when neither.
    static std::string defaultPath();

    explicit ExtensionLibrary(const std::string& path); // std::runtime_error when it cannot be loaded
    ~ExtensionLibrary();
    ExtensionLibrary(const ExtensionLibrary&) = delete;
    ExtensionLibrary& operator=(const ExtensionLibrary&) = delete;

    // An export by name; OperatorError naming it when the library has none.
    void* symbol(const std::string& name) const;
    template <typename Fn>
    Fn symbol(const std::string& name) const
    {
        return reinterpret_cast<Fn>(symbol(name));
    }

    void dbSync(db::Session& session); // DBSync with the host's session as the handle
    void exit();                       // LibExit, once

private:
    void* handle_ = nullptr;
    bool exited_ = false;
};

} // namespace kovra::host
