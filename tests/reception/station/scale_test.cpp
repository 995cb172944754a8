// The detail window's scale connection on real transports: a loopback TCP server standing for a
// network scale, a pseudo-terminal standing for a serial one. The reconnection pause runs on the
// manual scheduler.
#include "reception/station/reception_scale.h"

#include "common/Rotinas.h"
#include "devices/pty_pair.h"
#include "devices/station_fixture.h"
#include "platform/db/errors.h"
#include "platform/devices/station_ports.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kovra;
using kovra::reception::ManualScheduler;
using kovra::reception::ReceptionScale;

namespace {

// Each test starts with a network scale pointed at a server in the same process, and nothing
// connected yet. A network test arms the connection, advances relogio past the pause and then lets
// the Qt event loop run through the two waiting helpers.
class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        tmpdir_ = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp_.path().toStdString());
        // Port 0 lets the system pick a free port, so the number can be read only after listen.
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
        p.balancaComunicacao = "I";
        p.balancaIP = "127.0.0.1";
        p.balancaIpPorta = servidor.serverPort();
        balanca.setParametros(p);
    }

    // Waits (bounded) for the server to take a connection; returns it.
    QTcpSocket* aceita(QTcpServer& s)
    {
        // Both ends live in this thread, so the wait has to run the event loop for the connection
        // to arrive. The result is null after 5 seconds without one; otherwise the socket belongs
        // to the server.
        if (!QTest::qWaitFor([&] { return s.hasPendingConnections(); }, 5000))
            return nullptr;
        return s.nextPendingConnection();
    }
    bool conectado()
    {
        // Needed besides aceita: the server can hold the connection before the client's socket has
        // changed state.
        return QTest::qWaitFor([&] { return balanca.ssClientBalanca.state() == QAbstractSocket::ConnectedState; },
                               5000);
    }

    QTemporaryDir tmp_;
    // Made in SetUp, once the folder's path is known. Declared after tmp_, it is destroyed before
    // the folder is removed.
    std::unique_ptr<kovra::testing::EnvVar> tmpdir_;
    // Declared before balanca, whose initializer uses it, and shared with it, so the tests move
    // the very clock the scale waits on.
    std::shared_ptr<ManualScheduler> relogio = std::make_shared<ManualScheduler>();
    ReceptionScale balanca{relogio};
    TParametrizacaoPeriferico p;
    QTcpServer servidor;
};

// The pause is 250 ms: after 249 the socket is still idle, and one more millisecond starts the
// connection.
TEST_F(ScaleTest, TcpConnectsAfterThePauseAndReconnectsWhenDropped)
{
    balanca.InicializaBalanca();
    EXPECT_TRUE(balanca.reconectando());
    relogio->advance(249ms);
    EXPECT_EQ(balanca.ssClientBalanca.state(), QAbstractSocket::UnconnectedState) << "the pause is not over";
    EXPECT_EQ(balanca.Indicador(), "Balança Desativada.");
    relogio->advance(1ms);
    QTcpSocket* primeira = aceita(servidor);
    ASSERT_NE(primeira, nullptr);
    ASSERT_TRUE(conectado());
    EXPECT_EQ(balanca.Indicador(), "Balança Ativada.");

    // Same address, client active: no new connection.
    balanca.ConectaBalanca();
    EXPECT_FALSE(balanca.reconectando());
    EXPECT_EQ(relogio->pending(), 0u);

    // The scale drops the line: the indicator turns off, the next weighing reconnects.
    primeira->disconnectFromHost();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return balanca.ssClientBalanca.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(balanca.Indicador(), "Balança Desativada.");
    balanca.ConectaBalanca();
    balanca.ConectaBalanca(); // a second arming during the pause waits for the same reconnection
    EXPECT_EQ(relogio->pending(), 1u);
    relogio->advance(250ms);
    ASSERT_NE(aceita(servidor), nullptr);
    ASSERT_TRUE(conectado());
    EXPECT_EQ(balanca.Indicador(), "Balança Ativada.");
}

// Only the port differs, and that is enough to count as another address. The old line must be gone
// when ConectaBalanca returns, before the clock moves, while the new one waits for the usual
// pause.
TEST_F(ScaleTest, TcpMovesToANewAddress)
{
    balanca.ConectaBalanca();
    relogio->advance(250ms);
    ASSERT_NE(aceita(servidor), nullptr);
    ASSERT_TRUE(conectado());

    QTcpServer outro;
    ASSERT_TRUE(outro.listen(QHostAddress::LocalHost, 0));
    p.balancaIpPorta = outro.serverPort();
    balanca.setParametros(p);
    balanca.ConectaBalanca();
    EXPECT_EQ(balanca.ssClientBalanca.state(), QAbstractSocket::UnconnectedState) << "dropped before the pause";
    relogio->advance(250ms);
    ASSERT_NE(aceita(outro), nullptr);
    ASSERT_TRUE(conectado());
    EXPECT_EQ(balanca.ssClientBalanca.peerPort(), outro.serverPort());
}

// A network scale that does not answer is no error for the operator: nothing is thrown and the
// indicator stays off.
TEST_F(ScaleTest, TcpRefusedLeavesTheScaleOffWithoutError)
{
    // Read before close, because a server that is not listening reports port 0.
    const quint16 porta = servidor.serverPort();
    servidor.close(); // nobody listens there now
    p.balancaIpPorta = porta;
    balanca.setParametros(p);
    EXPECT_NO_THROW(balanca.ConectaBalanca());
    relogio->advance(250ms);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return balanca.ssClientBalanca.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(balanca.Indicador(), "Balança Desativada.");
}

// FechaBalanca must take the waiting task off the scheduler. Advancing 1000 ms, four times the
// pause, would run it if it were still there, and the server then waits 100 ms of real time for a
// connection.
TEST_F(ScaleTest, CloseCancelsAPendingReconnection)
{
    balanca.ConectaBalanca();
    balanca.FechaBalanca();
    EXPECT_EQ(relogio->pending(), 0u);
    relogio->advance(1000ms);
    EXPECT_FALSE(servidor.waitForNewConnection(100));
}

// A serial scale opens within InicializaBalanca, without the network's pause: the clock is not
// advanced here.
TEST_F(ScaleTest, SerialScaleOpensOnShowAndFramesKeepTheirDelimiters)
{
    kovra::testing::PtyPair pty;
    devices::StationPorts mapa;
    mapa.map("COM1", pty.slavePath());
    // The map must be on disk before the port is opened, since it is what turns COM1 into the
    // pseudo-terminal's path.
    mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
    p = TParametrizacaoPeriferico{};
    p.Parametrizado = true;
    p.balancaComunicacao = "S";
    p.PortaComunicacao = "COM1";
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    // 2 and 3 are STX and ETX, the bytes around the frame written below.
    p.CaracterInicio = 2;
    p.CaracterFim = 3;
    balanca.setParametros(p);
    std::vector<QByteArray> quadros;
    QObject::connect(&balanca.ComDataPacketBalanca, &devices::DataPacket::packet,
                     [&](const QByteArray& q) { quadros.push_back(q); });

    balanca.InicializaBalanca();
    ASSERT_TRUE(balanca.ComPortBalanca.connected());
    EXPECT_EQ(balanca.Indicador(), "Balança Ativada.");
    // The bytes before STX belong to no frame and are dropped. The packet runs from STX to ETX,
    // both included; its digits are 12345 grams, or 12.345 kg.
    pty.write("lixo\x02S 0000000000012345\x03");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quadros.empty(); }, 5000));
    EXPECT_EQ(quadros[0], QByteArray("\x02S 0000000000012345\x03"));

    balanca.FechaBalanca();
    EXPECT_FALSE(balanca.ComPortBalanca.connected());
    EXPECT_EQ(balanca.Indicador(), "Balança Desativada.");
}

// Unlike a refused network connection, a serial port that cannot open throws out of
// ConectaBalanca, with a text meant for the operator.
TEST_F(ScaleTest, SerialScaleThatCannotOpenIsAnError)
{
    p = TParametrizacaoPeriferico{};
    p.balancaComunicacao = "S";
    balanca.setParametros(p);
    // Set on the port component itself, after setParametros; the message must name this port.
    balanca.ComPortBalanca.setPort("COM9"); // not a port of this station
    try {
        balanca.ConectaBalanca();
        FAIL() << "no error";
    } catch (const OperatorError& e) {
        EXPECT_STREQ(e.what(), "Não foi possível abrir a porta de comunicação: COM9");
    }
}

} // namespace
