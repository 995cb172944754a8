#pragma once
// Sounds of the shop-floor windows: a WAVE file played without waiting for its end, or the
// system beep. Tests install a recording service. The service needs no widget: the system's
// (SystemSound) is in the widgets' library, which makes it the default at start.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovra::ui {

class SoundService {
public:
    virtual ~SoundService() = default;
    // Starts playing the file and returns at once; false when it cannot be played.
    virtual bool playFile(const std::string& path) = 0;
    virtual void beep() = 0;
};

// The service in use: the installed one, else the default's (the system's once the widgets' library
// made it the default; before, one that plays nothing).
SoundService& sound();
// Installs a service and returns the previous one (null restores the default).
std::unique_ptr<SoundService> setSoundService(std::unique_ptr<SoundService> service);
using SoundServiceFactory = std::function<std::unique_ptr<SoundService>()>;
// What makes the default service (null: the one that plays nothing).
void setDefaultSoundService(SoundServiceFactory factory);

// Plays through the system's "aplay" when it is there; beeps through Qt. Defined in the widgets'
// library (kovra_ui).
class SystemSound : public SoundService {
public:
    bool playFile(const std::string& path) override;
    void beep() override;
};

// Records what was asked, for tests.
class RecordingSound : public SoundService {
public:
    std::vector<std::string> played;
    int beeps = 0;
    bool playResult = true;
    bool playFile(const std::string& path) override
    {
        played.push_back(path);
        return playResult;
    }
    void beep() override { ++beeps; }
};

} // namespace kovra::ui
