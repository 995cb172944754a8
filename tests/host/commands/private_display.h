#pragma once
// A private X display for the tests that use the station as a person does: Xvfb on the first
// display number whose lock file and socket are free, stopped and its files gone at the end (also
// when the test fails); xdotool to find windows, type and click on it.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace kovra::test {

class PrivateDisplay {
public:
    PrivateDisplay()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            return;
        // Two tests starting their displays at once would both find the same number free and both
        // take it (one server dies, or one test stops the other's): the choice and the start are
        // made one test at a time, under a lock the next test waits for (beside the X servers' own
        // lock files, whatever temporary folder the test has).
        const int trava = ::open("/tmp/.kovra-tests-xvfb.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (trava >= 0)
            ::flock(trava, LOCK_EX);
        struct Solta {
            int fd;
            ~Solta()
            {
                if (fd >= 0)
                    ::close(fd);
            }
        } solta{trava};
        for (int n = 71; n < 400 && number_ < 0; ++n) {
            if (QFileInfo::exists(QString("/tmp/.X%1-lock").arg(n)) ||
                QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            server_.setProgram("Xvfb");
            server_.setArguments(
                {QString(":%1").arg(n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
            server_.setProcessChannelMode(QProcess::MergedChannels);
            server_.start();
            if (!server_.waitForStarted(5000))
                return;
            QElapsedTimer t;
            t.start();
            // Ready once its socket is there; gone at once when another server took the number.
            while (server_.state() == QProcess::Running && t.elapsed() < 15000 &&
                   !QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
                server_.waitForFinished(20);
            if (server_.state() == QProcess::Running && QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
                number_ = n;
            else
                stop();
        }
    }
    ~PrivateDisplay() { stop(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ok() const { return number_ >= 0; }
    QString name() const { return QString(":%1").arg(number_); }

    // xdotool's output (trimmed); empty when it failed.
    QString xdotool(const QStringList& args, int timeoutMs = 10000) const
    {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name());
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return p.exitCode() == 0 ? QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed() : QString();
    }

    // The id of the visible window whose title matches the pattern, once it shows (empty after
    // the time limit).
    QString window(const QString& titlePattern, int timeoutMs = 20000) const
    {
        QElapsedTimer t;
        t.start();
        do {
            const QString ids = xdotool({"search", "--onlyvisible", "--name", titlePattern});
            if (!ids.isEmpty())
                return ids.split('\n').last();
            pause(100); // polls the display for the window, not a timer of the code under test
        } while (t.elapsed() < timeoutMs);
        return {};
    }
    // Whether no visible window's title matches the pattern any more, once it has gone (false
    // after the time limit).
    bool closes(const QString& titlePattern, int timeoutMs = 20000) const
    {
        QElapsedTimer t;
        t.start();
        while (!xdotool({"search", "--onlyvisible", "--name", titlePattern}).isEmpty()) {
            if (t.elapsed() > timeoutMs)
                return false;
            pause(100);
        }
        return true;
    }

    // Gives the window the keyboard (there is no window manager) and types into it.
    void focus(const QString& id) const { xdotool({"windowfocus", "--sync", id}); }
    void type(const QString& text) const { xdotool({"type", "--delay", "30", text}); }
    void key(const QString& keys) const { xdotool(QStringList{"key", "--delay", "60"} + keys.split(' ')); }
    // A click at a place of the window (from its top left corner).
    void click(const QString& id, int x, int y) const
    {
        xdotool({"mousemove", "--window", id, QString::number(x), QString::number(y), "click", "1"});
    }
    // Lets the program under test work for ms milliseconds (its output is read meanwhile).
    static void waitIdle(QProcess& program, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && program.state() == QProcess::Running) {
            program.waitForFinished(static_cast<int>(std::min<qint64>(20, ms - t.elapsed())));
            pumpEvents();
        }
    }
    // The test's own events (a loopback server it runs answers meanwhile), then a pause.
    static void pause(int ms)
    {
        pumpEvents();
        QThread::msleep(static_cast<unsigned long>(ms));
        pumpEvents();
    }
    static void pumpEvents()
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }

private:
    void stop()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) {
                server_.kill();
                server_.waitForFinished();
            }
        }
        if (number_ >= 0) {
            QFile::remove(QString("/tmp/.X%1-lock").arg(number_));
            QFile::remove(QString("/tmp/.X11-unix/X%1").arg(number_));
        }
        number_ = -1;
    }
    QProcess server_;
    int number_ = -1;
};

} // namespace kovra::test
