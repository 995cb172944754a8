// The reception's windows are the Qt side of what the engines show, as at the station's start
// (the application object's environment installs only the message boxes and the sound).
#include "reception/windows/reception_windows.h"

#include <gtest/gtest.h>

namespace {
class ReceptionWindowsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { kovra::reception::installReceptionWindows(); }
};
const auto* const env = ::testing::AddGlobalTestEnvironment(new ReceptionWindowsEnvironment);
} // namespace
