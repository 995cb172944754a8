// kovra-host reception weighing on the scale the operator picks: the network scale of the demo
// station served on its loopback port, the host as its own process on a copy of the demo plant.
#include "support/host_process.h"

#include <QFile>
#include <QTcpServer>

namespace kovra::test {
namespace {

class HostScale : public DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        frames = QString::fromStdString(path + "-frames.txt");
        QFile f(frames);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // no reader frames: the scale does the work
        picture = QString::fromStdString(path + "-810.png");
        labels = QString::fromStdString(path + "-810.out");
    }
    // The network scale (item 2) listens on `port` in this copy of the plant.
    void portaDaBalancaRede(int port)
    {
        auto other = connection->openSibling();
        other->execute("UPDATE KOVRA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P WHERE ID_PARAMETRO_BALANCA_ITEM = 2",
                       {{"P", port}});
    }
    std::pair<int, std::string> run(const QStringList& args)
    {
        QStringList todos{"--user",       "KOVRA", "--open",    "810",        "--reader-frames", frames,
                          "--screenshot", picture, "--station", "KOVRA-DEMO", "--unattended"};
        todos << args;
        return RodaHost("reception", path, todos);
    }
    QStringList pesagem() const
    {
        return {"--choose-scale",
                "2",
                "--print-labels",
                "1",
                "--entry-form",
                "B",
                "--product",
                "1001",
                "--auto-weigh",
                "--scale-sim",
                "0x3,20,650x5,0x3,19,800x5",
                "--labels",
                labels};
    }
    // The run's output and the plant after it: two boxes of 20,650 and 19,800 kg gross, two labels.
    void confereDuasCaixas(const std::string& out)
    {
        EXPECT_NE(out.find("itens da recepção 810: 2"), std::string::npos) << out;
        auto pesos = connection->openSibling()->execute(
            "SELECT PESO + TARA_TOTAL FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 810 ORDER BY 1 DESC");
        ASSERT_EQ(pesos.rows.size(), 2u) << out;
        EXPECT_NEAR(*pesos.rows[0][0].number(), 20.65, 1e-9);
        EXPECT_NEAR(*pesos.rows[1][0].number(), 19.8, 1e-9);
        QFile l(labels);
        ASSERT_TRUE(l.open(QIODevice::ReadOnly)) << out;
        EXPECT_EQ(l.readAll().count("^XZ"), 2);
        EXPECT_TRUE(QFile::exists(picture));
    }
    QString frames, picture, labels;
};

TEST_F(HostScale, TheChosenNetworkScaleWeighsTwoBoxesIntoTheReception)
{
    // A free loopback port for this run (the demo's 4001 may be another run's).
    int port = 0;
    {
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
        port = livre.serverPort();
    }
    portaDaBalancaRede(port);
    const auto [rc, out] = run(pesagem());
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("balança escolhida: BALANCA REDE"), std::string::npos) << out;
    EXPECT_NE(out.find("balança simulada em 127.0.0.1:" + std::to_string(port)), std::string::npos) << out;
    confereDuasCaixas(out);
}

// Without a choice the station's default scale, the serial one, is weighed on (its port on a
// pseudo-terminal).
TEST_F(HostScale, WithoutAChoiceTheDefaultSerialScaleWeighs)
{
    QStringList args = pesagem();
    args.erase(args.begin(), args.begin() + 2); // no --choose-scale
    const auto [rc, out] = run(args);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("balança simulada em"), std::string::npos) << out;
    confereDuasCaixas(out);
}

TEST_F(HostScale, ABusyPortOfTheNetworkScaleIsSaidPlainly)
{
    QTcpServer ocupado;
    ASSERT_TRUE(ocupado.listen(QHostAddress::LocalHost, 0));
    portaDaBalancaRede(ocupado.serverPort());
    const auto [rc, out] = run(pesagem());
    EXPECT_NE(rc, 0) << out;
    EXPECT_NE(out.find("port " + std::to_string(ocupado.serverPort()) + " is busy"), std::string::npos) << out;
    EXPECT_FALSE(QFile::exists(picture));
}

} // namespace
} // namespace kovra::test
