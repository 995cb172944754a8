/*
 * Hands the file to a detached aplay process, or beeps through QApplication, with no state kept
 * between calls.
 */
#include "platform/system/child_process.h"
#include "platform/ui/sound.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace kovra::ui {

bool SystemSound::playFile(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile())
        return false;
    // Looked up on each call, so a missing player yields false before any start.
    const QString player = QStandardPaths::findExecutable("aplay");
    if (player.isEmpty())
        return false;
    return sys::startDetachedWithoutSecrets(player, {"-q", file}); // the player has no use for them
}

void SystemSound::beep() { QApplication::beep(); }

} // namespace kovra::ui
