/*
 * Drives a serial line through QSerialPort and keeps its settings apart from the open device.
 * setBaudRate(), setDataBits() and loadSettings() change only settings_; open() resolves the port
 * name through StationPorts and applies them, so a change made on an open port takes effect at the
 * next open(). Reading and writing throw SerialPortError when the port is closed, while the
 * queries and waits answer 0 or false. Settings travel to and from the ini section named by
 * componentName_.
 */
#include "platform/devices/serial_port.h"

#include <QSerialPort>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovra::devices {

namespace {
constexpr std::array<int, 15> kStandardRates = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                                19200, 38400, 56000, 57600, 115200, 128000, 256000};
}

const std::vector<int>& standardBaudRates()
{
    static const std::vector<int> rates(kStandardRates.begin(), kStandardRates.end());
    return rates;
}

bool isStandardBaudRate(int rate)
{
    for (int r : kStandardRates)
        if (r == rate)
            return true;
    return false;
}

// loadSettings() compares against these texts, so after changing one, files stored earlier no
// longer load.
std::string toIniText(Parity p)
{
    switch (p) {
    case Parity::None:
        return "None";
    case Parity::Odd:
        return "Odd";
    case Parity::Even:
        return "Even";
    case Parity::Mark:
        return "Mark";
    case Parity::Space:
        return "Space";
    }
    return "None";
}

std::string toIniText(StopBits s)
{
    switch (s) {
    case StopBits::One:
        return "1";
    case StopBits::OneAndHalf:
        return "1.5";
    case StopBits::Two:
        return "2";
    }
    return "1";
}

std::string toIniText(FlowControl f)
{
    switch (f) {
    case FlowControl::None:
        return "None";
    case FlowControl::Hardware:
        return "Hardware";
    case FlowControl::Software:
        return "Software";
    case FlowControl::Custom:
        return "Custom";
    }
    return "None";
}

// Tells whether the device can be opened now, not just whether its node exists: one that refuses
// read and write access counts as absent.
bool serialDeviceExists(const std::string& devicePath)
{
    if (!StationPorts::acceptablePath(devicePath))
        return false;
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
    // becoming the controlling terminal.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool isDevice = ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
    ::close(fd);
    return isDevice;
}

SerialPort::SerialPort(std::string componentName, QObject* parent)
    : QObject(parent), componentName_(std::move(componentName)), port_(std::make_unique<QSerialPort>())
{
    connect(port_.get(), &QSerialPort::readyRead, this, &SerialPort::readyRead);
}

SerialPort::~SerialPort() { close(); }

// A listed rate such as 9600 goes to baudRate; another such as 31250 goes to customBaudRate and
// sets customBaud. The field not in use keeps its former value.
void SerialPort::setBaudRate(int rate)
{
    if (rate <= 0)
        throw std::invalid_argument("Velocidade inválida: " + std::to_string(rate));
    if (isStandardBaudRate(rate)) {
        settings_.baudRate = rate;
        settings_.customBaud = false;
    } else {
        settings_.customBaud = true;
        settings_.customBaudRate = rate;
    }
}

void SerialPort::setDataBits(int bits)
{
    if (bits < 5 || bits > 8)
        throw std::invalid_argument("Bits de dados inválidos: " + std::to_string(bits));
    settings_.dataBits = bits;
}

// A failure at any step leaves the port closed with an empty devicePath_, because close() runs
// first and the path is stored last.
void SerialPort::open(const StationPorts& ports)
{
    close();
    const auto path = ports.devicePath(settings_.port);
    if (!path)
        throw SerialPortError("A porta \"" + settings_.port + "\" não existe nesta estação.");
    // Checked before Qt is involved, so a missing node gets its own message and an ordinary file
    // is refused.
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        throw SerialPortError("A porta \"" + settings_.port + "\" (" + *path + ") não existe.");

    port_->setPortName(QString::fromStdString(*path));
    port_->setBaudRate(settings_.effectiveBaudRate() > 0 ? settings_.effectiveBaudRate() : 9600);
    // The cast works because Qt's DataBits values equal the bit counts; setDataBits() and
    // loadSettings() admit only 5 to 8.
    port_->setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits));
    switch (settings_.parity) {
    case Parity::None:
        port_->setParity(QSerialPort::NoParity);
        break;
    case Parity::Odd:
        port_->setParity(QSerialPort::OddParity);
        break;
    case Parity::Even:
        port_->setParity(QSerialPort::EvenParity);
        break;
    case Parity::Mark:
        port_->setParity(QSerialPort::MarkParity);
        break;
    case Parity::Space:
        port_->setParity(QSerialPort::SpaceParity);
        break;
    }
    // Linux lines have no 1.5 stop bits setting; the UART sends 1.5 stop bits for 5 data bits
    // when asked for two, which is where 1.5 is used.
    port_->setStopBits(settings_.stopBits == StopBits::One ? QSerialPort::OneStop : QSerialPort::TwoStop);
    switch (settings_.flowControl) {
    case FlowControl::Hardware:
        port_->setFlowControl(QSerialPort::HardwareControl);
        break;
    case FlowControl::Software:
        port_->setFlowControl(QSerialPort::SoftwareControl);
        break;
    // Custom drives the line like None, yet settings_ keeps it, so it is stored as "Custom" again.
    case FlowControl::None:
    case FlowControl::Custom:
        port_->setFlowControl(QSerialPort::NoFlowControl);
        break;
    }
    if (!port_->open(QIODevice::ReadWrite)) {
        const std::string reason = port_->errorString().toStdString();
        port_->clearError();
        throw SerialPortError("Não foi possível abrir a porta \"" + settings_.port + "\" (" + *path + "): " + reason);
    }
    devicePath_ = *path;
}

void SerialPort::close()
{
    if (port_->isOpen())
        port_->close();
    // Done for a port already closed too, so that an error of an earlier use does not fail a later
    // read().
    port_->clearError();
    devicePath_.clear();
}

bool SerialPort::connected() const { return port_->isOpen(); }

void SerialPort::clearBuffers()
{
    if (port_->isOpen())
        port_->clear(QSerialPort::AllDirections);
}

qint64 SerialPort::bytesAvailable() const { return port_->isOpen() ? port_->bytesAvailable() : 0; }

// Adds what Qt has buffered to what the driver still holds: 10 and 6 bytes give 16. If the driver
// cannot be asked, only Qt's part counts.
qint64 SerialPort::bytesWaiting() const
{
    if (!port_->isOpen())
        return 0;
    int pendentes = 0;
    if (::ioctl(static_cast<int>(port_->handle()), FIONREAD, &pendentes) != 0)
        pendentes = 0;
    return port_->bytesAvailable() + pendentes;
}

QByteArray SerialPort::read(qint64 maxBytes)
{
    if (!port_->isOpen())
        throw SerialPortError("A porta \"" + settings_.port + "\" não está aberta.");
    QByteArray data = port_->read(maxBytes);
    // Other errors are let pass, such as the TimeoutError that a waitForReadyRead() without data
    // leaves behind.
    if (port_->error() == QSerialPort::ResourceError || port_->error() == QSerialPort::ReadError) {
        const std::string reason = port_->errorString().toStdString();
        throw SerialPortError("Erro de leitura na porta \"" + settings_.port + "\": " + reason);
    }
    return data;
}

// With 100 bytes buffered it asks for up to 4196; the margin also keeps the request above zero
// when nothing is buffered. A closed port is refused in read().
QByteArray SerialPort::readAll() { return read(std::max<qint64>(port_->bytesAvailable(), 0) + 4096); }

// Qt only queues the bytes here; waitForBytesWritten() or the event loop sends them.
void SerialPort::write(const QByteArray& data)
{
    if (!port_->isOpen())
        throw SerialPortError("A porta \"" + settings_.port + "\" não está aberta.");
    if (port_->write(data) != data.size())
        throw SerialPortError("Erro de escrita na porta \"" + settings_.port +
                              "\": " + port_->errorString().toStdString());
}

bool SerialPort::waitForReadyRead(int msecs)
{
    if (!port_->isOpen())
        return false;
    // Qt waits for new data, so bytes already buffered must be answered first, or the call could
    // time out with data at hand.
    if (port_->bytesAvailable() > 0)
        return true;
    return port_->waitForReadyRead(msecs);
}

bool SerialPort::waitForBytesWritten(int msecs)
{
    // An empty output queue counts as written, without a wait.
    return port_->isOpen() && (port_->bytesToWrite() == 0 || port_->waitForBytesWritten(msecs));
}

void SerialPort::storeSettings(IniFile& ini) const
{
    const std::string& s = componentName_;
    ini.setValue(s, "Port", settings_.port);
    if (settings_.customBaud) {
        ini.setValue(s, "BaudRate", "Custom");
        ini.setValue(s, "CustomBaudRate", std::to_string(settings_.customBaudRate));
    } else {
        ini.setValue(s, "BaudRate", std::to_string(settings_.baudRate));
        // Removed so that no old custom rate lingers beside a standard one.
        ini.removeKey(s, "CustomBaudRate");
    }
    ini.setValue(s, "StopBits", toIniText(settings_.stopBits));
    ini.setValue(s, "DataBits", std::to_string(settings_.dataBits));
    ini.setValue(s, "Parity", toIniText(settings_.parity));
    ini.setValue(s, "FlowControl", toIniText(settings_.flowControl));
}

void SerialPort::storeSettings(const std::string& iniPath) const
{
    // Loaded first so that the other sections of the file survive the save.
    IniFile ini = IniFile::load(iniPath);
    storeSettings(ini);
    ini.save(iniPath);
}

namespace {
bool parseInt(const std::string& text, int& out)
{
    // Nine digits reach 999999999 at most, which fits an int, so the sum below cannot overflow.
    // Signs and blanks are refused, and out is set only on success.
    if (text.empty() || text.size() > 9)
        return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}
} // namespace

// Works on a copy and assigns it at the end, so a bad value throws with settings_ unchanged. A
// missing section or key keeps the current setting.
void SerialPort::loadSettings(const IniFile& ini)
{
    const std::string& sec = componentName_;
    if (!ini.hasSection(sec))
        return;
    SerialSettings s = settings_;
    auto bad = [&](const char* key, const std::string& value) {
        return SerialPortError("Valor inválido em [" + sec + "] " + key + "=" + value);
    };
    if (auto v = ini.value(sec, "Port")) {
        if (v->empty())
            throw bad("Port", *v);
        s.port = *v;
    }
    if (auto v = ini.value(sec, "BaudRate")) {
        int rate = 0;
        // A rate outside the standard list is accepted only through Custom: BaudRate=31250 throws,
        // while BaudRate=Custom with CustomBaudRate=31250 works.
        if (equalsIgnoreCase(*v, "Custom")) {
            s.customBaud = true;
            const auto c = ini.value(sec, "CustomBaudRate");
            if (!c || !parseInt(*c, rate) || rate <= 0)
                throw bad("CustomBaudRate", c.value_or(""));
            s.customBaudRate = rate;
        } else if (parseInt(*v, rate) && isStandardBaudRate(rate)) {
            s.customBaud = false;
            s.baudRate = rate;
        } else {
            throw bad("BaudRate", *v);
        }
    }
    // A decimal comma is accepted as well; storeSettings() writes "1.5".
    if (auto v = ini.value(sec, "StopBits")) {
        if (*v == "1")
            s.stopBits = StopBits::One;
        else if (*v == "1.5" || *v == "1,5")
            s.stopBits = StopBits::OneAndHalf;
        else if (*v == "2")
            s.stopBits = StopBits::Two;
        else
            throw bad("StopBits", *v);
    }
    if (auto v = ini.value(sec, "DataBits")) {
        int bits = 0;
        if (!parseInt(*v, bits) || bits < 5 || bits > 8)
            throw bad("DataBits", *v);
        s.dataBits = bits;
    }
    if (auto v = ini.value(sec, "Parity")) {
        bool found = false;
        for (Parity p : {Parity::None, Parity::Odd, Parity::Even, Parity::Mark, Parity::Space})
            if (equalsIgnoreCase(*v, toIniText(p))) {
                s.parity = p;
                found = true;
            }
        if (!found)
            throw bad("Parity", *v);
    }
    if (auto v = ini.value(sec, "FlowControl")) {
        bool found = false;
        for (FlowControl f : {FlowControl::None, FlowControl::Hardware, FlowControl::Software, FlowControl::Custom})
            if (equalsIgnoreCase(*v, toIniText(f))) {
                s.flowControl = f;
                found = true;
            }
        if (!found)
            throw bad("FlowControl", *v);
    }
    settings_ = s;
}

// A missing file gives an empty ini, so the settings stay; one that cannot be read becomes a
// SerialPortError, the same type as for a bad value.
void SerialPort::loadSettings(const std::string& iniPath)
{
    IniFile ini;
    try {
        ini = IniFile::load(iniPath);
    } catch (const std::runtime_error& e) {
        throw SerialPortError(e.what());
    }
    loadSettings(ini);
}

} // namespace kovra::devices
