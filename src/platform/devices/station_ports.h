#pragma once
// The station's mapping from the port names that settings use ("COM1" .. "COM20", "LPT1") to
// device paths of this machine. The mapping is an ini file with one section "[PORTAS]" and one
// line per port name, e.g. "COM1=/dev/ttyUSB0" or "COM3=/dev/pts/4"; an empty value says the
// station has no such port. Names that the file does not list take the default:
// COMn -> /dev/ttyS<n-1>, LPTn -> /dev/lp<n-1>; "PRN" (the printer device) has no default and
// exists only when the file maps it. A port name that is itself a device path
// ("/dev/ttyACM0") stands for that path. Only serial lines and printer ports below /dev/ are
// accepted (ttyS0, ttyUSB0, ttyACM0, pts/N, rfcommN, serial/by-id/..., lpN, usb/lpN), so that no
// setting can point a port at an ordinary file or at another device.
//
// A port that stops taking data is given up after a bounded wait: "[ENVIO]" "TEMPO_LIMITE=" the
// seconds a port may go without taking a byte (1 to 600; 5 when absent or not a number).
#include <chrono>
#include <optional>
#include <string>

#include "platform/devices/ini_file.h"

namespace kovra::devices {

class StationPorts {
public:
    static constexpr const char* kSection = "PORTAS";

    StationPorts() = default; // defaults only
    explicit StationPorts(IniFile mapping);
    // Reads the mapping file; a missing file gives the defaults. Throws std::runtime_error when
    // the file cannot be read.
    static StationPorts load(const std::string& path);

    // The device path for a port name (names match without regard to case), or nothing when the
    // name is not a port of this station.
    std::optional<std::string> devicePath(const std::string& portName) const;

    // Changes the mapping in memory (an empty path removes the port from the station).
    void map(const std::string& portName, const std::string& devicePath);
    const IniFile& mapping() const { return mapping_; }

    static constexpr int kDefaultWriteTimeoutSeconds = 5;
    // How long a label's output may wait for a port that takes no data.
    std::chrono::milliseconds writeTimeout() const;

    // True for a path this mapping may hand to a serial or printer port.
    static bool acceptablePath(const std::string& path);
    // The number n of "COMn" / "LPTn" (case-insensitive), 0 for any other name.
    static int portNumber(const std::string& name, const char* prefix);

private:
    IniFile mapping_;
};

} // namespace kovra::devices
