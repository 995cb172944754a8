// The printer port a host command captures: what the printer side gets is in the file as it
// arrives, not only once the command ends.
#include "port_capture.h"

#include "common/RotinasPeriferico.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace kovra;

namespace {

std::string contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Looks until the file holds want (at most 10 s).
bool holds(const QString& path, const std::string& want)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (contents(path) != want && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return contents(path) == want;
}

void send(const std::string& device, const std::string& bytes)
{
    const int fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << device;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(PortCapture, WritesWhatThePrinterGetsAsItArrives)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("lpt1.out");
    host::PortCapture capture("LPT1", "");
    const auto device = MapaPortasEstacao().devicePath("LPT1");
    ASSERT_TRUE(device.has_value());
    send(*device, "^XA^FDcaixa 1^FS^XZ");
    capture.writeAsReceived(file.toStdString()); // what came before is written first
    EXPECT_TRUE(holds(file, "^XA^FDcaixa 1^FS^XZ")) << contents(file);
    send(*device, "^XA^FDcaixa 2^FS^XZ");
    EXPECT_TRUE(holds(file, "^XA^FDcaixa 1^FS^XZ^XA^FDcaixa 2^FS^XZ")) << "before the run ends: " << contents(file);
    EXPECT_EQ(capture.received(), "^XA^FDcaixa 1^FS^XZ^XA^FDcaixa 2^FS^XZ");
    EXPECT_EQ(contents(file), "^XA^FDcaixa 1^FS^XZ^XA^FDcaixa 2^FS^XZ");
}

TEST(PortCapture, AFileThatCannotBeMadeIsRefused)
{
    host::PortCapture capture("LPT1", "");
    EXPECT_THROW(capture.writeAsReceived("/nonexistent-folder/lpt1.out"), std::runtime_error);
}

} // namespace
