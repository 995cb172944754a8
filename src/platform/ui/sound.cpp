#include "platform/ui/sound.h"

#include "platform/system/child_process.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace kovra::ui {

namespace {
std::unique_ptr<SoundService>& current()
{
    static std::unique_ptr<SoundService> s;
    return s;
}
} // namespace

SoundService& sound()
{
    if (!current())
        current() = std::make_unique<SystemSound>();
    return *current();
}

std::unique_ptr<SoundService> setSoundService(std::unique_ptr<SoundService> service)
{
    auto previous = std::move(current());
    current() = std::move(service);
    return previous;
}

bool SystemSound::playFile(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile())
        return false;
    const QString player = QStandardPaths::findExecutable("aplay");
    if (player.isEmpty())
        return false;
    return sys::startDetachedWithoutSecrets(player, {"-q", file}); // the player has no use for them
}

void SystemSound::beep() { QApplication::beep(); }

} // namespace kovra::ui
