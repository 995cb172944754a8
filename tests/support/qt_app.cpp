// One QApplication for every test of the executable (offscreen platform under ctest); the widget
// test executables share this file.
#include "platform/ui/widget_services.h"

#include <QApplication>

#include <cerrno>

#include <gtest/gtest.h>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char* argv[] = {program_invocation_short_name, nullptr}; // this executable's name
        app_ = new QApplication(argc, argv);
        kovra::ui::installWidgetServices();
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};
const auto* const env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
