/*
 * Sends bytes to a character device with a bound on how long it may stall. writeToPort() runs the
 * whole path: open() maps the name and prepares the device, write() pushes the bytes through a
 * non-blocking descriptor, and close() waits for a terminal's output queue to drain. The time-out
 * measures lack of progress, not total duration, so a slow port that keeps accepting data is not
 * cut off. fd_ is -1 once the port is closed, moved from or timed out.
 */
#include "platform/devices/port_writer.h"

#include "platform/devices/fd_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kovra::devices {

namespace {

std::string systemError(int err) { return std::strerror(err); }

using Clock = std::chrono::steady_clock;

// Capped at one second, so callers loop and ask again: 2500 ms left gives 1000, a deadline already
// passed gives 0.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000));
}

} // namespace

PortFile PortFile::open(const StationPorts& ports, const std::string& portName)
{
    const auto path = ports.devicePath(portName);
    if (!path)
        throw PortError(PortError::Stage::Open, "A porta " + portName + " não existe nesta estação.");
    // Non-blocking: neither the open (a line without carrier) nor a write may wait unbounded.
    const int fd = ::open(path->c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw PortError(PortError::Stage::Open, *path + ": " + systemError(errno));
    struct stat st {};
    // Checked on the open descriptor, so the test concerns the very object that will be written.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        throw PortError(PortError::Stage::Open, *path + " não é um dispositivo.");
    }
    if (::isatty(fd)) {
        termios t{};
        if (::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            if (::tcsetattr(fd, TCSANOW, &t) != 0) {
                // Saved before close(), which may change errno.
                const int err = errno;
                ::close(fd);
                throw PortError(PortError::Stage::Open, *path + ": " + systemError(err));
            }
        }
    }
    return PortFile(fd, *path, ports.writeTimeout());
}

PortFile::PortFile(PortFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)), timeout_(other.timeout_)
{
    other.fd_ = -1;
}

void PortFile::timedOut(PortError::Stage stage)
{
    // What the port still holds is dropped, so closing it does not wait either.
    const int fd = fd_;
    // Cleared before the throw so that the destructor does not close the descriptor again.
    fd_ = -1;
    if (::isatty(fd))
        ::tcflush(fd, TCOFLUSH);
    ::close(fd);
    // A time-out of 500 ms rounds down to 0 s, so the text says at least 1 s.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout_).count();
    throw PortError(
        stage, path_ + ": a porta não recebeu dados em " + std::to_string(seconds > 0 ? seconds : 1) + " s.", true);
}

PortFile::~PortFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void PortFile::write(const QByteArray& bytes)
{
    if (fd_ < 0)
        throw PortError(PortError::Stage::Write, "A porta não está aberta.");
    const char* data = bytes.constData();
    auto size = static_cast<std::size_t>(bytes.size());
    auto deadline = Clock::now() + timeout_;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            deadline = Clock::now() + timeout_;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw PortError(PortError::Stage::Write, path_ + ": " + systemError(errno));
        // The port is full: wait for room, then try the write again. A poll() that runs out or is
        // interrupted just leads back to the loop.
        const int wait = remainingMs(deadline);
        if (wait == 0)
            timedOut(PortError::Stage::Write);
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, wait) < 0 && errno != EINTR)
            throw PortError(PortError::Stage::Write, path_ + ": " + systemError(errno));
    }
}

void PortFile::close()
{
    if (fd_ < 0)
        return;
    if (::isatty(fd_)) {
        // Waits until the line has sent what it holds, for as long as it keeps sending.
        auto deadline = Clock::now() + timeout_;
        int before = -1;
        for (;;) {
            int queued = 0;
            if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0)
                break;
            // A changed count renews the deadline: going from 300 to 200 bytes is progress,
            // staying at 200 is not.
            if (queued != before) {
                before = queued;
                deadline = Clock::now() + timeout_;
            }
            const int wait = remainingMs(deadline);
            if (wait == 0)
                timedOut(PortError::Stage::Close);
            ::poll(nullptr, 0, std::min(wait, 10));
        }
    }
    const int fd = fd_;
    // Linux releases the descriptor even when close() reports an error, so it is given up first
    // and EINTR is not a failure.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throw PortError(PortError::Stage::Close, path_ + ": " + systemError(errno));
}

void writeToPort(const StationPorts& ports, const std::string& portName, const QByteArray& bytes)
{
    PortFile port = PortFile::open(ports, portName);
    port.write(bytes);
    // Closed explicitly because the destructor would neither wait for the queue nor report an
    // error.
    port.close();
}

} // namespace kovra::devices
