/*
 * Gives the current date and time from a replaceable clock, falling back on the machine's local
 * time when none is installed.
 */
#include "platform/db/clock.h"

#include "platform/db/datetime.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace kovra::db {

namespace {

std::mutex& clockMutex()
{
    static std::mutex m;
    return m;
}

Clock& installed()
{
    static Clock clock;
    return clock;
}

double machineNow()
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    // Whole seconds become a fraction of the day: 18:00:00 is 64800 / 86400 = 0.75.
    return encodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}

} // namespace

double clockNow()
{
    Clock clock;
    {
        std::lock_guard<std::mutex> lock(clockMutex());
        clock = installed();
    }
    // Called on a copy after the lock is released, so a clock may itself call setClock without
    // deadlock.
    return clock ? clock() : machineNow();
}

Clock setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    Clock previous = std::move(installed());
    installed() = std::move(clock);
    return previous;
}

} // namespace kovra::db
