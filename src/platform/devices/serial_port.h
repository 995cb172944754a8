#pragma once
// Serial ports over Qt SerialPort, addressed by the station's port names ("COM1") through
// StationPorts. A SerialPort carries a component name (the section of the station file under
// which its basic settings are stored) and the basic settings themselves: port, baud rate, data
// bits, stop bits, parity and flow control, in the ini form
//   [ComPortBalanca]
//   Port=COM1
//   BaudRate=9600        (or Custom, with CustomBaudRate=<n>)
//   StopBits=1           (1, 1.5, 2)
//   DataBits=8           (5, 6, 7, 8)
//   Parity=None          (None, Odd, Even, Mark, Space)
//   FlowControl=None     (Hardware, Software, None, Custom)
// Received data arrives through readyRead() on the thread that owns the port.
#include "platform/devices/station_ports.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QSerialPort;

namespace kovra::devices {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class FlowControl { None, Hardware, Software, Custom };

struct SerialSettings {
    std::string port = "COM1";
    int baudRate = 9600;     // meaningful when customBaudRate is false
    bool customBaud = false; // "BaudRate=Custom"
    int customBaudRate = 0;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flowControl = FlowControl::None;

    // The rate the line runs at.
    int effectiveBaudRate() const { return customBaud ? customBaudRate : baudRate; }
    friend bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

// The standard rates of the station file's BaudRate key, in increasing order.
bool isStandardBaudRate(int rate);
const std::vector<int>& standardBaudRates();

// Ini texts of the settings, and back (nothing for a text that is not one of the values).
std::string toIniText(Parity p);
std::string toIniText(StopBits s);
std::string toIniText(FlowControl f);

// A failure of the serial port itself (port missing, busy, refused settings, I/O error).
class SerialPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when the device exists and can be opened for reading and writing right now (the handle
// is closed at once).
bool serialDeviceExists(const std::string& devicePath);

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(std::string componentName, QObject* parent = nullptr);
    ~SerialPort() override;

    const std::string& componentName() const { return componentName_; }

    const SerialSettings& settings() const { return settings_; }
    void setSettings(const SerialSettings& s) { settings_ = s; }
    const std::string& port() const { return settings_.port; }
    void setPort(const std::string& name) { settings_.port = name; }
    void setBaudRate(int rate); // a standard rate, or a custom one
    void setDataBits(int bits); // 5..8; std::invalid_argument otherwise
    void setStopBits(StopBits s) { settings_.stopBits = s; }
    void setParity(Parity p) { settings_.parity = p; }
    void setFlowControl(FlowControl f) { settings_.flowControl = f; }

    // Opens the device that ports maps the port name to, with the settings. Throws SerialPortError.
    void open(const StationPorts& ports);
    void close();
    bool connected() const;
    const std::string& devicePath() const { return devicePath_; } // of the open device

    void clearBuffers(); // input and output
    qint64 bytesAvailable() const;
    // What the port holds unread: its own buffer and what the line's driver received meanwhile.
    qint64 bytesWaiting() const;
    QByteArray read(qint64 maxBytes);
    QByteArray readAll();
    void write(const QByteArray& data); // throws SerialPortError when not open or on failure
    // Waits at most msecs for data; true when some is available.
    bool waitForReadyRead(int msecs);
    bool waitForBytesWritten(int msecs);

    // Station file: the settings of this port under the section componentName().
    // storeSettings throws std::runtime_error when the file cannot be written; loadSettings
    // leaves the settings as they are when the file or section is missing and throws
    // SerialPortError, changing nothing, when a stored value is not valid.
    void storeSettings(const std::string& iniPath) const;
    void loadSettings(const std::string& iniPath);
    void storeSettings(IniFile& ini) const;
    void loadSettings(const IniFile& ini);

    // The underlying Qt port (for tests that inspect the applied line settings).
    QSerialPort* qtPort() const { return port_.get(); }

signals:
    void readyRead();

private:
    std::string componentName_;
    SerialSettings settings_;
    std::string devicePath_;
    std::unique_ptr<QSerialPort> port_;
};

} // namespace kovra::devices
