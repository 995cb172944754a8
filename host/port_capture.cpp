/*
 * Stands in for a printer port during one run and collects the bytes written to it. The
 * constructor points the process's environment at a private folder, saves a mapping there that
 * leads the port to a pseudo-terminal, and starts a thread that reads the other side. That thread
 * shares the collected bytes, the optional file and the observer with the caller under one mutex.
 * Asking for the bytes ends the capture, so it belongs after the run's last write; the destructor
 * puts the environment back.
 */
#include "port_capture.h"

#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "platform/devices/station_ports.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace kovra::host {

namespace {

// Copies the value, since a later setenv may invalidate getenv's pointer. An unset variable stays
// distinct from an empty one, so that restoreEnv can unset it again.
std::optional<std::string> env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// The steady clock does not jump when the system time is set, so the waits measured with it hold.
long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool writeAll(int fd, const char* bytes, std::size_t size)
{
    // write may take only part: if 1000 of 4096 bytes go out, the loop goes on with the other
    // 3096.
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

PortCapture::PortCapture(const std::string& port, const std::string& spoolFolder, const std::string& defaultPrinter)
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    // The mapping and the station folder as the station has them, before the work folder moves.
    devices::IniFile mapping = MapaPortasEstacao().mapping();
    savedStation_ = env("KOVRA_PASTA_ESTACAO");
    if (!savedStation_)
        ::setenv("KOVRA_PASTA_ESTACAO", RetornaPastaEstacao().c_str(), 1);
    savedTmp_ = env("TMPDIR");
    ::setenv("TMPDIR", dir_.path().toLocal8Bit().constData(), 1);

    if (!spoolFolder.empty())
        mapping.setValue("SPOOL", "PASTA", spoolFolder);
    if (!defaultPrinter.empty())
        mapping.setValue("SPOOL", "PADRAO", defaultPrinter);
    if (!port.empty()) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof name) != 0)
            throw std::runtime_error("cannot create a pseudo-terminal");
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC); // kept open: nothing written is lost
        // In raw mode the terminal passes bytes unchanged; otherwise its output processing could
        // turn a line feed into carriage return and line feed and spoil printer data.
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        devices::StationPorts ports(mapping);
        ports.map(port, name);
        mapping = ports.mapping();
        // Starts the quiet period now; left at 0, a received() called at once would take the line
        // for long quiet.
        lastRead_ = nowMs();
        reader_ = std::thread([this] {
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                // The 20 ms limit lets the loop notice stop_ when no bytes arrive.
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                char buf[4096];
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n <= 0)
                    continue;
                {
                    std::lock_guard lock(mutex_);
                    data_.append(buf, static_cast<std::size_t>(n));
                    if (file_ >= 0 && !writeAll(file_, buf, static_cast<std::size_t>(n)))
                        fileFailed_ = true;
                    // Runs with the mutex held, so the observer must not call this object's
                    // methods that lock it.
                    if (observer_)
                        observer_(data_.size());
                }
                lastRead_ = nowMs();
            }
        });
    }
    mapping.save(RetornaPastaTrabalho() + kArquivoMapaPortas);
}

std::string PortCapture::received()
{
    // Only the first call waits and stops the reader; later calls return the same bytes. Without a
    // port there is no thread and the result is empty.
    if (reader_.joinable()) {
        // Bounded: the line must stay quiet for 150 ms, and at most 5 s are spent waiting.
        const long long limit = nowMs() + 5000;
        while (nowMs() - lastRead_ < 150 && nowMs() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop_ = true;
        reader_.join();
    }
    std::lock_guard lock(mutex_);
    if (fileFailed_)
        throw std::runtime_error("cannot write " + filePath_);
    return data_;
}

void PortCapture::writeAsReceived(const std::string& path)
{
    // Held while the earlier bytes are written, so the reader cannot add new ones in between and
    // the file keeps their order without gaps.
    std::lock_guard lock(mutex_);
    if (file_ >= 0)
        ::close(file_);
    file_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    filePath_ = path;
    if (file_ < 0 || !writeAll(file_, data_.data(), data_.size()))
        throw std::runtime_error("cannot write " + path);
}

void PortCapture::observe(std::function<void(std::size_t total)> observer)
{
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void PortCapture::writeTo(const std::string& path)
{
    const std::string bytes = received();
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        throw std::runtime_error("cannot write " + path);
}

void PortCapture::restoreEnv(const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

PortCapture::~PortCapture()
{
    // The reader uses master_ and file_, so it must have ended before they are closed.
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
    if (file_ >= 0)
        ::close(file_);
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    restoreEnv("TMPDIR", savedTmp_);
    restoreEnv("KOVRA_PASTA_ESTACAO", savedStation_);
}

} // namespace kovra::host
