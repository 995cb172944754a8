/*
 * Keeps a caller waiting while Qt events run, until its condition holds or time is up. One shared
 * waiter, created on first use, serves every caller until another is installed.
 */
#include "platform/devices/waiter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace kovra::devices {

bool EventLoopWaiter::waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    QTimer wake; // an event at the deadline, so that waiting for events cannot outlast it
    wake.setSingleShot(true);
    wake.start(limit);
    while (!done()) {
        // Tested once more on expiry, since the condition may have come true after the loop's own
        // test.
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

namespace {
std::unique_ptr<Waiter>& installed()
{
    static std::unique_ptr<Waiter> w = std::make_unique<EventLoopWaiter>();
    return w;
}
} // namespace

Waiter& waiter() { return *installed(); }

std::unique_ptr<Waiter> setWaiter(std::unique_ptr<Waiter> w)
{
    // References taken earlier from waiter() now depend on the returned pointer.
    auto previous = std::move(installed());
    installed() = w ? std::move(w) : std::make_unique<EventLoopWaiter>();
    return previous;
}

} // namespace kovra::devices
