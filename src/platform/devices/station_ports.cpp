/*
 * Resolves port names to device paths, with the ini mapping taking precedence over built-in
 * defaults. Paths from settings or from the mapping must pass acceptablePath, a test on the text
 * alone that does not touch the device. devicePath applies it on every lookup as well as map on
 * every change, since a loaded file has not been checked before.
 */
#include "platform/devices/station_ports.h"

#include <QDir>
#include <QString>

#include <cstring>
#include <stdexcept>

namespace kovra::devices {

StationPorts::StationPorts(IniFile mapping) : mapping_(std::move(mapping)) {}

StationPorts StationPorts::load(const std::string& path) { return StationPorts(IniFile::load(path)); }

std::chrono::milliseconds StationPorts::writeTimeout() const
{
    int seconds = kDefaultWriteTimeoutSeconds;
    if (const auto v = mapping_.value("ENVIO", "TEMPO_LIMITE")) {
        try {
            std::size_t used = 0;
            const int n = std::stoi(*v, &used);
            // Comparing used with the length rejects trailing text such as "5s", which stoi would
            // read as 5. Values outside 1 to 600 leave the default in place.
            if (used == v->size() && n >= 1 && n <= 600)
                seconds = n;
        } catch (const std::exception&) {
            // Not a number: the default stands.
        }
    }
    return std::chrono::seconds(seconds);
}

int StationPorts::portNumber(const std::string& name, const char* prefix)
{
    const std::string p(prefix);
    // At most three digits may follow the prefix, which keeps n below 1000. "COM12" gives 12,
    // while "COM" and "COM1234" give 0; "COM0" also yields 0 and so counts as no port.
    if (name.size() <= p.size() || name.size() > p.size() + 3 || !equalsIgnoreCase(name.substr(0, p.size()), p))
        return 0;
    int n = 0;
    for (std::size_t i = p.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

namespace {

bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A serial line or a printer port: ttyS0, ttyUSB0, ttyACM0, ttyAMA0 ... (letters, then digits;
// not /dev/tty, the session's terminal, nor /dev/tty1, a console), pts/N, rfcommN, lpN, usb/lpN,
// and the stable names below serial/by-id and serial/by-path.
bool serialOrPrinterDevice(const QString& name) // the path without "/dev/"
{
    auto numbered = [&](const char* prefix) {
        return name.startsWith(QLatin1String(prefix)) && allDigits(name.mid(qsizetype(std::strlen(prefix))));
    };
    if (numbered("pts/") || numbered("rfcomm") || numbered("lp") || numbered("usb/lp"))
        return true;
    for (const char* folder : {"serial/by-id/", "serial/by-path/"}) {
        const QString rest = name.mid(qsizetype(std::strlen(folder)));
        if (name.startsWith(QLatin1String(folder)) && !rest.isEmpty() && !rest.contains(u'/'))
            return true;
    }
    if (!name.startsWith(QLatin1String("tty")))
        return false;
    // Skips the ASCII letters after "tty": "ttyUSB0" stops at 6 and leaves "0", which passes. For
    // "tty1" i stays 3, so the console is refused.
    qsizetype i = 3;
    while (i < name.size() && name.at(i).isLetter() && name.at(i).unicode() < 0x80)
        ++i;
    return i > 3 && allDigits(name.mid(i));
}

} // namespace

bool StationPorts::acceptablePath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    // The path must already be in its clean form, so "/dev/../etc/x" or a doubled slash is refused
    // rather than corrected.
    const QString clean = QDir::cleanPath(QString::fromStdString(path));
    return clean.startsWith(QLatin1String("/dev/")) && clean.toStdString() == path &&
           serialOrPrinterDevice(clean.mid(5));
}

std::optional<std::string> StationPorts::devicePath(const std::string& portName) const
{
    if (portName.empty())
        return std::nullopt;
    if (portName.front() == '/')
        return acceptablePath(portName) ? std::optional<std::string>(portName) : std::nullopt;

    // An entry in the file settles the matter: an empty or unacceptable value means no port,
    // without falling back to the default below.
    if (auto mapped = mapping_.value(kSection, portName)) {
        if (mapped->empty() || !acceptablePath(*mapped))
            return std::nullopt;
        return mapped;
    }
    // Port names count from 1 and devices from 0, so COM1 becomes /dev/ttyS0.
    if (int n = portNumber(portName, "COM"); n > 0)
        return "/dev/ttyS" + std::to_string(n - 1);
    if (int n = portNumber(portName, "LPT"); n > 0)
        return "/dev/lp" + std::to_string(n - 1);
    return std::nullopt;
}

void StationPorts::map(const std::string& portName, const std::string& devicePath)
{
    if (!devicePath.empty() && !acceptablePath(devicePath))
        throw std::invalid_argument("Caminho de dispositivo inválido para a porta " + portName + ": " + devicePath);
    // An empty path is stored rather than the key removed; without the key, COMn and LPTn would go
    // back to their defaults.
    mapping_.setValue(kSection, portName, devicePath);
}

} // namespace kovra::devices
