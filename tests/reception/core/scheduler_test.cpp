/*
 * Moves a manual clock forward and records a letter as each piece of work runs, which pins time
 * order, work scheduled from inside running work, cancellation and the exact millisecond the last
 * entry falls due.
 */
#include "reception/core/reception_services.h"
#include <gtest/gtest.h>
#include <string>

using namespace std::chrono_literals;
using kovra::reception::ManualScheduler;

TEST(ManualScheduler, RunsDueWorkInTimeOrderAndSkipsCancelled)
{
    ManualScheduler s;
    std::string ran;
    s.after(300ms, [&] { ran += "c"; });
    auto b = s.after(200ms, [&] { ran += "b"; });
    s.after(100ms, [&] {
        ran += "a";
        s.after(50ms, [&] { ran += "a2"; }); // due at 150 ms, before b
    });
    s.after(400ms, [&] { ran += "d"; });
    s.cancel(b);
    s.advance(300ms);
    EXPECT_EQ(ran, "aa2c");
    EXPECT_EQ(s.pending(), 1u);
    s.advance(99ms);
    EXPECT_EQ(ran, "aa2c");
    s.advance(1ms);
    EXPECT_EQ(ran, "aa2cd");
}
