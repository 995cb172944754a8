#pragma once
// kovra-host as its own process, as the host's command and reception tests run it: offscreen, the
// demo users' password, a work folder of its own as its temporary folder. The database is a copy of
// the demo plant (a file, whose work folder is "<file>-tmp") or a server's connection string.
// Output and errors go to a file in the work folder (a process never waits for a test to read its
// pipe, however many run at once). A run past its time limit is stopped and reported as held.
// While it runs, the processor time it used is sampled from /proc (user and system).
#include "support/demo_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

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

// How many times part occurs in a command's output or a label file (overlapping occurrences
// counted).
inline std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

// One kovra-host process: started, then waited for; several may run at once.
class HostProcess {
public:
    // Starts `kovra-host COMMAND DB args...` (DB left out when empty), workDir its temporary folder
    // and the home of its output file.
    void start(const QString& command, const std::string& database, const QStringList& args, const std::string& workDir,
               const QString& workingDir = {})
    {
        std::filesystem::create_directories(workDir);
        output_ = QString::fromStdString(workDir + "/kovra-host-" + std::to_string(++counter()) + ".out");
        p_ = std::make_unique<QProcess>();
        p_->setProgram(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KOVRA_DB_PASSWORD", kDemoPassword);
        env.insert("TMPDIR", QString::fromStdString(workDir));
        p_->setProcessEnvironment(env);
        p_->setProcessChannelMode(QProcess::MergedChannels);
        p_->setStandardOutputFile(output_);
        if (!workingDir.isEmpty())
            p_->setWorkingDirectory(workingDir);
        QStringList all{command};
        if (!database.empty())
            all << QString::fromStdString(database);
        p_->setArguments(all + args);
        wall_.start();
        p_->start();
        started_ = p_->waitForStarted(10000);
    }

    // Waits for the end, at most limitMs; whileRunning is called every 50 ms meanwhile.
    HostRun wait(int limitMs, const std::function<void()>& whileRunning = {})
    {
        HostRun r;
        if (!started_) {
            r.out = "kovra-host did not start";
            return r;
        }
        const qint64 pid = p_->processId();
        // whileRunning may handle the events in which QProcess learns of the end; waitForFinished
        // then answers false ("already finished"), so the state ends the loop as well.
        while (p_->state() != QProcess::NotRunning && !p_->waitForFinished(50)) {
            if (const double cpu = cpuOf(pid); cpu > 0)
                r.cpuSeconds = cpu;
            if (wall_.elapsed() > limitMs) {
                p_->kill();
                p_->waitForFinished();
                r.held = true;
                break;
            }
            if (whileRunning)
                whileRunning();
        }
        r.wallSeconds = static_cast<double>(wall_.elapsed()) / 1000.0;
        QFile f(output_);
        if (f.open(QIODevice::ReadOnly))
            r.out = f.readAll().toStdString();
        if (!r.held)
            r.rc = p_->exitStatus() == QProcess::NormalExit ? p_->exitCode() : -1;
        return r;
    }

    // The file the process writes its output and errors to, as it writes them.
    const QString& outputFile() const { return output_; }

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    std::unique_ptr<QProcess> p_;
    QString output_;
    QElapsedTimer wall_;
    bool started_ = false;
};

// `kovra-host COMMAND DB args...` on a database file (work folder "<file>-tmp"); whileRunning is
// called every 50 ms with the process running; stopped after a minute.
inline HostRun runHost(const QString& command, const std::string& database, const QStringList& args,
                       const std::function<void()>& whileRunning = {}, const QString& workingDir = {})
{
    HostProcess p;
    p.start(command, database, args, (database.empty() ? std::string("host") : database) + "-tmp", workingDir);
    return p.wait(60000, whileRunning);
}

// Exit code and merged output of `kovra-host COMMAND DB args...`, the test's events handled while it
// runs (its loopback peers answer meanwhile); {-1, "timeout"} when stopped after two minutes.
inline std::pair<int, std::string> RodaHost(const QString& comando, const std::string& banco, const QStringList& args)
{
    HostProcess p;
    p.start(comando, banco, args, banco + "-tmp");
    const HostRun r = p.wait(120000, [] { QCoreApplication::processEvents(); });
    if (r.held)
        return {-1, "timeout"};
    return {r.rc, r.out};
}

} // namespace kovra::test
