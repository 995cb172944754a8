#pragma once
// The guard around every window event handler: a silent abort ends the handler without a word,
// every other error goes to the installed error handler (the error window once the shell installs
// it; a plain error box until then). Nothing escapes into Qt's event loop.
#include <QObject>

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace kovra::ui {

using ErrorHandler = std::function<void(const std::exception&)>;

// Installs the handler of unhandled errors and returns the previous one; null restores the default
// (an error box with the error's text).
ErrorHandler setErrorHandler(ErrorHandler handler);
// Hands one error to the installed handler; an error raised by the handler itself is reported
// on standard error and dropped.
void handleError(const std::exception& e);

// Runs f behind the guard. Returns false when f did not complete (aborted or failed).
bool guarded(const std::function<void()>& f) noexcept;

// Connects a signal to a handler that runs behind the guard.
template <class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, F f)
{
    return QObject::connect(sender, signal, context, [f = std::move(f)](auto&&... args) {
        guarded([&] { f(std::forward<decltype(args)>(args)...); });
    });
}

} // namespace kovra::ui
