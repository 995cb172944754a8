/*
 * Writes a complete scheduler configuration into a temporary folder, starts cupsd on it as a child
 * process and polls its socket until it answers; after that the process's CUPS_SERVER is switched
 * to the socket. A failed start leaves the variable alone and keeps a reason to read. Print jobs
 * are then followed by polling through libcups, and their bytes are read back from the queue's
 * device file. The environment is shared by the whole process, so fixtures that overlap must be
 * destroyed in reverse order for the first value to come back.
 */
#pragma once
// A private CUPS scheduler for tests: its own configuration in a temporary folder, listening only
// on a Unix socket there, with queues whose devices are files of that folder ("file:" devices,
// FileDevice Yes). Each queue passes job bytes through unchanged (a one-line filter for raw,
// text/plain and PDF documents), so that a test reads exactly what the printer would have received.
// CUPS_SERVER points libcups (and Qt's printing) at the socket while the fixture lives; the
// system's scheduler and its configuration are never touched.
//
//   kovra::testing::PrivateCupsd cups({{"Escritorio", true}, {"Generic_Text_Only"}});
//   if (!cups.running()) GTEST_SKIP() << cups.failure();
//   ... print to "Generic_Text_Only" ...
//   cups.waitForJob(jobId);  std::string bytes = cups.output("Generic_Text_Only");
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kovra::testing {

class PrivateCupsd {
public:
    // The name goes unescaped into printers.conf and into file names, so it must hold no blanks or
    // slashes. With accepting false the queue exists but refuses jobs.
    struct Queue {
        std::string name;
        bool isDefault = false;
        bool accepting = true;
    };

    // Failures do not throw: each early return sets failure_ and leaves running_ false. The short
    // prefix matters because a Unix socket path has a small fixed limit, 108 bytes on Linux;
    // "/tmp/kovra-cups-AbCdEf/cups.sock" takes 32.
    explicit PrivateCupsd(const std::vector<Queue>& queues, const char* cupsd = "/usr/sbin/cupsd")
        : dir_(QStringLiteral("/tmp/kovra-cups-XXXXXX"))
    {
        if (::access(cupsd, X_OK) != 0) {
            failure_ = std::string(cupsd) + " is not installed (package cups-daemon)";
            return;
        }
        if (!dir_.isValid()) {
            failure_ = "no temporary folder";
            return;
        }
        root_ = dir_.path().toStdString();
        // Filters run as the scheduler's user (lp when started as root): the folders they read
        // must be reachable.
        ::chmod(root_.c_str(), 0755);
        // mkpath would make the parents too, but the mode is set just on the folders listed, so
        // "bin" has its own entry before "bin/filter".
        for (const char* sub :
             {"spool", "tmp", "cache", "state", "log", "out", "ppd", "bin", "bin/filter", "bin/daemon"}) {
            QDir().mkpath(QString::fromStdString(root_ + "/" + sub));
            ::chmod((root_ + "/" + sub).c_str(), 0755);
        }
        ::symlink("/usr/lib/cups/daemon/cups-exec", (root_ + "/bin/daemon/cups-exec").c_str());
        // CUPS passes a filter job, user, title, copies and options, then a file name as sixth
        // argument if there is one; otherwise the document comes on standard input.
        write("bin/filter/passthru", "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat -- \"$6\"; else exec cat; fi\n", 0755);
        socket_ = root_ + "/cups.sock";
        write("cupsd.conf", "Listen " + socket_ +
                                "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        // ServerBin moves the lookup of filters and helpers into this folder, which is why
        // passthru and the link to cups-exec must be there. Without FileDevice Yes the scheduler
        // would refuse the queues' file: devices.
        write("cups-files.conf", "ServerRoot " + root_ + "\nServerBin " + root_ + "/bin\nRequestRoot " + root_ +
                                     "/spool\nTempDir " + root_ + "/tmp\nCacheDir " + root_ + "/cache\nStateDir " +
                                     root_ + "/state\nErrorLog " + root_ + "/log/error_log\nAccessLog " + root_ +
                                     "/log/access_log\nPageLog " + root_ + "/log/page_log\nPrintcap " + root_ +
                                     "/printcap\nFileDevice Yes\n");
        std::string printers;
        for (const Queue& q : queues) {
            const char* tag = q.isDefault ? "DefaultPrinter" : "Printer";
            printers += "<" + std::string(tag) + " " + q.name + ">\nDeviceURI file://" + output_path(q.name) +
                        "\nState Idle\nAccepting " + (q.accepting ? "Yes" : "No") + "\nShared No\n</" + tag + ">\n";
            write("ppd/" + q.name + ".ppd", kPpd);
        }
        write("printers.conf", printers, 0600);

        pid_ = ::fork();
        // In the child, a failed execl ends in _exit(127), which skips the destructors and exit
        // handlers inherited from the test; the parent then reports it as an exited cupsd.
        if (pid_ == 0) {
            const std::string log = root_ + "/log/stdout";
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            // The -f option keeps cupsd in the foreground, so pid_ is the scheduler itself and can
            // be waited for and signalled.
            const std::string conf = root_ + "/cupsd.conf", files = root_ + "/cups-files.conf";
            ::execl(cupsd, cupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0) {
            failure_ = "fork failed";
            return;
        }
        // Bounded wait for the scheduler to accept connections on its socket.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!accepting()) {
            int status = 0;
            // With WNOHANG the call gives 0 while the child lives. Once it gives the pid, the
            // child is reaped and the number may be reused, so pid_ is cleared to keep the
            // destructor from signalling it.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                failure_ = "cupsd exited: " + log();
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                // pid_ stays set here, so the destructor still stops the slow scheduler.
                failure_ = "cupsd did not start: " + log();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The old value is copied before setenv, which may invalidate the pointer. An unset
        // variable leaves savedServer_ empty, and the destructor then unsets it again.
        if (const char* old = std::getenv("CUPS_SERVER"))
            savedServer_ = old;
        ::setenv("CUPS_SERVER", socket_.c_str(), 1);
        cupsSetServer(nullptr); // libcups reads CUPS_SERVER again
        running_ = true;
    }

    ~PrivateCupsd()
    {
        if (running_) {
            if (savedServer_)
                ::setenv("CUPS_SERVER", savedServer_->c_str(), 1);
            else
                ::unsetenv("CUPS_SERVER");
            cupsSetServer(nullptr);
        }
        // Tested apart from running_, because a child that missed the start deadline must be
        // stopped as well.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // Waiting for the exit reaps the child and makes sure it no longer writes to the
            // folder when dir_ removes it, after this body.
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    bool running() const { return running_; }
    const std::string& failure() const { return failure_; }
    const std::string& socketPath() const { return socket_; }
    const std::string& folder() const { return root_; }
    // Both the queue's DeviceURI and output() take the path from here, so the two cannot drift
    // apart.
    std::string output_path(const std::string& queue) const { return root_ + "/out/" + queue + ".prn"; }

    // Waits (bounded) until the job has completed; true when it did.
    bool waitForJob(int jobId, int timeoutMs = 15000) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            cups_job_t* jobs = nullptr;
            // The null name and the 0 ask for all queues and all users. On an error n is -1, the
            // loop below does nothing and the next round tries again.
            const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_COMPLETED);
            bool done = false;
            // IPP numbers canceled 7, aborted 8 and completed 9, so a job that ended in any of
            // these states counts as done.
            for (int i = 0; i < n; ++i)
                done = done || (jobs[i].id == jobId && jobs[i].state >= IPP_JSTATE_CANCELED);
            cupsFreeJobs(n, jobs);
            if (done)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Waits (bounded) until no job is pending or processing; true when so.
    bool waitForIdle(int timeoutMs = 15000) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            cups_job_t* jobs = nullptr;
            const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(n, jobs);
            // An error gives -1, which is not taken for idle. Before a job is submitted the answer
            // is true at once.
            if (n == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // What the queue's device file holds (its last job).
    std::string output(const std::string& queue) const
    {
        // A missing file and an empty one both give an empty string.
        QFile f(QString::fromStdString(output_path(queue)));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    std::string log() const
    {
        // Holds what cupsd printed on its standard output and error; its own error log is a
        // separate file, log/error_log.
        QFile f(QString::fromStdString(root_ + "/log/stdout"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

private:
    // Each cupsFilter line gives a document type, a cost and the program to run, so all three
    // types lead to passthru.
    static constexpr const char* kPpd =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PASSTHRU.PPD\"\n*Manufacturer: \"Test\"\n"
        "*Product: \"(Passthru)\"\n*ModelName: \"Passthru\"\n*ShortNickName: \"Passthru\"\n*NickName: \"Passthru\"\n"
        "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
        "*FileSystem: False\n*Throughput: \"1\"\n"
        "*cupsFilter: \"application/vnd.cups-raw 0 passthru\"\n*cupsFilter: \"text/plain 0 passthru\"\n"
        "*cupsFilter: \"application/pdf 0 passthru\"\n"
        "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: Letter\n*PageSize Letter/Letter: \"\"\n"
        "*CloseUI: *PageSize\n*DefaultImageableArea: Letter\n*ImageableArea Letter/Letter: \"0 0 612 792\"\n"
        "*DefaultPaperDimension: Letter\n*PaperDimension Letter/Letter: \"612 792\"\n";

    // The folder in name must exist already, so the constructor makes the folders first. The chmod
    // after closing sets the exact mode whatever the umask.
    void write(const std::string& name, const std::string& text, mode_t mode = 0644)
    {
        const std::string path = root_ + "/" + name;
        QFile f(QString::fromStdString(path));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.data(), static_cast<qint64>(text.size()));
        f.close();
        ::chmod(path.c_str(), mode);
    }

    bool accepting() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // A path as long as the array is refused too, because the zero-filled address must keep
        // one byte to end the string.
        if (socket_.size() >= sizeof addr.sun_path) {
            ::close(fd);
            return false;
        }
        std::copy(socket_.begin(), socket_.end(), addr.sun_path);
        // Before cupsd listens, connect fails at once, and the constructor's loop tries again.
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    // Declared first, so it is destroyed last and takes the folder with it.
    QTemporaryDir dir_;
    std::string root_;
    std::string socket_;
    std::string failure_;
    std::optional<std::string> savedServer_;
    // Above zero just while there is a child to stop; -1 before the fork, after a failed one and
    // once the child is reaped.
    pid_t pid_ = -1;
    bool running_ = false;
};

} // namespace kovra::testing
