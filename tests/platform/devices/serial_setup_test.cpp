// What the serial-port dialog offers (the station's names, then the devices found that no name maps,
// then the current port) and what it refuses because the port layer cannot open it.
#include "devices/pty_pair.h"
#include "platform/devices/serial_setup.h"

#include <gtest/gtest.h>

using namespace kovra::devices;
using kovra::testing::PtyPair;

namespace {

TEST(SerialPortChoices, StationNamesThenUnmappedDevicesThenTheCurrentPort)
{
    PtyPair leitor, solto;
    IniFile ini;
    ini.setValue(StationPorts::kSection, "COM2", leitor.slavePath());
    ini.setValue(StationPorts::kSection, "COM3", ""); // not a port of this station
    const StationPorts ports(ini);

    const auto choices =
        serialPortChoices(ports, "/dev/ttyACM7", {leitor.slavePath(), solto.slavePath(), "/tmp/porta", "/dev/ttyS0"});
    std::vector<std::string> names;
    names.reserve(choices.size());
    for (const auto& c : choices)
        names.push_back(c.name);
    std::vector<std::string> expected{"COM1", "COM2"};
    for (int n = 4; n <= 20; ++n)
        expected.push_back("COM" + std::to_string(n));
    expected.push_back(solto.slavePath()); // found, and no name stands for it
    expected.push_back("/dev/ttyACM7");    // the current port, though nothing lists it
    EXPECT_EQ(names, expected);

    EXPECT_EQ(choices[1], (PortChoice{"COM2", leitor.slavePath(), true}));
    EXPECT_EQ(choices[0].devicePath, "/dev/ttyS0") << "the default mapping";
    EXPECT_EQ(choices[choices.size() - 2], (PortChoice{solto.slavePath(), solto.slavePath(), true}));
    EXPECT_EQ(choices.back(), (PortChoice{"/dev/ttyACM7", "/dev/ttyACM7", false}));

    // A current port the list holds already (in any case) is not listed twice.
    EXPECT_EQ(serialPortChoices(ports, "com2", {}).size(), 19u);
}

TEST(CheckSerialSettings, RefusesWhatThePortLayerCannotOpen)
{
    PtyPair leitor;
    IniFile ini;
    ini.setValue(StationPorts::kSection, "COM2", leitor.slavePath());
    ini.setValue(StationPorts::kSection, "COM3", "");
    ini.setValue(StationPorts::kSection, "COM4", "/dev/pts/987654");
    const StationPorts ports(ini);

    struct Case {
        const char* what;
        SerialSettings settings;
        std::optional<std::string> refusal;
    };
    auto com = [](const std::string& port, int rate = 9600, int dataBits = 8) {
        SerialSettings s;
        s.port = port;
        s.customBaud = !isStandardBaudRate(rate);
        (s.customBaud ? s.customBaudRate : s.baudRate) = rate;
        s.dataBits = dataBits;
        return s;
    };
    const Case cases[] = {
        {"a present port", com("COM2"), std::nullopt},
        {"a custom speed", com("COM2", 250000), std::nullopt},
        {"the highest speed", com("COM2", kMaxBaudRate, 5), std::nullopt},
        {"no port", com(""), "Informe a porta de comunicação."},
        {"a name taken from the station", com("COM3"), "A porta \"COM3\" não existe nesta estação."},
        {"not a port name", com("IMPRESSORA"), "A porta \"IMPRESSORA\" não existe nesta estação."},
        {"a device that is not there", com("COM4"),
         "A porta de comunicação \"COM4\" (/dev/pts/987654) não existe ou está indisponível."},
        {"speed zero", com("COM2", 0), "Velocidade inválida: 0. Informe de 1 a 4000000 bits por segundo."},
        {"speed too high", com("COM2", kMaxBaudRate + 1),
         "Velocidade inválida: 4000001. Informe de 1 a 4000000 bits por segundo."},
        {"four data bits", com("COM2", 9600, 4), "Bits de dados inválidos: 4. Informe de 5 a 8."},
        {"nine data bits", com("COM2", 9600, 9), "Bits de dados inválidos: 9. Informe de 5 a 8."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkSerialSettings(c.settings, ports), c.refusal) << c.what;
}

} // namespace
