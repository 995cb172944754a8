#pragma once
// Writing a label to a printer port of the station: the port name ("LPT1", "COM2", "PRN", or a
// device path) goes through the station's StationPorts mapping, so only the serial lines and
// printer ports that the mapping accepts are ever opened; any other name fails at the open and
// no port text can make us write an ordinary file. A terminal device (a serial line, a
// pseudo-terminal) is put into raw mode first, so that the bytes leave as they are (no CR/LF
// translation). Each label opens, writes and closes its port.
#include "platform/devices/station_ports.h"

#include <QByteArray>

#include <stdexcept>
#include <string>

namespace kovra::devices {

// A failure of one stage of a port output, with the system's error text.
class PortError : public std::runtime_error {
public:
    enum class Stage { Open, Write, Close };
    PortError(Stage stage, const std::string& what, bool timedOut = false)
        : std::runtime_error(what), stage_(stage), timedOut_(timedOut)
    {}
    Stage stage() const { return stage_; }
    bool timedOut() const { return timedOut_; } // the port took no data within the time-out

private:
    Stage stage_;
    bool timedOut_;
};

// One open printer port. The destructor closes a port that is still open, ignoring errors.
class PortFile {
public:
    // Opens the device that ports maps portName to, for writing only, never creating anything.
    // Throws PortError(Open) when the name is no port of the station or the device cannot be
    // opened (missing, busy, refused, not a character device).
    static PortFile open(const StationPorts& ports, const std::string& portName);

    PortFile(PortFile&& other) noexcept;
    PortFile& operator=(PortFile&&) = delete;
    PortFile(const PortFile&) = delete;
    ~PortFile();

    void write(const QByteArray& bytes); // all of it; throws PortError(Write)
    void close();                        // waits until the bytes left; throws PortError(Close)
    // The longest wait for a port that takes nothing; each byte taken starts it again.
    void setTimeout(std::chrono::milliseconds t) { timeout_ = t; }
    const std::string& devicePath() const { return path_; }

private:
    PortFile(int fd, std::string path, std::chrono::milliseconds timeout)
        : fd_(fd), path_(std::move(path)), timeout_(timeout)
    {}
    [[noreturn]] void timedOut(PortError::Stage stage);
    int fd_ = -1;
    std::string path_;
    std::chrono::milliseconds timeout_;
};

// Opens, writes and closes: the whole output of one label.
void writeToPort(const StationPorts& ports, const std::string& portName, const QByteArray& bytes);

} // namespace kovra::devices
