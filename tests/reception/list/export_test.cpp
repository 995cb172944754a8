// The export that opens the reception list: the clock check of a modal call, the window's life and
// the reference the export keeps to it.
#include "list_fixture.h"

#include "platform/db/clock.h"
#include "reception/list/reception_opening.h"
#include "shell/library.h"

#include <QPointer>

using namespace kovra;
using namespace kovra::test;

namespace {

// Opens the reception list through its exported call and follows the window from creation to
// release. A modal call consults the clock check it is given and, if that passes, hands the window
// to the ModalScript callback; when the call returns, window and reference are gone. A non-modal
// call skips the check and leaves the window alive, even once closed, until the library exit or a
// direct delete. Offsets are written in seconds and scaled here to the day fractions the clock
// returns.
constexpr double kSecond = 1.0 / 86400.0;

class ReceptionExport : public ReceptionList {
protected:
    void TearDown() override
    {
        // The list windows go before the base fixture takes down the database they read; a test
        // may already have freed them, so this runs with nothing left too.
        reception::LiberaJanelasRecepcao();
        ReceptionList::TearDown();
    }

    // A clock whose first reading is the server's (SYSDATE of the check) and the later ones the
    // local time, `offset` seconds apart.
    static std::function<double()> clocks(int& readings, double offset)
    {
        // With an offset of 10801 the first reading is 46008.5 and the later ones 46008.5 +
        // 10801/86400, about 46008.625012. The counter is held by reference, so it must outlive
        // the clock.
        return [&readings, offset] { return readings++ == 0 ? 46008.5 : 46008.5 + offset * kSecond; };
    }
};

struct ClockCase {
    const char* name;
    double offsetSeconds;
    bool opens;
};

class ModalClock : public ReceptionExport, public testing::WithParamInterface<ClockCase> {};

TEST_P(ModalClock, OpensWithinThreeHoursAndWarnsBeyond)
{
    const ClockCase c = GetParam();
    int readings = 0;
    db::ScopedClock clock(clocks(readings, c.offsetSeconds));
    ui::ScopedScriptedDialogs script;
    int shown = 0;
    QPointer<QDialog> window;
    bool referenced = false;
    ModalScript runner([&](QDialog& d) {
        ++shown;
        window = &d;
        d.show();
        referenced = reception::F_Recepcao_Produto() == &d;
        return 0;
    });
    reception::Ex_F_Recepcao_Produto(true, &shell::RelogioLocalConfereComServidor);
    // Both sides must have been read: after a single reading the offset would never have entered
    // the comparison.
    EXPECT_GE(readings, 2);
    EXPECT_EQ(shown, c.opens ? 1 : 0);
    EXPECT_EQ(referenced, c.opens);
    if (c.opens)
        EXPECT_TRUE(script->shown.empty());
    else
        EXPECT_EQ(script->texts(),
                  (std::vector<std::string>{"Data/hora do servidor é muito diferente do computador local."}));
    EXPECT_TRUE(window.isNull()); // freed in both cases
    EXPECT_EQ(reception::F_Recepcao_Produto(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Edges, ModalClock,
                         testing::Values(ClockCase{"Same", 0, true}, ClockCase{"ThreeHoursAhead", 3 * 3600, true},
                                         ClockCase{"ThreeHoursBehind", -3 * 3600, true},
                                         ClockCase{"ThreeHoursOneSecondAhead", 3 * 3600 + 1, false},
                                         ClockCase{"ThreeHoursOneSecondBehind", -3 * 3600 - 1, false}),
                         [](const testing::TestParamInfo<ClockCase>& i) { return std::string(i.param.name); });

TEST_F(ReceptionExport, TwoModalCallsEachMakeAFreshWindow)
{
    std::vector<QDialog*> windows;
    ModalScript runner([&](QDialog& d) {
        // The pointers are counted, never followed: each window is gone after its call, and the
        // second may get the first one's address.
        windows.push_back(&d);
        EXPECT_EQ(reception::F_Recepcao_Produto(), &d);
        return 0;
    });
    for (int i = 0; i < 2; ++i) {
        reception::Ex_F_Recepcao_Produto(true, [] { return true; });
        EXPECT_EQ(reception::F_Recepcao_Produto(), nullptr);
    }
    EXPECT_EQ(windows.size(), 2u);
}

TEST_F(ReceptionExport, NonModalOpensWithoutClockCheckAndLibExitFreesIt)
{
    bool checked = false;
    int modal = 0;
    ModalScript runner([&](QDialog&) { return ++modal; });
    // This check would refuse: had the call consulted it, no window would be there below.
    reception::Ex_F_Recepcao_Produto(false, [&] {
        checked = true;
        return false;
    });
    EXPECT_FALSE(checked);
    EXPECT_EQ(modal, 0);
    QPointer<reception::TF_Recepcao_Produto> w = reception::F_Recepcao_Produto();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    w->close(); // closing only hides it
    EXPECT_FALSE(w.isNull());
    EXPECT_EQ(reception::F_Recepcao_Produto(), w.data());

    shell::LibExit();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(reception::F_Recepcao_Produto(), nullptr);
}

TEST_F(ReceptionExport, TheReferenceClearsWhenTheWindowGoesAnotherWay)
{
    reception::Ex_F_Recepcao_Produto(false, [] { return true; });
    // No release function runs here, so the window's own destruction must clear the reference, or
    // the release below would delete it again.
    delete reception::F_Recepcao_Produto();
    EXPECT_EQ(reception::F_Recepcao_Produto(), nullptr);
    reception::LiberaJanelasRecepcao(); // nothing left to free twice
}

} // namespace
