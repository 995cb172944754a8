#include "platform/devices/station_ports.h"

#include <QDir>
#include <QString>

#include <stdexcept>

namespace kovra::devices {

StationPorts::StationPorts(IniFile mapping) : mapping_(std::move(mapping)) {}

StationPorts StationPorts::load(const std::string& path)
{
    return StationPorts(IniFile::load(path));
}

int StationPorts::portNumber(const std::string& name, const char* prefix)
{
    const std::string p(prefix);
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

bool StationPorts::acceptablePath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    const QString clean = QDir::cleanPath(QString::fromStdString(path));
    return clean.startsWith(QLatin1String("/dev/")) && clean.size() > 5 && clean.toStdString() == path;
}

std::optional<std::string> StationPorts::devicePath(const std::string& portName) const
{
    if (portName.empty())
        return std::nullopt;
    if (portName.front() == '/')
        return acceptablePath(portName) ? std::optional<std::string>(portName) : std::nullopt;

    if (auto mapped = mapping_.value(kSection, portName)) {
        if (mapped->empty() || !acceptablePath(*mapped))
            return std::nullopt;
        return mapped;
    }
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
    mapping_.setValue(kSection, portName, devicePath);
}

} // namespace kovra::devices
