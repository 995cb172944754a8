/*
 * Checks the path from a station's port names to bytes on a serial line. Station entries turn
 * names such as COM3 into device paths, a SerialPort opens the path with its settings, and a
 * DataPacket cuts the incoming bytes into frames. Pseudo-terminals stand in for the hardware, so
 * the tests can act as the far end and read the line settings that were applied. The settings live
 * in INI files, whose reading, lookup and rewriting are tested as well.
 */
#include "devices/pty_pair.h"
#include "platform/devices/data_packet.h"
#include "platform/devices/serial_port.h"
#include "platform/devices/station_ports.h"

#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <tuple>

using namespace kovra::devices;
using kovra::testing::PtyPair;

namespace {

// Makes sure a Qt core application exists before a port is created, and gives each test a
// temporary folder of its own for its station file.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { kovra::testing::ensureCoreApplication(); }
    QTemporaryDir dir;
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
};

TEST(StationPortsTest, DefaultsMappingAndRefusals)
{
    IniFile ini;
    ini.setValue("PORTAS", "COM3", "/dev/pts/7");
    ini.setValue("PORTAS", "COM4", "");
    ini.setValue("PORTAS", "COM5", "/etc/passwd");
    ini.setValue("PORTAS", "COM6", "/dev/../etc/passwd");
    ini.setValue("PORTAS", "COM7", "/dev/watchdog");
    ini.setValue("PORTAS", "COM8", "/dev/shm/porta");
    // Bad paths in the file do not make construction fail; the names concerned merely have no
    // device afterwards.
    StationPorts ports(ini);

    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    // Unmapped COM names count from one and ttyS devices from zero, so COM20 gives /dev/ttyS19 and
    // COM0 gives nothing. A mapped name uses its entry instead, and an empty or refused entry does
    // not fall back to the default: COM5 does not become /dev/ttyS4.
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com2", "/dev/ttyS1"},
        {"COM20", "/dev/ttyS19"},
        {"Com3", "/dev/pts/7"}, // mapped, name matched without regard to case
        {"COM4", std::nullopt}, // station has no COM4
        {"COM5", std::nullopt}, // not a device path
        {"COM6", std::nullopt},
        {"COM7", std::nullopt}, // a device that is no serial line
        {"COM8", std::nullopt}, // a folder anyone may write into
        {"LPT1", "/dev/lp0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, // a device path keeps its case
        {"/tmp/x", std::nullopt},
        {"/dev/ttyACM0", "/dev/ttyACM0"},
        {"/dev/ttyAMA0", "/dev/ttyAMA0"},
        {"/dev/rfcomm0", "/dev/rfcomm0"},
        {"/dev/pts/12", "/dev/pts/12"},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
        {"/dev/usb/lp0", "/dev/usb/lp0"},
        // Only serial lines and printer ports: no other device, nor the terminal of the session.
        {"/dev/watchdog", std::nullopt},
        {"/dev/sda", std::nullopt},
        {"/dev/null", std::nullopt},
        {"/dev/tty", std::nullopt},
        {"/dev/tty1", std::nullopt},
        {"/dev/pts/ptmx", std::nullopt},
        {"/dev/shm/porta", std::nullopt},
        {"/dev/serial/../sda", std::nullopt},
        {"COM0", std::nullopt},
        {"COMX", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ports.devicePath(c.name), c.expected) << c.name;
    // A mapping made in code is refused at once with an exception, unlike the same path read from
    // the station file, which leaves the name without a device.
    EXPECT_THROW(ports.map("COM7", "relative/path"), std::invalid_argument);
    EXPECT_THROW(ports.map("COM7", "/dev/watchdog"), std::invalid_argument);
    EXPECT_FALSE(serialDeviceExists("/dev/null")); // refused before anything is opened
}

TEST_F(SerialPortTest, SettingsRoundTripThroughTheStationFile)
{
    SerialPort a("ComPortBalanca");
    a.setSettings({.port = "COM7",
                   .baudRate = 14400,
                   .dataBits = 7,
                   .stopBits = StopBits::OneAndHalf,
                   .parity = Parity::Mark,
                   .flowControl = FlowControl::Software});
    a.storeSettings(path("PORT.INI"));

    SerialPort b("ComPortLeitor");
    // A rate outside the fixed list is stored as BaudRate=Custom with the number in
    // CustomBaudRate; effectiveBaudRate() gives 31250 again after loading.
    b.setBaudRate(31250); // custom rate
    // Both ports store into one file under their own names, so this save must keep the section
    // written by the first.
    b.storeSettings(path("PORT.INI"));

    const IniFile ini = IniFile::load(path("PORT.INI"));
    EXPECT_EQ(ini.value("ComPortBalanca", "BaudRate"), "14400");
    EXPECT_EQ(ini.value("ComPortBalanca", "StopBits"), "1.5");
    EXPECT_EQ(ini.value("ComPortBalanca", "Parity"), "Mark");
    EXPECT_EQ(ini.value("ComPortBalanca", "FlowControl"), "Software");
    EXPECT_EQ(ini.value("ComPortLeitor", "BaudRate"), "Custom");
    EXPECT_EQ(ini.value("ComPortLeitor", "CustomBaudRate"), "31250");

    SerialPort c("ComPortBalanca");
    c.loadSettings(path("PORT.INI"));
    EXPECT_EQ(c.settings(), a.settings());
    SerialPort d("ComPortLeitor");
    d.loadSettings(path("PORT.INI"));
    EXPECT_EQ(d.settings().effectiveBaudRate(), 31250);
}

TEST_F(SerialPortTest, MalformedStoredSettingIsRefusedAndChangesNothing)
{
    IniFile ini;
    ini.setValue("ComPort3", "Port", "COM9");
    ini.setValue("ComPort3", "BaudRate", "9600");
    // This is the only value that is refused. The valid Port entry before it must not take effect
    // either: p keeps COM2 instead of moving to COM9, so a load applies all settings or none.
    ini.setValue("ComPort3", "DataBits", "9");
    SerialPort p("ComPort3");
    p.setPort("COM2");
    EXPECT_THROW(p.loadSettings(ini), SerialPortError);
    EXPECT_EQ(p.port(), "COM2");

    SerialPort missing("ComPortOutro");
    // A missing section is no error, which lets a port run on its defaults until something has
    // been stored for it.
    missing.loadSettings(ini); // no section: settings stay
    EXPECT_EQ(missing.settings(), SerialSettings{});
}

TEST_F(SerialPortTest, OpensPtyWithSettingsAndCarriesFramesBothWays)
{
    PtyPair pty;
    StationPorts ports;
    // Gives COM3 the terminal's slave side; the test keeps the other end and plays the device.
    ports.map("COM3", pty.slavePath());

    SerialPort port("ComPortBalanca");
    port.setPort("COM3");
    port.setBaudRate(4800);
    port.setDataBits(7);
    port.setParity(Parity::Even);
    port.setStopBits(StopBits::Two);
    port.setFlowControl(FlowControl::Hardware);
    port.open(ports);
    ASSERT_TRUE(port.connected());
    EXPECT_EQ(port.devicePath(), pty.slavePath());

    // A pty keeps speed, stop bits and flow control; it always reports 8 bits without parity,
    // so those two are read from the port as applied.
    const termios t = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), B4800);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    // Hardware flow control shows as CRTSCTS and two stop bits as CSTOPB in the terminal's control
    // flags.
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(port.qtPort()->dataBits(), QSerialPort::Data7);
    EXPECT_EQ(port.qtPort()->parity(), QSerialPort::EvenParity);

    pty.write("\x02  12.345kg\x03");
    std::string got;
    // The frame is 12 bytes long and may arrive in pieces, so reading goes on until all are there.
    // A wait that times out, or 50 rounds, ends the loop and leaves the comparison to fail.
    for (int i = 0; i < 50 && got.size() < 12 && port.waitForReadyRead(1000); ++i)
        got += port.readAll().toStdString();
    EXPECT_EQ(got, "\x02  12.345kg\x03");

    port.write("ACK\r");
    // write() only puts the bytes into the port's buffer; without a running event loop, this wait
    // is what sends them.
    ASSERT_TRUE(port.waitForBytesWritten(1000));
    EXPECT_EQ(pty.read(4), "ACK\r");

    port.close();
    EXPECT_FALSE(port.connected());
}

TEST_F(SerialPortTest, MissingPortIsAnErrorOfThePort)
{
    StationPorts ports;
    // An empty path takes COM4 off the station, so opening it fails instead of trying the default
    // device.
    ports.map("COM4", "");
    SerialPort port("ComPortBalanca");
    port.setPort("COM4");
    EXPECT_THROW(port.open(ports), SerialPortError);
    port.setPort("/dev/kovra-no-such-device");
    EXPECT_THROW(port.open(ports), SerialPortError);
    EXPECT_FALSE(serialDeviceExists("/dev/kovra-no-such-device"));
    EXPECT_FALSE(serialDeviceExists("/etc/passwd"));
    PtyPair pty;
    // An existing terminal is accepted, which shows that the refusals above do not come from
    // rejecting everything.
    EXPECT_TRUE(serialDeviceExists(pty.slavePath()));
}

TEST_F(SerialPortTest, DataPacketCutsFramesBetweenStartAndStop)
{
    PtyPair pty;
    StationPorts ports;
    ports.map("COM1", pty.slavePath());
    SerialPort port("ComPortLeitor");
    port.setPort("COM1");
    port.open(ports);

    DataPacket packet;
    // From here the packet takes the port's incoming data itself, so the test only waits and never
    // calls readAll().
    packet.setPort(&port);
    packet.setStartString("\x02");
    packet.setStopString("\r\n");
    std::vector<std::string> got;
    QObject::connect(&packet, &DataPacket::packet, [&](const QByteArray& d) { got.push_back(d.toStdString()); });

    // The literals are split after \x02 because a hex escape takes in every hex digit that
    // follows; "\x0212" would be read as one character. The bytes before the first start string
    // belong to no frame and are dropped.
    pty.write("noise\x02"
              "7891234567895\r\n\x02"
              "12");
    // Completes the second frame across two writes: "12" is held until "34" and the stop string
    // arrive, giving "1234".
    pty.write("34\r\n");
    // Each wait lets the port deliver data to the packet; the loop ends at two frames or at the
    // first time-out.
    for (int i = 0; i < 50 && got.size() < 2; ++i)
        if (!port.waitForReadyRead(1000))
            break;
    EXPECT_EQ(got, (std::vector<std::string>{"7891234567895", "1234"}));
}

TEST(DataPacketTest, TableOfFeeds)
{
    struct Case {
        const char* start;
        const char* stop;
        std::vector<std::string> chunks;
        std::vector<std::string> packets;
        bool include = false; // packets keep their start and stop strings
    };
    // Without a start string a frame begins right after the previous stop: "abc\rde" then "f\r"
    // gives abc and def. With neither string each chunk is a packet. With a start but no stop, a
    // chunk counts from its start string on, so "cd" without an S yields nothing. In the \x02 case
    // the final \x02 opens a frame that never ends, and nothing is emitted for it.
    const Case cases[] = {
        {"", "\r", {"abc\rde", "f\r"}, {"abc", "def"}},
        {"", "", {"abc", "de"}, {"abc", "de"}},
        {"<", ">", {"x<a", "b><", "c>"}, {"ab", "c"}},
        {"<<", ">", {"x<", "<ab>"}, {"ab"}}, // start string split between chunks
        {"S", "", {"xxSab", "cd"}, {"ab"}},  // no stop: chunk after the start
        {"\x02", "\x03", {"x\x02S 12", "3\x03\x02"}, {"\x02S 123\x03"}, true},
        {"<<", ">", {"x<", "<ab>"}, {"<<ab>"}, true},
        {"S", "", {"xxSab", "cd"}, {"Sab"}, true},
        {"", "\r", {"ab\r"}, {"ab\r"}, true},
    };
    for (const Case& c : cases) {
        // A new packet for each case keeps an unfinished frame from running into the next one.
        DataPacket p;
        p.setStartString(c.start);
        p.setStopString(c.stop);
        p.setIncludeStrings(c.include);
        std::vector<std::string> got;
        QObject::connect(&p, &DataPacket::packet, [&](const QByteArray& d) { got.push_back(d.toStdString()); });
        for (const auto& chunk : c.chunks)
            p.feed(QByteArray::fromStdString(chunk));
        EXPECT_EQ(got, c.packets) << c.start << " " << c.stop << " include " << c.include;
    }
}

TEST(IniFileTest, ReadsCaseInsensitivelyAndKeepsValues)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("PORT.INI").toStdString();
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text mixes what a station file may contain: a byte order mark, a comment, spaces
        // around '=', both kinds of line ending and a section name in lower case.
        f.write(
            "\xEF\xBB\xBF[ComPortBalanca]\r\n; station\r\nPort = COM2\r\nBaudRate=9600\r\n\r\n[portas]\nCOM1=/dev/pts/3\n");
    }
    IniFile ini = IniFile::load(file);
    EXPECT_EQ(ini.value("COMPORTBALANCA", "port"), "COM2");
    EXPECT_EQ(ini.value("PORTAS", "com1"), "/dev/pts/3");
    // A missing key gives an empty optional, which differs from a key stored with an empty value.
    EXPECT_FALSE(ini.value("ComPortBalanca", "Parity"));
    // A line break inside a value would split the entry in the file, so it is refused when set.
    EXPECT_THROW(ini.setValue("A", "B", "line\nbreak"), std::invalid_argument);
    // Differs from the stored key only in case, so it updates that entry; the key keeps its
    // spelling "Port" and its place before BaudRate.
    ini.setValue("ComPortBalanca", "PORT", "COM5");
    ini.save(file);
    EXPECT_EQ(IniFile::load(file).value("ComPortBalanca", "Port"), "COM5");
    EXPECT_EQ(IniFile::load(file).keys("ComPortBalanca"), (std::vector<std::string>{"Port", "BaudRate"}));
}

// A save that would write what the file holds leaves the file as it is (same file, same times);
// one that changes it, or a file of other bytes with the same settings, replaces it.
TEST(IniFileTest, ASaveOfTheSameContentLeavesTheFileUntouched)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("PORTIMPRESSORA.INI").toStdString();
    IniFile ini;
    ini.setValue("F_Recepcao_Produto_Detalhe", "PORTIMPRESSORA", "LPT1");
    ini.save(file);
    // Identifies the file by inode and modification time: replacing it changes the inode, writing
    // in place changes the time. The check is an EXPECT because the lambda returns a value, which
    // ASSERT does not allow.
    auto estado = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return std::tuple(st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    };
    // An old file, so that a rewrite would show in its times.
    const timespec antes[2] = {{1000000000, 0}, {1000000000, 0}};
    // The pair sets access and modification time, in that order, to a moment long past.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), antes, 0), 0);
    const auto original = estado();
    IniFile::load(file).save(file);
    EXPECT_EQ(estado(), original) << "unchanged content rewritten";

    ini.setValue("F_Recepcao_Produto_Detalhe", "PORTIMPRESSORA", "LPT2");
    ini.save(file);
    EXPECT_NE(estado(), original);
    EXPECT_EQ(IniFile::load(file).value("F_Recepcao_Produto_Detalhe", "PORTIMPRESSORA"), "LPT2");

    // The same settings written otherwise (no blank line after the section): written again in
    // the file's own form.
    {
        // The block closes the file before the save below, so that all its bytes are written by
        // then.
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[F_Recepcao_Produto_Detalhe]\r\nPORTIMPRESSORA=LPT2\r\n");
    }
    // ini still holds LPT2, the same setting as the file, so only a comparison of the bytes can
    // tell that a rewrite is due.
    ini.save(file);
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), ini.text());
}

} // namespace
