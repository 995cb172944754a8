#include "platform/devices/port_writer.h"

#include "platform/devices/fd_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kovra::devices {

namespace {

std::string systemError(int err) { return std::strerror(err); }

} // namespace

PortFile PortFile::open(const StationPorts& ports, const std::string& portName)
{
    const auto path = ports.devicePath(portName);
    if (!path)
        throw PortError(PortError::Stage::Open, "A porta " + portName + " não existe nesta estação.");
    const int fd = ::open(path->c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw PortError(PortError::Stage::Open, *path + ": " + systemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        throw PortError(PortError::Stage::Open, *path + " não é um dispositivo.");
    }
    if (::isatty(fd)) {
        termios t{};
        if (::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            if (::tcsetattr(fd, TCSANOW, &t) != 0) {
                const int err = errno;
                ::close(fd);
                throw PortError(PortError::Stage::Open, *path + ": " + systemError(err));
            }
        }
    }
    return PortFile(fd, *path);
}

PortFile::PortFile(PortFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

PortFile::~PortFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void PortFile::write(const QByteArray& bytes)
{
    if (fd_ < 0)
        throw PortError(PortError::Stage::Write, "A porta não está aberta.");
    if (const int err = writeAll(fd_, bytes.constData(), static_cast<std::size_t>(bytes.size())); err != 0)
        throw PortError(PortError::Stage::Write, path_ + ": " + systemError(err));
}

void PortFile::close()
{
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    int err = 0;
    if (::isatty(fd) && ::tcdrain(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        throw PortError(PortError::Stage::Close, path_ + ": " + systemError(err));
}

void writeToPort(const StationPorts& ports, const std::string& portName, const QByteArray& bytes)
{
    PortFile port = PortFile::open(ports, portName);
    port.write(bytes);
    port.close();
}

} // namespace kovra::devices
