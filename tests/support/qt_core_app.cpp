// One QCoreApplication for every test of an executable that links no widget (the engines' tests):
// the label runner, timers and sockets have their event loop, and the operator services stay the
// ones without widgets (messages on standard error unless a test scripts them).
#include <QCoreApplication>

#include <cerrno>

#include <gtest/gtest.h>

namespace {
class QtCoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char* argv[] = {program_invocation_short_name, nullptr}; // this executable's name
        app_ = new QCoreApplication(argc, argv);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    QCoreApplication* app_ = nullptr;
};
const auto* const env = ::testing::AddGlobalTestEnvironment(new QtCoreEnvironment);
} // namespace
