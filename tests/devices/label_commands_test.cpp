// kovra-host's label commands end to end on the demo plant, as separate processes: a registering
// request of 500 labels, the options and faults of `label`, `label-out` to a printer that takes
// no data, and `grf` when no file could be sent. Each failure exits non-zero with its message.
#include "device_test_support.h"
#include "pty_pair.h"
#include "support/cups_fixture.h"

#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "platform/db/format.h"
#include "platform/devices/ini_file.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// Each test runs kovra-host once or several times through run, which waits for the command to end
// and returns its exit code and both output streams. The tests compare these with the printer
// data, taken from a capture file, a spool folder or a private CUPS server, and with the rows in
// the plant database. Successive commands of one test share that database and the work folder, so
// a label recorded by one step is seen by the next.
const QString kHost = QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host");

// An rc of -1 stands for a command that did not exit normally, so a crash cannot pass for exit
// code 0.
struct Resultado {
    int rc = -1;
    std::string out;
    std::string err;
};

class LabelCommands : public kovra::testing::DemoPlant {
protected:
    void SetUp() override
    {
        DemoPlant::SetUp();
        ASSERT_TRUE(work.isValid());
    }
    // Blocks the test's thread until the command ends, so nothing in this process can serve a
    // device meanwhile. The timeout must cover the whole request.
    Resultado run(const QStringList& args, int timeoutMs = 60000)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", work.path()); // the command's own station files
        // The pending label inserted by a test below carries this same station name in its ESTACAO
        // column.
        env.insert("ClientName", "ESTACAO-TESTE");
        p.setProcessEnvironment(env);
        p.start(kHost, args);
        EXPECT_TRUE(p.waitForStarted(10000));
        EXPECT_TRUE(p.waitForFinished(timeoutMs)) << args.join(' ').toStdString();
        Resultado r;
        r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }
    QString db() const { return QString::fromStdString(path); }
    // The file is closed when f goes out of scope, so all its bytes are on disk before a command
    // is given the returned path.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        QFile f(work.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static int conta(const std::string& texto, const std::string& trecho)
    {
        int n = 0;
        // The search resumes one character after each hit, so overlapping hits count separately:
        // "aa" is found twice in "aaa".
        for (auto at = texto.find(trecho); at != std::string::npos; at = texto.find(trecho, at + 1))
            ++n;
        return n;
    }
    QTemporaryDir work;
};

TEST_F(LabelCommands, FiveHundredRegisteredBoxesPrintFiveHundredLabelsOfTheirCompany)
{
    const QString captura = work.filePath("lpt1.zpl");
    // Five hundred registrations and prints get five minutes in place of the usual 60 s.
    const auto r = run({"label", db(), "--layout", "1", "--box", "1", "--register", "--count", "500", "--capture",
                        captura, "--port", "LPT1"},
                       300000);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(conta(r.out, "caixa registrada: "), 500);
    QFile f(captura);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string zpl = f.readAll().toStdString();
    // Each label ends with one ^XZ, so this counts labels; the next line counts the company's
    // text, which must stand once on each of them.
    EXPECT_EQ(conta(zpl, "^XZ"), 500);
    EXPECT_EQ(conta(zpl, "^FDSIF 1234^FS"), 500);
    // A waiting label has SITUACAO 'P' and a printed one 'I', so all 500 must have reached 'I'.
    EXPECT_EQ(one("SELECT COUNT(*) FROM KOVRA_PCP.ETIQUETA_PENDENTE WHERE SITUACAO = 'I'").number(), 500.0);
}

TEST_F(LabelCommands, ANegativeCountIsOneLabelAndAShelfRequestListsTheBoxesItRegistered)
{
    // A count of -5 is taken as one label: one box is registered and one shelf line is listed for
    // it.
    const auto r = run({"label", db(), "--layout", "1", "--box", "1", "--register", "--count", "-5", "--shelf", "P",
                        "--capture", work.filePath("a.zpl"), "--port", "LPT1"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(conta(r.out, "caixa registrada: "), 1) << r.out;
    // The text searched for stops before the order number, whose value is left open.
    EXPECT_EQ(conta(r.out, " prateleira: corredor A prateleira 1 ordem "), 1) << r.out;
}

TEST_F(LabelCommands, ABoxNumberOfAnyLengthPrintsThroughThePortAndTheSpool)
{
    const QString numero(300, u'7');
    const QString captura = work.filePath("fixa.out");
    auto r =
        run({"label", db(), "--layout", "2", "--box", "1", "--number", numero, "--capture", captura, "--port", "LPT1"});
    ASSERT_EQ(r.rc, 0) << r.err;
    QFile f(captura);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().isEmpty());
    QTemporaryDir spool;
    // In a spool folder a printer is a subfolder, and a job is one file in it. The folder has to
    // exist before the command prints to it.
    ASSERT_TRUE(QDir().mkpath(spool.filePath("Escritorio")));
    r = run({"label", db(), "--layout", "2", "--box", "1", "--number", numero, "--spool", "--spool-folder",
             spool.path(), "--port", "Escritorio"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(QDir(spool.filePath("Escritorio")).entryList(QDir::Files).size(), 1);
}

TEST_F(LabelCommands, ASpoolRequestOnCupsPrintsOnThePrinterThePortNames)
{
    kovra::testing::PrivateCupsd cups({{"Escritorio", true}, {"Zebra"}});
    // Where the private CUPS server cannot start, the test is skipped with the reason and does not
    // count as failed.
    if (!cups.running())
        GTEST_SKIP() << cups.failure();
    const auto r = run({"label", db(), "--layout", "2", "--box", "1", "--spool", "--port", "Zebra"});
    ASSERT_EQ(r.rc, 0) << r.err;
    // CUPS goes on working after the command has exited, so the outputs are read only once it is
    // idle.
    ASSERT_TRUE(cups.waitForIdle());
    EXPECT_FALSE(cups.output("Zebra").empty());
    EXPECT_TRUE(cups.output("Escritorio").empty());
}

TEST_F(LabelCommands, PendingLabelsAreListedPrintedAgainOnceAndThenNoMore)
{
    // A label recorded with its box but never printed (its station stopped in between).
    q("INSERT INTO KOVRA_PCP.ETIQUETA_PENDENTE (ID_ETIQUETA_PENDENTE, ESTACAO, ID_LOTE_ENTRADA, NUMERO_CAIXA, "
      "ID_LAYOUT_EXP, PORTA_IMPRESSORA, REQUISICAO, SITUACAO, DATA_CRIACAO) VALUES (1, 'ESTACAO-TESTE', 1, "
      "(SELECT NUMERO_CAIXA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1), 1, 'LPT1', "
      "'{\"idLoteEntrada\":{\"i\":\"1\"},\"idLayoutImpressao\":1,\"portaImpressora\":\"LPT1\",\"qtdEtiquetas\":1}', "
      "'P', SYSDATE)");
    // Listing leaves the label pending: the next command can still print it.
    auto r = run({"label", db(), "--pending"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(conta(r.out, "etiqueta pendente: id=1 "), 1) << r.out;
    const QString captura = work.filePath("reimpressa.zpl");
    r = run({"label", db(), "--pending", "--reprint", "--capture", captura, "--port", "LPT1"});
    ASSERT_EQ(r.rc, 0) << r.err;
    QFile f(captura);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(conta(f.readAll().toStdString(), "^XZ"), 1);
    // The reprint moved the row from 'P' to 'I', so the list is now empty and the label cannot
    // come out a second time this way.
    r = run({"label", db(), "--pending"});
    EXPECT_EQ(conta(r.out, "etiqueta pendente: "), 0) << r.out;
    EXPECT_EQ(kovra::db::valueToString(one("SELECT SITUACAO FROM KOVRA_PCP.ETIQUETA_PENDENTE")), "I");
}

TEST_F(LabelCommands, LabelOutToAPrinterThatTakesNoDataEndsWithTheMessage)
{
    // LPT1 of the command's station is a line nobody reads; the port gives up after 1 s.
    kovra::testing::PtyPair lpt1;
    {
        // RetornaPastaTrabalho works from this process's TMPDIR, so the variable is moved to the
        // work folder for one call. That gives the same station folder the command will use, and
        // the port map saved there is the one it reads.
        const QByteArray antes = qgetenv("TMPDIR");
        const bool havia = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", work.path().toLocal8Bit());
        const std::string estacao = kovra::RetornaPastaTrabalho();
        // An unset variable and an empty one both read back as empty bytes, so havia decides
        // whether to restore the value or to remove it.
        if (havia)
            qputenv("TMPDIR", antes);
        else
            qunsetenv("TMPDIR");
        kovra::devices::IniFile ini;
        ini.setValue("PORTAS", "LPT1", lpt1.slavePath());
        ini.setValue("ENVIO", "TEMPO_LIMITE", "1");
        ini.save(estacao + kovra::kArquivoMapaPortas);
    }
    // 1 << 20 is 1,048,576 bytes, far more than a pseudo-terminal buffers. A short label could fit
    // in the buffer and seem to be sent although nobody reads it.
    const QString zpl = arquivo("grande.zpl", "^XA^FD" + QByteArray(1 << 20, 'F') + "^FS^XZ");
    const auto inicio = std::chrono::steady_clock::now();
    const auto r = run({"label-out", "LPT1", zpl}, 20000);
    // The bound lies below the 20 s given to run, so it shows that the command gave up by itself
    // and was not cut off by the test.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(15));
    EXPECT_NE(r.rc, 0);
    EXPECT_NE(r.err.find("Problemas ao enviar dados para a impressora !"), std::string::npos) << r.err;
}

TEST_F(LabelCommands, GrfExitsNonZeroWhenNoFileWasSent)
{
    const auto r = run({"grf", db(), "--layouts", "1,3", "--set-port", "LPT9", "--send"});
    // The failure must show in three places: the exit code, the message on standard error and the
    // result on standard output.
    EXPECT_NE(r.rc, 0) << r.out;
    EXPECT_NE(r.err.find("não enviado(s)"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Falhou"), std::string::npos) << r.out;
}

} // namespace
