// kovra-host reception: the host's side of a reception at a station, run as its own process on a
// copy of the demo plant.
#include "list_fixture.h"

#include "support/host_process.h"

#include <QFile>

using namespace kovra;
using namespace kovra::test;

namespace {

class HostReception : public ReceptionList {
protected:
    // Runs kovra-host reception with args after the database; exit code, output and errors.
    std::pair<int, std::string> run(const QStringList& args) { return RodaHost("reception", path, args); }

    void SetUp() override
    {
        ReceptionList::SetUp();
        std::filesystem::create_directories(path + "-tmp");
        frames = QString::fromStdString(path + "-frames.txt");
        QFile f(frames);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("00000101\n00000102\n");
        f.close();
        picture = QString::fromStdString(path + "-detalhe.png");
    }

    QString frames, picture;
};

TEST_F(HostReception, RefusesWhatItCannotOpen)
{
    addReception(100, "E", "L");
    struct Case {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"--user", "KOVRA", "--open", "777", "--reader-frames", frames, "--screenshot", picture}, "no reception 777"},
        {{"--user", "KOVRA", "--open", "100", "--reader-frames", frames, "--screenshot", picture, "--station", "OUTRA"},
         "station OUTRA has no reader port for company 1"},
        {{"--user", "KOVRA", "--open", "100", "--reader-frames", "/nao/existe", "--screenshot", picture},
         "cannot read /nao/existe"},
        {{"--user", "KOVRA", "--open", "100", "--screenshot", picture}, "usage: kovra-host reception"},
    };
    for (const auto& c : cases) {
        const auto [rc, out] = run(c.args);
        EXPECT_NE(rc, 0) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    EXPECT_FALSE(QFile::exists(picture));
}

// The reception is chosen in the list as the operator would; with no detail window for its type
// in the library, nothing opens and the reader's frames are not sent.
TEST_F(HostReception, OpensTheReceptionThroughTheList)
{
    addReception(100, "E", "L");
    const auto [rc, out] = run({"--user", "KOVRA", "--open", "100", "--reader-frames", frames, "--screenshot", picture,
                                "--station", "KOVRA-DEMO", "--unattended"});
    if (out.find("the list offers no window for its type") != std::string::npos) {
        EXPECT_EQ(rc, 1) << out;
        EXPECT_FALSE(QFile::exists(picture));
        EXPECT_EQ(out.find("> 00000101"), std::string::npos) << out;
    } else {
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("> 00000101"), std::string::npos) << out;
        EXPECT_NE(out.find("> 00000102"), std::string::npos) << out;
        EXPECT_TRUE(QFile::exists(picture));
    }
    EXPECT_NE(out.find("itens da recepção 100:"), std::string::npos) << out;
}

// The demo transfer as the station reads it: the four announced boxes through the list, the detail
// window and its reader, "Imprimir Etiqueta" checked with language 1; the first box read again is
// refused. Four items, four stock boxes, four ZPL labels on the station's printer port.
TEST_F(HostReception, TheDemoTransferBecomesItemsStockBoxesAndLabels)
{
    QFile f(frames);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("00000201001789100000101100214503261210012087\n"
            "00000201002789100000101100208003261210011087\n"
            "00000201003789100000102800249503261211006087\n"
            "00000201004789100000103500251003261211004110\n"
            "00000201001789100000101100214503261210012087\n");
    f.close();
    const QString etiquetas = QString::fromStdString(path + "-etiquetas.out");
    const auto [rc, out] =
        run({"--user", "KOVRA", "--open", "800", "--reader-frames", frames, "--screenshot", picture, "--station",
             "KOVRA-DEMO", "--unattended", "--labels", etiquetas, "--print-labels", "1"});
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("itens da recepção 800: 4"), std::string::npos) << out;
    EXPECT_NE(out.find("Esta etiqueta ja foi recepcionada!"), std::string::npos) << out;
    QFile l(etiquetas);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly)) << out;
    const QByteArray zpl = l.readAll();
    EXPECT_EQ(zpl.count("^XZ"), 4) << zpl.toStdString();
    for (const char* caixa : {"00000201001", "00000201002", "00000201003", "00000201004"})
        EXPECT_TRUE(zpl.contains(caixa)) << caixa;
}

} // namespace
