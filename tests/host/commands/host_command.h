#pragma once
// kovra-host as its own process on a copy of the demo plant: offscreen, the demo users' password,
// a temporary folder of its own beside the database. A run over a minute is stopped and reported
// as held. While it runs, the processor time it used is sampled from /proc (user and system).
#include "support/demo_database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace kovra::test {

struct HostRun {
    int rc = -1;
    bool held = false; // stopped at the time limit
    std::string out;   // standard output and error, merged
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

// Processor time (user + system) of a running process, in seconds; 0 when it cannot be read.
inline double cpuOf(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')'); // the program's name may hold blanks
    if (close < 0)
        return 0;
    const QList<QByteArray> f = line.mid(close + 2).split(' ');
    if (f.size() < 13)
        return 0;
    // After the name: state(0) ... utime(11) stime(12).
    return (f[11].toDouble() + f[12].toDouble()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// `kovra-host COMMAND DB args...`; whileRunning is called every 50 ms with the process running.
inline HostRun runHost(const QString& command, const std::string& database, const QStringList& args,
                       const std::function<void()>& whileRunning = {}, const QString& workingDir = {})
{
    std::filesystem::create_directories(database + "-tmp");
    QProcess p;
    p.setProgram(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"));
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KOVRA_DB_PASSWORD", kDemoPassword);
    env.insert("TMPDIR", QString::fromStdString(database + "-tmp"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    QStringList all{command};
    if (!database.empty())
        all << QString::fromStdString(database);
    p.setArguments(all + args);
    HostRun r;
    QElapsedTimer wall;
    wall.start();
    p.start();
    if (!p.waitForStarted(10000)) {
        r.out = "kovra-host did not start";
        return r;
    }
    const qint64 pid = p.processId();
    while (!p.waitForFinished(50)) {
        if (const double cpu = cpuOf(pid); cpu > 0)
            r.cpuSeconds = cpu;
        if (wall.elapsed() > 60000) {
            p.kill();
            p.waitForFinished();
            r.held = true;
            break;
        }
        if (whileRunning)
            whileRunning();
    }
    r.wallSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
    r.out = p.readAll().toStdString();
    if (!r.held)
        r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

} // namespace kovra::test
