#include "devices/pty_pair.h"
#include "platform/devices/port_writer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <termios.h>
#include <thread>

using namespace kovra::devices;
using kovra::testing::PtyPair;

namespace {

StationPorts mapped(std::initializer_list<std::pair<const char*, std::string>> ports)
{
    IniFile ini;
    for (const auto& [name, path] : ports)
        ini.setValue(StationPorts::kSection, name, path);
    return StationPorts(ini);
}

TEST(PortWriterTest, TerminalGoesRawSoBytesLeaveUntranslated)
{
    PtyPair pty;
    // The line starts in the terminal's usual cooked mode, where LF would leave as CR LF.
    termios t = pty.lineSettings();
    t.c_oflag |= OPOST | ONLCR;
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    ::close(fd);

    const StationPorts ports = mapped({{"LPT1", pty.slavePath()}});
    const QByteArray label("^XA\n^FDAção^FS\r\n^XZ\xff", 23);
    writeToPort(ports, "lpt1", label); // port names match without regard to case
    EXPECT_EQ(pty.read(static_cast<std::size_t>(label.size())), label.toStdString());
    EXPECT_FALSE(pty.lineSettings().c_oflag & OPOST);
}

TEST(PortWriterTest, PrnExistsOnlyWhenMapped)
{
    PtyPair pty;
    EXPECT_EQ(StationPorts().devicePath("PRN"), std::nullopt);
    const StationPorts ports = mapped({{"PRN", pty.slavePath()}});
    writeToPort(ports, "prn", "x");
    EXPECT_EQ(pty.read(1), "x");
}

TEST(PortWriterTest, OnlyDevicesOfTheMappingAreOpened)
{
    QTemporaryDir dir;
    const std::string plain = dir.filePath("LPT1").toStdString();
    const StationPorts ports = mapped({{"LPT1", plain}, {"LPT2", "/dev/pts/99999"}, {"COM1", ""}});
    for (const char* name : {"LPT1", "LPT2", "COM1", "GENERIC", "../LPT1", "/dev/null"}) {
        try {
            writeToPort(ports, name, "x");
            ADD_FAILURE() << name << " was written";
        } catch (const PortError& e) {
            EXPECT_EQ(e.stage(), PortError::Stage::Open) << name;
        }
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(plain))); // no ordinary file is ever created
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace

namespace {

// A printer that stops taking data: the write gives up after the station's time-out, says so,
// and the port can be opened again at once; a printer that reads slowly but steadily is waited for.
TEST(PortWriterTest, APortThatTakesNoDataFailsAfterTheTimeOutAndOneThatReadsIsWaitedFor)
{
    PtyPair pty;
    IniFile ini;
    ini.setValue(StationPorts::kSection, "LPT1", pty.slavePath());
    ini.setValue("ENVIO", "TEMPO_LIMITE", "1");
    const StationPorts ports(ini);
    EXPECT_EQ(ports.writeTimeout(), std::chrono::seconds(1));
    EXPECT_EQ(StationPorts().writeTimeout(), std::chrono::seconds(StationPorts::kDefaultWriteTimeoutSeconds));

    const QByteArray grande(1 << 20, 'F');
    const auto inicio = std::chrono::steady_clock::now();
    try {
        writeToPort(ports, "LPT1", grande);
        FAIL() << "a port nobody reads took 1 MiB";
    } catch (const PortError& e) {
        EXPECT_EQ(e.stage(), PortError::Stage::Write);
        EXPECT_TRUE(e.timedOut());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));

    // The same amount, read as it comes, goes through.
    while (!pty.read(1 << 16, 50).empty()) {
    }
    std::string recebido;
    std::thread leitor([&] {
        while (recebido.size() < static_cast<std::size_t>(grande.size())) {
            const std::string b = pty.read(1 << 16, 3000);
            if (b.empty())
                break;
            recebido += b;
        }
    });
    EXPECT_NO_THROW(writeToPort(ports, "LPT1", grande));
    leitor.join();
    EXPECT_EQ(recebido.size(), static_cast<std::size_t>(grande.size()));
}

} // namespace
