// Simulated scales over a pseudo-terminal and over loopback TCP, read as the reception reads
// them: serial packets that keep their start and end bytes, socket chunks framed by the parser.
#include "devices/scale/U_RotinaBalanca.h"

#include "devices/device_test_support.h"
#include "devsim/loopback_device.h"
#include "devsim/scale_sim.h"
#include "platform/devices/data_packet.h"
#include "platform/devices/serial_port.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::devsim;
using kovra::testing::waitFor;

namespace {

// Compared exactly, without tolerance: a parsed "12,345" must be the same long double as the
// literal 12.345L.
struct Lido {
    long double peso;
    bool estavel;
    friend bool operator==(const Lido&, const Lido&) = default;
};

// Lets gtest print a readable value on failure, such as "12.345 S". The stream shows about six
// digits, so two unequal weights can print alike.
std::ostream& operator<<(std::ostream& o, const Lido& l)
{
    return o << static_cast<double>(l.peso) << (l.estavel ? " S" : " N");
}

// 12,345 in motion then settled twice, junk, 0,5 settled.
std::vector<QByteArray> sequencia(const ScaleSim& sim)
{
    auto f = sim.frames(parseWeights("12,345x3"));
    f.push_back(sim.junkFrame());
    f.push_back(sim.frame(0.5L));
    return f;
}

// One entry per frame. The fourth is the junk frame: it keeps the last weight, 12.345, but clears
// the stable flag.
const std::vector<Lido> kEsperado = {
    {12.345L, false}, {12.345L, true}, {12.345L, true}, {12.345L, false}, {0.5L, true}};

class ScaleOverPty : public ::testing::TestWithParam<const char*> {};

TEST_P(ScaleOverPty, PacketsGiveTheWeights)
{
    kovra::testing::ensureCoreApplication();
    // Declared before the port so that it is destroyed after it, and the line outlives its user.
    kovra::testing::PtyPair pty;
    const TParametrizacaoPeriferico p = kovra::testing::escalaDemo();
    devices::StationPorts portas;
    portas.map("COM1", pty.slavePath());
    devices::SerialPort porta("ComPortBalanca");
    porta.setPort("COM1");
    porta.open(portas);
    devices::DataPacket pacote;
    pacote.setStartString(QByteArray(1, '\x02'));
    pacote.setStopString(QByteArray(1, '\x03'));
    // The parser is given the frame with its start and end bytes, so the packet must not strip
    // them.
    pacote.setIncludeStrings(true);
    pacote.setPort(&porta);

    TBalanca b;
    AplicaParametrizacao(b, p, true);
    std::vector<Lido> lidos;
    QObject::connect(&pacote, &devices::DataPacket::packet, [&](const QByteArray& q) {
        // The parser holds only the latest reading, so weight and flag are copied before the next
        // packet replaces them.
        b.processarString(q.toStdString());
        lidos.push_back({b.Peso(), b.PesoEstavel()});
    });

    const ScaleSim sim(p, Transport::Serial);
    std::vector<QByteArray> pedacos = chunk(sequencia(sim), parseChunkPlan(GetParam()));
    pedacos.insert(pedacos.begin(), "line noise"); // before any start byte
    for (const QByteArray& c : pedacos) {
        writeFd(pty.masterFd(), c);
        // Lets the port read this piece before the next is written; otherwise the pieces would
        // pile up and the chunk plan would test little.
        QCoreApplication::processEvents();
    }
    // Waits for at least the expected number, so a surplus reading fails the comparison below
    // instead of the wait.
    ASSERT_TRUE(waitFor([&] { return lidos.size() >= kEsperado.size(); }));
    EXPECT_EQ(lidos, kEsperado);
}

INSTANTIATE_TEST_SUITE_P(Chunks, ScaleOverPty, ::testing::Values("whole", "split:5", "pairs", "bytes"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             // gtest names allow no colon.
                             return n == "split:5" ? std::string("split5") : n;
                         });

// The reception's TCP reader: every chunk through geraStringLeitura, drained, each frame parsed;
// a connection made or lost restarts the framing.
struct LeitorTcp {
    // Must stay declared before the socket: members are destroyed in reverse order, and a socket
    // closed by its destructor can still emit disconnected, whose handler uses this object.
    TBalanca balanca;
    QTcpSocket socket;
    std::vector<Lido> lidos;
    explicit LeitorTcp(const TParametrizacaoPeriferico& p)
    {
        AplicaParametrizacao(balanca, p, true);
        QObject::connect(&socket, &QTcpSocket::connected, [this] { balanca.Reinicia(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { balanca.Reinicia(); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            const QByteArray r = socket.readAll();
            // One chunk may hold several frames. The first call adds the bytes, the calls with
            // empty text only take out further frames, and an empty result means that no complete
            // frame is left.
            for (std::string q = balanca.geraStringLeitura(r.toStdString()); !q.empty();
                 q = balanca.geraStringLeitura({})) {
                balanca.processarString(q);
                lidos.push_back({balanca.Peso(), balanca.PesoEstavel()});
            }
        });
    }
    void conecta(quint16 porta) { socket.connectToHost(QHostAddress::LocalHost, porta); }
};

class ScaleOverTcp : public ::testing::TestWithParam<const char*> {};

TEST_P(ScaleOverTcp, ChunksGiveTheWeights)
{
    kovra::testing::ensureCoreApplication();
    const TParametrizacaoPeriferico p = kovra::testing::escalaDemo();
    const ScaleSim sim(p, Transport::Tcp);
    std::vector<QByteArray> frames = sequencia(sim);
    frames.insert(frames.begin(), QByteArray(300, 'j')); // junk first, more than the buffer keeps
    LoopbackDevice escala(chunk(frames, parseChunkPlan(GetParam())), 0, false);
    LeitorTcp leitor(p);
    leitor.conecta(escala.listen(0));
    ASSERT_TRUE(waitFor([&] { return leitor.lidos.size() >= kEsperado.size(); }));
    EXPECT_EQ(leitor.lidos, kEsperado);
}

INSTANTIATE_TEST_SUITE_P(Chunks, ScaleOverTcp, ::testing::Values("whole", "split:5", "pairs", "bytes"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             return n == "split:5" ? std::string("split5") : n;
                         });

TEST(ScaleOverTcpTest, ReconnectMidFrameDropsTheHalfFrame)
{
    kovra::testing::ensureCoreApplication();
    const TParametrizacaoPeriferico p = kovra::testing::escalaDemo();
    const ScaleSim sim(p, Transport::Tcp);
    // Only the first 12 bytes are sent, so this frame never gets its end.
    LoopbackDevice cortada({sim.frame(99.999L).left(12)}, 0, false);
    LoopbackDevice inteira({sim.frame(12.345L)}, 0, false);
    LeitorTcp leitor(p);
    leitor.conecta(cortada.listen(0));
    // Makes sure that the half frame is in the buffer before the cut; an earlier abort would leave
    // nothing to drop and the test would prove nothing.
    ASSERT_TRUE(waitFor([&] { return leitor.balanca.Pendente().size() == 12; }));
    leitor.socket.abort();
    leitor.conecta(inteira.listen(0));
    ASSERT_TRUE(waitFor([&] { return !leitor.lidos.empty(); }));
    // Bytes left from the first connection would run into the new frame; a single clean reading
    // shows that they were dropped.
    EXPECT_EQ(leitor.lidos, (std::vector<Lido>{{12.345L, true}}));
}

} // namespace
