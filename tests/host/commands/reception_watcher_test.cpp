// The reception's watcher acts on the detail window once the window's own loop runs: what the
// window asks and refuses as it opens is answered first, and the run ends by itself, its lines
// written out as they are printed. Past the run's deadline a window nobody answers is rejected
// and the run fails.
#include "support/host_process.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

using namespace kovra;
using namespace kovra::test;

namespace {

class ReceptionWatcher : public DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        // Reception 802 stored as Manual: the list asks the password, the window's show checks the
        // user's manual-weight right.
        connection->execute(
            "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'M' WHERE ID_RECEPCAO_PRODUTO = 802");
        QFile vazio(frames());
        EXPECT_TRUE(vazio.open(QIODevice::WriteOnly));
    }
    QString frames() const { return QString::fromStdString(path + "-vazio.txt"); }
    QStringList args(const QStringList& more) const
    {
        return QStringList{"--user",          "KOVRA",
                           "--open",          "802",
                           "--station",       "KOVRA-DEMO",
                           "--reader-frames", frames(),
                           "--screenshot",    QString::fromStdString(path + "-802.png")} +
               more;
    }
    static std::string contents(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
};

TEST_F(ReceptionWatcher, AManualReceptionIsOpenedOrRefusedAndTheRunEnds)
{
    const struct {
        const char* name;
        int pesoManual;
        int rc;
    } cases[] = {{"a user without the manual-weight right", 0, 1}, {"a user with the right", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connection->execute("UPDATE KOVRA_RH.FUNCIONARIO SET PESO_MANUAL = :P WHERE USERNAME = 'KOVRA'",
                            {{"P", c.pesoManual}});
        // The refused opening saved the reception on the reader when its window closed.
        connection->execute(
            "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'M' WHERE ID_RECEPCAO_PRODUTO = 802");
        HostProcess p;
        p.start("reception", path, args({"--unattended", "--deadline", "50"}), path + "-tmp");
        bool loginWhileRunning = false;
        const HostRun r = p.wait(60000, [&] {
            loginWhileRunning = loginWhileRunning || contents(p.outputFile()).find("login: ") != std::string::npos;
        });
        ASSERT_FALSE(r.held) << "the run hung: " << r.out;
        EXPECT_EQ(r.rc, c.rc) << r.out;
        EXPECT_LT(r.wallSeconds, 40) << r.out;
        EXPECT_EQ(r.out.find("passed its deadline"), std::string::npos) << "the run ended by itself: " << r.out;
        EXPECT_EQ(occurrences(r.out, "login: Login: senha do usuário digitada"), 1u) << r.out;
        EXPECT_TRUE(loginWhileRunning) << "the login line was written only at the end";
        const bool refused = r.out.find("Usuário sem permissão para esta Operação!") != std::string::npos;
        EXPECT_EQ(refused, c.rc != 0) << r.out;
        if (c.rc != 0) {
            EXPECT_NE(r.out.find("opened with a refusal: Usuário sem permissão para esta Operação!"), std::string::npos)
                << r.out;
        }
        EXPECT_NE(r.out.find("itens da recepção 802: "), std::string::npos) << r.out;
    }
}

// Not unattended, the password the list asks is never typed: the run ends at its deadline, the
// window named, and fails. The deadline counts from the run's start, before the plant is opened and
// the list shown: it leaves room for that under the sanitizers on a loaded machine (a run of 3 s
// there passed its deadline before the login was shown).
TEST_F(ReceptionWatcher, AWindowNobodyAnswersEndsTheRunAtItsDeadline)
{
    HostProcess p;
    p.start("reception", path, args({"--deadline", "20"}), path + "-tmp");
    const HostRun r = p.wait(120000);
    ASSERT_FALSE(r.held) << "the run hung: " << r.out;
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.out.find("kovra-host reception: the run passed its deadline of 20 s; windows still open rejected: "
                         "F_Login"),
              std::string::npos)
        << r.out;
    EXPECT_GE(r.wallSeconds, 20) << r.out;
    EXPECT_LT(r.wallSeconds, 90) << r.out;
    EXPECT_EQ(r.out.find("login: "), std::string::npos) << "nobody typed the password: " << r.out;
}

} // namespace
