// kovra-host reception feeds the station's reader from a thread of its own: a frame longer than the
// pseudo-terminal's buffer no longer waits for the window that must read it.
#include "list_fixture.h"

#include "support/host_process.h"

#include <QFile>

using namespace kovra;
using namespace kovra::test;

namespace {

class HostReaderFrames : public ReceptionList {};

// The demo transfer with a 12,000-byte line between two of its boxes: the run ends (it is not
// stopped), both boxes are received, and the long line reaches the window whole and is refused
// as no layout's code.
TEST_F(HostReaderFrames, ALineOf12000BytesDoesNotHoldTheRun)
{
    std::filesystem::create_directories(path + "-tmp");
    const QString frames = QString::fromStdString(path + "-frames.txt");
    {
        QFile f(frames);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("00000201001789100000101100214503261210012087\n" + QByteArray(12000, '7') + "\n" +
                "00000201002789100000101100208003261210011087\n");
    }
    const QString picture = QString::fromStdString(path + "-detalhe.png");
    const auto [rc, out] = RodaHost("reception", path,
                                    {"--user", "KOVRA", "--open", "800", "--reader-frames", frames, "--screenshot",
                                     picture, "--station", "KOVRA-DEMO", "--unattended"});
    ASSERT_NE(out, "timeout") << "the run was held";
    EXPECT_EQ(rc, 0) << out;
    // The window read it whole, as one code of 12,000 positions.
    EXPECT_NE(out.find("Código de Barras lido com 12000 posições."), std::string::npos) << out.substr(0, 3000);
    EXPECT_NE(out.find("itens da recepção 800: 2"), std::string::npos) << out;
}

} // namespace
