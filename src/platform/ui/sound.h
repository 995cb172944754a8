#pragma once
// Sounds of the shop-floor windows: a WAVE file played without waiting for its end, or the
// system beep. Tests install a recording service.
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

SoundService& sound();
// Installs a service and returns the previous one (null restores the default).
std::unique_ptr<SoundService> setSoundService(std::unique_ptr<SoundService> service);

// Plays through the system's "aplay" when it is there; beeps through Qt.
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
