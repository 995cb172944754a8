#pragma once
// What the settings dialog of a serial port offers and what it refuses: the ports of the station
// (the names COM1 .. COM20 of the station's mapping and the serial devices found on this machine
// that no name maps), and the check of chosen settings against what the port layer can open.
#include "platform/devices/serial_port.h"
#include "platform/devices/station_ports.h"

#include <optional>
#include <string>
#include <vector>

namespace kovra::devices {

struct PortChoice {
    std::string name;       // what the settings store ("COM2", or a device path)
    std::string devicePath; // what it stands for on this machine
    bool present = false;   // the device is there and can be opened now
    friend bool operator==(const PortChoice&, const PortChoice&) = default;
};

// The ports to choose from, in order: COM1 .. COM20 as the mapping maps them (a name the mapping
// takes away from the station is left out), then the serial devices found on this machine that no
// listed name stands for, and last the current port when it is none of those.
std::vector<PortChoice> serialPortChoices(const StationPorts& ports, const std::string& current,
                                          const std::vector<std::string>& devicesFound);
// The serial devices this machine lists now (their paths below /dev/).
std::vector<std::string> serialDevicesFound();

// The highest line speed offered or accepted.
inline constexpr int kMaxBaudRate = 4000000;

// Why the port layer cannot open a port with these settings, in the operator's words: a port that is
// no port of this station or whose device is not there, a speed that is not a whole number of 1 to
// kMaxBaudRate, data bits other than 5 to 8. Nothing when it can.
std::optional<std::string> checkSerialSettings(const SerialSettings& settings, const StationPorts& ports);

} // namespace kovra::devices
