#include "platform/devices/cups_spooler.h"
#include "platform/devices/current_printer.h"
#include "platform/devices/spool_folder.h"
#include "support/cups_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using namespace kovra::devices;

namespace {

std::string readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

class FolderSpoolerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* p : {"Escritorio", "Generic %2F Text Only", "Zebra"})
            ASSERT_TRUE(QDir(dir.path()).mkdir(p));
        CurrentPrinter::reset();
    }
    void TearDown() override { CurrentPrinter::reset(); }
    QTemporaryDir dir;
    FolderSpooler spooler{dir.path().toStdString() + "/", "Escritorio"};
};

TEST_F(FolderSpoolerTest, JobsAreNumberedFilesWithTheBytesAndNoLeftovers)
{
    EXPECT_EQ(spooler.printers(), (std::vector<std::string>{"Escritorio", "Generic / Text Only", "Zebra"}));
    EXPECT_EQ(spoolDocument(spooler, "Generic / Text Only", "t", kFormatoRaw, QByteArray("^XA\0^XZ", 7)), 1);
    EXPECT_EQ(spoolDocument(spooler, "Generic / Text Only", "t", kFormatoRaw, "second"), 2);
    const QDir folder(dir.filePath("Generic %2F Text Only"));
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), (QStringList{"000001.job", "000002.job"}));
    EXPECT_EQ(readFile(folder.filePath("000001.job")), std::string("^XA\0^XZ", 7));
    EXPECT_EQ(readFile(folder.filePath("000002.job")), "second");
}

TEST_F(FolderSpoolerTest, AnUnfinishedJobLeavesNothing)
{
    {
        auto job = spooler.createJob("Zebra", "t");
        job->startDocument("t", kFormatoRaw);
        job->write("half");
    }
    EXPECT_TRUE(QDir(dir.filePath("Zebra")).entryList(QDir::Files).isEmpty());
}

TEST_F(FolderSpoolerTest, ConcurrentJobsNeverShareANumber)
{
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            FolderSpooler own(dir.path().toStdString(), "");
            for (int i = 0; i < 10; ++i)
                spoolDocument(own, "Zebra", "t", kFormatoRaw, QByteArray::number(t * 100 + i));
        });
    for (auto& th : threads)
        th.join();
    const QStringList jobs = QDir(dir.filePath("Zebra")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(jobs.size(), 40);
    EXPECT_EQ(jobs.first(), "000001.job");
    EXPECT_EQ(jobs.last(), "000040.job");
}

TEST_F(FolderSpoolerTest, FailuresNameTheirStage)
{
    try {
        spooler.createJob("Nenhuma", "t");
        ADD_FAILURE();
    } catch (const SpoolError& e) {
        EXPECT_EQ(e.stage(), SpoolError::Stage::Open);
        EXPECT_EQ(e.code(), ENOENT);
    }
    for (const char* bad : {"..", ".", ""})
        EXPECT_THROW(spooler.checkPrinter(bad), SpoolError) << bad;

    // A folder nobody may write into (a kernel folder: not even root may).
    ASSERT_TRUE(QFile::link("/sys/kernel", dir.filePath("SomenteLeitura")));
    try {
        spooler.createJob("SomenteLeitura", "t");
        ADD_FAILURE();
    } catch (const SpoolError& e) {
        EXPECT_EQ(e.stage(), SpoolError::Stage::Create);
        EXPECT_NE(e.code(), 0);
    }
}

TEST_F(FolderSpoolerTest, CurrentPrinterMovesOnlyOnAMatch)
{
    EXPECT_EQ(CurrentPrinter::name(spooler), "Escritorio");
    EXPECT_EQ(CurrentPrinter::selectContaining(spooler, "generic"), "Generic / Text Only");
    EXPECT_EQ(CurrentPrinter::selectContaining(spooler, "Nada"), "Generic / Text Only"); // stays
    EXPECT_EQ(CurrentPrinter::name(spooler), "Generic / Text Only");
    CurrentPrinter::reset();
    EXPECT_EQ(CurrentPrinter::selectContaining(spooler, "Nada"), "Escritorio");
}

TEST(StationSpoolerTest, TheMappingChoosesTheBackEnd)
{
    IniFile ini;
    EXPECT_TRUE(dynamic_cast<CupsSpooler*>(stationSpooler(StationPorts(ini)).get()));
    ini.setValue("SPOOL", "PASTA", "/var/tmp/etiquetas");
    ini.setValue("SPOOL", "PADRAO", "Escritorio");
    auto s = stationSpooler(StationPorts(ini));
    auto* folder = dynamic_cast<FolderSpooler*>(s.get());
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->folder(), "/var/tmp/etiquetas");
    EXPECT_EQ(folder->defaultPrinter(), "Escritorio");
}

TEST(CupsSpoolerTest, PrintersDefaultAndJobsOnAPrivateScheduler)
{
    kovra::testing::PrivateCupsd cups({{"Escritorio", true}, {"Generic_Text_Only"}, {"Parada", false, false}});
    if (!cups.running())
        GTEST_SKIP() << cups.failure();
    CupsSpooler spooler;
    EXPECT_EQ(spooler.printers(), (std::vector<std::string>{"Escritorio", "Generic_Text_Only", "Parada"}));
    EXPECT_EQ(spooler.defaultPrinter(), "Escritorio");

    const QByteArray bytes = QByteArray("^XA^FO10,10^FDA\xc3\xa7\xc3\xa3o^FS^XZ") + QByteArray("\x00\xff", 2);
    const int id = spoolDocument(spooler, "Generic_Text_Only", "t", kFormatoRaw, bytes);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(cups.waitForJob(id));
    EXPECT_EQ(cups.output("Generic_Text_Only"), bytes.toStdString());

    try {
        spooler.createJob("Nenhuma", "t");
        ADD_FAILURE();
    } catch (const SpoolError& e) {
        EXPECT_EQ(e.stage(), SpoolError::Stage::Open);
        EXPECT_EQ(e.code(), IPP_STATUS_ERROR_NOT_FOUND);
    }
    try {
        spooler.createJob("Parada", "t"); // not accepting jobs
        ADD_FAILURE();
    } catch (const SpoolError& e) {
        EXPECT_EQ(e.stage(), SpoolError::Stage::Create);
        EXPECT_EQ(e.code(), IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
    }
}

} // namespace
