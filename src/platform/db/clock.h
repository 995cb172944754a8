#pragma once
// The process's one clock: the local wall-clock time as a day number since 1899-12-30. The
// dialect's SYSDATE, the shell's clock check and the printing all read it. Without an installed
// clock it reads the machine's local time, to the whole second (as the server's SYSDATE has it);
// tests install their own.
#include "platform/db/errors.h"

#include <functional>

namespace kovra::db {

using Clock = std::function<double()>;

KOVRA_DB_API double clockNow();
// Installs a clock (an empty one puts the machine's back) and returns the one it replaces.
KOVRA_DB_API Clock setClock(Clock clock);

// A clock installed for the life of the object; the previous one is put back after it.
class ScopedClock {
public:
    explicit ScopedClock(Clock clock) : previous_(setClock(std::move(clock))) {}
    ~ScopedClock() { setClock(std::move(previous_)); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock previous_;
};

} // namespace kovra::db
