// kovra-host's device commands end to end: the simulator commands and the reading commands, as
// separate processes on the demo plant, with ports chosen by the system.
#include "device_test_support.h"
#include "devsim/loopback_device.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

using kovra::testing::waitFor;

namespace {

// Runs kovra-host commands as child processes, mostly in pairs: a simulator listens on a port and
// a reader is pointed at it. The simulator starts first and portOf takes its port from the text it
// prints. The test then stores that port in the device's row of the plant database, and only after
// that runs the reader to its end. The reader's exit code and exact output are then checked, along
// with what it left in the database.
const QString kHost = QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host");

class HostCommands : public kovra::testing::DemoPlant {
protected:
    // Starts a command; its standard output is read as it comes.
    std::unique_ptr<QProcess> start(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProgram(kHost);
        p->setArguments(args);
        p->start();
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    // Runs a command to its end on the event loop (so that in-process devices keep serving).
    std::string run(const QStringList& args, int* rc = nullptr)
    {
        auto p = start(args);
        // The state is polled through waitFor and not with a blocking wait, which would stop the
        // event loop for up to 30 s.
        EXPECT_TRUE(waitFor([&] { return p->state() == QProcess::NotRunning; }, 30000));
        if (rc)
            *rc = p->exitCode();
        const std::string err = p->readAllStandardError().toStdString();
        if (!err.empty())
            std::cerr << "stderr: " << err;
        return p->readAllStandardOutput().toStdString();
    }
    // The port a simulator command printed in its first line ("... 127.0.0.1:PORT...").
    int portOf(QProcess& p)
    {
        QByteArray line;
        EXPECT_TRUE(waitFor(
            [&] {
                // The first line may arrive in pieces, so they are joined until a newline shows.
                // What is read here is gone from the process's buffer: a later read of the same
                // simulator returns only what it printed afterwards.
                line += p.readAllStandardOutput();
                return line.contains('\n');
            },
            20000));
        const auto m = QRegularExpression("127\\.0\\.0\\.1:(\\d+)").match(QString::fromLatin1(line));
        EXPECT_TRUE(m.hasMatch()) << line.toStdString();
        return m.captured(1).toInt();
    }
    QString db() const { return QString::fromStdString(path); }
};

TEST_F(HostCommands, ScaleSimIntoScaleRead)
{
    // The weight 12,345 is sent four times and then junk, which makes the five frames asked for
    // below. The first reading is not yet stable, the next three are, and the junk frame still
    // shows the last weight but as not processed, with a reason.
    auto sim = start({"scale-sim", db(), "--station", "KOVRA-DEMO", "--item", "2", "--tcp", "0", "--weights",
                      "12,345x4", "--junk", "--chunks", "split:7"});
    const int port = portOf(*sim);
    // The reader gets no port on its command line, so the row of item 2 must hold the simulator's
    // port before scale-read starts.
    q("UPDATE KOVRA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P WHERE ID_PARAMETRO_BALANCA_ITEM = 2", {{"P", port}});
    int rc = -1;
    const std::string out = run({"scale-read", db(), "--station", "KOVRA-DEMO", "--item", "2", "--frames", "5"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "peso=12,345 estavel=N processada=S\n"
                   "peso=12,345 estavel=S processada=S\n"
                   "peso=12,345 estavel=S processada=S\n"
                   "peso=12,345 estavel=S processada=S\n"
                   "peso=12,345 estavel=N processada=N motivo=\"Campo de peso inválido.\"\n");
    EXPECT_TRUE(waitFor([&] { return sim->state() == QProcess::NotRunning; }, 20000));
}

TEST_F(HostCommands, RfidSimIntoRfidReadLinksTheBox)
{
    // The box that --link-box names has to exist before the tag can be linked to it.
    q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, CODIGO_EMPRESA) VALUES (9001, '00009001', 1)");
    auto sim = start({"rfid-sim", "--port", "0", "--tags", "E2003412", "--chunks", "split:5"});
    const int port = portOf(*sim);
    q("UPDATE KOVRA_PCP.ANTENA_RFID SET PORTA = :P WHERE ID_ANTENA_RFID = 1", {{"P", port}});
    int rc = -1;
    const std::string out =
        run({"rfid-read", db(), "--station", "KOVRA-RFID", "--company", "1", "--tags", "1", "--link-box", "9001"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "antena 1 modelo 1, delimitador \";\"\n"
                   "handshake=127.0.0.1:" +
                       std::to_string(port) +
                       "\n"
                       "tag=;E2003412\n"
                       "vinculada ao lote 9001\n");
    // The tag is stored with the delimiter in front, as it was printed: E2003412 becomes
    // ;E2003412.
    EXPECT_EQ(one("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.TAG_RFID WHERE RFID = ';E2003412'").number(), 9001.0);
    // The simulator must have ended before its output is read, or the handshake line could still
    // be on its way.
    ASSERT_TRUE(waitFor([&] { return sim->state() == QProcess::NotRunning; }, 20000));
    const std::string simOut = sim->readAllStandardOutput().toStdString();
    EXPECT_NE(simOut.find("handshake \"127.0.0.1:" + std::to_string(port) + "\""), std::string::npos) << simOut;
}

TEST_F(HostCommands, ScaleReadWithoutScaleSaysSo)
{
    int rc = -1;
    run({"scale-read", db(), "--station", "NO-SUCH-STATION", "--frames", "1"}, &rc);
    EXPECT_NE(rc, 0);
    run({"scale-read", db() + ".missing", "--station", "KOVRA-DEMO", "--frames", "1"}, &rc);
    EXPECT_NE(rc, 0);
    // A wrong database path has to fail without leaving a new file under that name.
    EXPECT_FALSE(QFileInfo::exists(db() + ".missing"));
}

} // namespace
