// The server/local clock check of the modal reception window.
#include "demo_database.h"
#include "platform/db/clock.h"
#include "shell/library.h"

#include <gtest/gtest.h>

using namespace kovra;

namespace {

TEST(ClockCheck, ThreeHoursEitherWayPassesOneSecondMoreDoesNot)
{
    const double second = 1.0 / 86400.0;
    struct Case {
        double server;
        double offsetSeconds; // local minus server
        bool passes;
    };
    for (const Case& c :
         {Case{46008.40, 0, true}, Case{46008.40, 3 * 3600, true}, Case{46008.40, -3 * 3600, true},
          Case{46008.40, 3 * 3600 + 1, false}, Case{46008.40, -3 * 3600 - 1, false}, Case{46008.91, 3 * 3600, true},
          Case{46008.91, 86400, false}, Case{46008.0 + 22.5 / 24, 3 * 3600, true}}) { // crossing midnight
        SCOPED_TRACE(testing::Message() << c.server << " " << c.offsetSeconds);
        const db::DateTime server{c.server};
        const db::DateTime local{c.server + c.offsetSeconds * second};
        EXPECT_EQ(shell::DataHoraLocalConfere(server, local), c.passes);
    }
}

TEST(ClockCheck, LocalClockIsTheProcessClock)
{
    {
        db::ScopedClock clock([] { return 45000.25; });
        EXPECT_EQ(shell::DataHoraLocal(), (db::DateTime{45000.25}));
    }
    EXPECT_GT(shell::DataHoraLocal().days, 46000); // the machine's clock again (after 2025)
}

} // namespace

namespace {

class ServerClock : public kovra::test::DemoDatabase {};

TEST_F(ServerClock, ServerClockAgainstTheLocalOne)
{
    session(db::kDataBase);
    const double second = 1.0 / 86400.0;
    for (auto [offset, passes] : {std::pair{3 * 3600.0, true}, std::pair{3 * 3600.0 + 1, false},
                                  std::pair{-3 * 3600.0, true}, std::pair{-3 * 3600.0 - 1, false}}) {
        // One clock serves both sides here: its first reading is the server's SYSDATE, the next
        // ones the local time (the check reads the server first).
        int readings = 0;
        db::ScopedClock clock(
            [&readings, offset = offset, second] { return readings++ == 0 ? 46008.5 : 46008.5 + offset * second; });
        EXPECT_EQ(shell::RelogioLocalConfereComServidor(), passes) << offset;
        EXPECT_GE(readings, 2) << "the server's clock and the local one are both read";
    }
}

} // namespace
