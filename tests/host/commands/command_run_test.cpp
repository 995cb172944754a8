// What a command's run installs and opens is given back however the command ends.
#include "command_run.h"

#include "support/demo_database.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

using namespace kovra;

namespace {

class Marker : public ui::DialogService {
public:
    int message(const ui::Message&) override { return ui::mrOk; }
    std::optional<std::string> input(const ui::InputRequest&) override { return std::nullopt; }
};

class CommandRunTest : public test::DemoDatabase {};

// A command that fails half-way: its dialogs, error handler and modal runner are put back, its
// sessions closed and unregistered (the alias free for the next one), its application gone.
TEST_F(CommandRunTest, AFailedCommandPutsBackWhatItInstalledAndClosesItsSessions)
{
    auto marker = std::make_unique<Marker>();
    auto* before = marker.get();
    auto original = ui::setDialogService(std::move(marker));
    bool handled = false;
    auto originalHandler = ui::setErrorHandler([&](const std::exception&) { handled = true; });
    std::weak_ptr<db::Session> held;
    EXPECT_THROW(
        {
            host::CommandRun run(host::CommandRun::Kind::Console);
            run.dialogs(std::make_unique<Marker>());
            run.dialogs(std::make_unique<Marker>()); // a second one still puts the first back
            run.errors([](const std::exception&) {});
            run.modal([](QDialog&) { return 0; });
            held = run.openDataBase(path);
            EXPECT_NE(db::Session::findAlias(db::kDataBase), nullptr);
            EXPECT_NE(&ui::dialogs(), before);
            throw std::runtime_error("falhou");
        },
        std::runtime_error);
    EXPECT_EQ(&ui::dialogs(), before);
    EXPECT_EQ(db::Session::findAlias(db::kDataBase), nullptr);
    EXPECT_TRUE(held.expired()) << "nothing keeps the session";
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    ui::guarded([] { throw std::runtime_error("depois"); });
    EXPECT_TRUE(handled) << "the error handler before the run is back";
    ui::setErrorHandler(std::move(originalHandler));
    ui::setDialogService(std::move(original));
}

// Waiting for the window events sleeps in the event loop: a fifth of a second of it costs next to
// no processor time (a loop of processEvents costs all of it).
TEST(ProcessEventsFor, SleepsInTheEventLoop)
{
    host::CommandRun run(host::CommandRun::Kind::Console);
    timespec a{}, b{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    host::processEventsFor(200);
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    const double cpu = double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9;
    EXPECT_LT(cpu, 0.05);
}

} // namespace
