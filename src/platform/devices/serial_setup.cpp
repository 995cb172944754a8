/*
 * Builds the list of ports to pick from and tests chosen settings before a port is opened. Both
 * turn a name into a device path through StationPorts and then probe that path with
 * serialDeviceExists, so an answer holds only for the moment of the call. The found devices come
 * in as a parameter, in the form that serialDevicesFound returns.
 */
#include "platform/devices/serial_setup.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace kovra::devices {

std::vector<PortChoice> serialPortChoices(const StationPorts& ports, const std::string& current,
                                          const std::vector<std::string>& devicesFound)
{
    std::vector<PortChoice> out;
    // Looks at what out holds so far, so with COM2=/dev/ttyUSB0 a found /dev/ttyUSB0 is listed
    // only as COM2, and a path repeated in devicesFound is added once.
    auto listed = [&](const std::string& path) {
        return std::any_of(out.begin(), out.end(), [&](const PortChoice& c) { return c.devicePath == path; });
    };
    for (int n = 1; n <= 20; ++n) {
        const std::string name = "COM" + std::to_string(n);
        if (const auto path = ports.devicePath(name))
            out.push_back({name, *path, serialDeviceExists(*path)});
    }
    for (const std::string& path : devicesFound)
        if (StationPorts::acceptablePath(path) && !listed(path))
            out.push_back({path, path, serialDeviceExists(path)});
    const bool known =
        std::any_of(out.begin(), out.end(), [&](const PortChoice& c) { return equalsIgnoreCase(c.name, current); });
    // A current port that the station does not map still gets an entry, with an empty path and
    // present false.
    if (!current.empty() && !known) {
        const auto path = ports.devicePath(current);
        out.push_back({current, path.value_or(""), path && serialDeviceExists(*path)});
    }
    return out;
}

std::vector<std::string> serialDevicesFound()
{
    std::vector<std::string> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        out.push_back(info.systemLocation().toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> checkSerialSettings(const SerialSettings& s, const StationPorts& ports)
{
    if (s.port.empty())
        return std::string("Informe a porta de comunicação.");
    const auto path = ports.devicePath(s.port);
    if (!path)
        return "A porta \"" + s.port + "\" não existe nesta estação.";
    // The probe needs the device to open, so a port that exists but is busy is refused too.
    if (!serialDeviceExists(*path))
        return "A porta de comunicação \"" + s.port + "\" (" + *path + ") não existe ou está indisponível.";
    const int rate = s.effectiveBaudRate();
    if (rate < 1 || rate > kMaxBaudRate)
        return "Velocidade inválida: " + std::to_string(rate) + ". Informe de 1 a " + std::to_string(kMaxBaudRate) +
               " bits por segundo.";
    if (s.dataBits < 5 || s.dataBits > 8)
        return "Bits de dados inválidos: " + std::to_string(s.dataBits) + ". Informe de 5 a 8.";
    return std::nullopt;
}

} // namespace kovra::devices
