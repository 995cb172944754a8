#pragma once
// kovra-host as its own process on a copy of the demo plant: offscreen, the demo users' password,
// a temporary folder of its own beside the database. Events are handled while it runs (a test's
// loopback peers answer meanwhile); a run over two minutes is stopped.
#include "support/demo_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <filesystem>
#include <string>
#include <utility>

namespace kovra::test {

// Exit code and merged output of `kovra-host COMMAND DB args...`; {-1, "timeout"} when stopped.
inline std::pair<int, std::string> RodaHost(const QString& comando, const std::string& banco, const QStringList& args)
{
    std::filesystem::create_directories(banco + "-tmp");
    QProcess p;
    p.setProgram(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"));
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KOVRA_DB_PASSWORD", kDemoPassword);
    env.insert("TMPDIR", QString::fromStdString(banco + "-tmp"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList todos{comando, QString::fromStdString(banco)};
    todos << args;
    p.setArguments(todos);
    p.start();
    for (int i = 0; i < 2400 && !p.waitForFinished(50); ++i)
        QCoreApplication::processEvents();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return {-1, "timeout"};
    }
    return {p.exitCode(), p.readAll().toStdString()};
}

} // namespace kovra::test
