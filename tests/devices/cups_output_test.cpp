// Label output through a private CUPS scheduler: the station's mapping names no spool folder.
#include "devices/labels/U_EtiquetaZPL.h"
#include "devices/labels/label_file_output.h"
#include "platform/db/errors.h"
#include "station_fixture.h"
#include "support/cups_fixture.h"

using namespace kovra;
using namespace kovra::devices;

namespace {

class CupsOutputTest : public kovra::testing::StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        setSpoolFolder("");
    }
};

TEST_F(CupsOutputTest, RawJobAndFileJobLandByteForByte)
{
    kovra::testing::PrivateCupsd cups({{"Escritorio", true}, {"Generic_Text_Only"}});
    if (!cups.running())
        GTEST_SKIP() << cups.failure();

    const std::string zpl = "^XA^CI28^FO20,20^FD" + std::string("A\xc3\xa7\xc3\xa3o") + "^FS^XZ";
    EnviaTextoImpressora(zpl, "GENERIC");
    // The scheduler works through the job on its own, so the output is read only once it is idle.
    ASSERT_TRUE(cups.waitForIdle());
    EXPECT_EQ(cups.output("Generic_Text_Only"), zpl); // RAW, nothing added
    // The label addressed to "GENERIC" came out of the Generic_Text_Only queue, and the station's
    // spooler reports that same queue as its current printer.
    EXPECT_EQ(CurrentPrinter::name(*stationSpooler(MapaPortasEstacao())), "Generic_Text_Only");

    // Sized: the job ends in a NUL and a 0xFF byte, which a plain literal would cut at the NUL.
    const std::string trabalho("L1\r\nL2 \xe7\r\n\x1b@\x00\xff", 14);
    std::vector<std::string> mensagens;
    EXPECT_EQ(ImprimeArquivoSpool(file("trabalho.prn", trabalho), "Escritorio",
                                  [&](const std::string& t, int) { mensagens.push_back(t); }),
              0);
    ASSERT_TRUE(cups.waitForIdle());
    EXPECT_TRUE(mensagens.empty());
    // Compares all 14 bytes: 4 for the first line, 6 for the second, then ESC, @, NUL and 0xFF.
    EXPECT_EQ(cups.output("Escritorio"), trabalho);
}

TEST_F(CupsOutputTest, AMissingPrinterIsReported)
{
    kovra::testing::PrivateCupsd cups({{"Escritorio", true}});
    if (!cups.running())
        GTEST_SKIP() << cups.failure();
    std::vector<std::pair<std::string, int>> mensagens;
    // Only Escritorio exists here, so the job for Zebra fails. The IPP status comes back as the
    // return value, and the text goes through the callback.
    const int codigo = ImprimeArquivoSpool(file("t.prn", "X"), "Zebra",
                                           [&](const std::string& t, int f) { mensagens.emplace_back(t, f); });
    EXPECT_EQ(codigo, IPP_STATUS_ERROR_NOT_FOUND);
    ASSERT_EQ(mensagens.size(), 1u);
    // rfind with position 0 tests the prefix only; the message may go on after it.
    EXPECT_EQ(mensagens[0].first.rfind("Impressora Padrão não localizada !", 0), 0u);
    EXPECT_EQ(mensagens[0].second, 9);
}

TEST_F(CupsOutputTest, NoSchedulerAtAllIsAnErrorOfTheLabel)
{
    kovra::testing::EnvVar servidor("CUPS_SERVER", tmp_.filePath("sem-cupsd.sock").toStdString());
    // Makes libcups drop the server it has in use and look it up again, which now finds the
    // CUPS_SERVER path set above.
    cupsSetServer(nullptr);
    EXPECT_THROW(EnviaTextoImpressora("^XA^XZ", "GENERIC"), OperatorError);
    // Drops the socket path again, so that later CUPS calls in this process do not keep using it.
    cupsSetServer(nullptr);
}

} // namespace
