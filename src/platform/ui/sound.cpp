#include "platform/ui/sound.h"

namespace kovra::ui {

namespace {

// The service in use, whether the default made it, and what makes the default.
struct Current {
    std::unique_ptr<SoundService> service;
    bool isDefault = false;
    SoundServiceFactory makeDefault;
};

Current& current()
{
    static Current c;
    return c;
}

// Without a sound device of the windows: nothing is played.
class Silence : public SoundService {
public:
    bool playFile(const std::string&) override { return false; }
    void beep() override {}
};

} // namespace

SoundService& sound()
{
    auto& c = current();
    if (!c.service) {
        c.service = c.makeDefault ? c.makeDefault() : std::make_unique<Silence>();
        c.isDefault = true;
    }
    return *c.service;
}

std::unique_ptr<SoundService> setSoundService(std::unique_ptr<SoundService> service)
{
    auto& c = current();
    auto previous = std::move(c.service);
    c.service = std::move(service);
    c.isDefault = false;
    return previous;
}

void setDefaultSoundService(SoundServiceFactory factory)
{
    auto& c = current();
    c.makeDefault = std::move(factory);
    if (c.isDefault) // made by the former default: the new one takes its place
        c.service.reset();
}

} // namespace kovra::ui
