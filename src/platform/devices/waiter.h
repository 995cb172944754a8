#pragma once
// How the station routines wait for a device (a network scale connecting, an answer coming): the
// event loop runs until the awaited state holds or a time limit has passed. The limit is counted
// on the installed waiter's own clock, so tests install one that decides when time is up.
#include <chrono>
#include <functional>
#include <memory>

namespace kovra::devices {

class Waiter {
public:
    virtual ~Waiter() = default;
    // Runs the event loop (without user input) until done() holds or limit has passed; true when
    // done() held.
    virtual bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) = 0;
};

// The event loop against the steady clock.
class EventLoopWaiter : public Waiter {
public:
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) override;
};

Waiter& waiter();
// Installs a waiter and returns the previous one (null restores the event-loop waiter).
std::unique_ptr<Waiter> setWaiter(std::unique_ptr<Waiter> w);

} // namespace kovra::devices
