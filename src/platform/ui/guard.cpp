/*
 * Runs a function behind a catch-all and turns whatever it throws into a false result. guarded()
 * drops a SilentAbort and passes other exceptions to handleError(), which calls the handler kept
 * in installed() or, with none set, shows an error box.
 */
#include "platform/ui/guard.h"

#include "platform/db/errors.h"
#include "platform/ui/dialogs.h"

#include <cstdio>

namespace kovra::ui {

namespace {

ErrorHandler& installed()
{
    static ErrorHandler handler;
    return handler;
}

void defaultHandler(const std::exception& e) { showError(e.what()); }

class UnknownError : public std::exception {
public:
    const char* what() const noexcept override { return "Erro desconhecido."; }
};

} // namespace

ErrorHandler setErrorHandler(ErrorHandler handler)
{
    auto previous = std::move(installed());
    installed() = std::move(handler);
    return previous;
}

void handleError(const std::exception& e)
{
    // Nothing may leave this function: guarded() calls it from its catch clauses and is noexcept,
    // so an escaping exception would end the program.
    try {
        if (installed())
            installed()(e);
        else
            defaultHandler(e);
    } catch (const SilentAbort&) {
    } catch (const std::exception& inner) {
        std::fprintf(stderr, "kovra: error while reporting \"%s\": %s\n", e.what(), inner.what());
    } catch (...) {
        std::fprintf(stderr, "kovra: error while reporting \"%s\"\n", e.what());
    }
}

bool guarded(const std::function<void()>& f) noexcept
{
    try {
        f();
        return true;
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        handleError(e);
    } catch (...) {
        handleError(UnknownError());
    }
    return false;
}

} // namespace kovra::ui
