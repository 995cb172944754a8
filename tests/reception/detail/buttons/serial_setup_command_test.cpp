// kovra-host serial-setup: the reader's settings dialog answered unattended, as a separate process
// in a work folder of its own: the stored settings preselected, OK storing the choice in PORT.INI,
// Cancelar and a refused OK storing nothing, and the dialog's picture.
#include "devices/pty_pair.h"
#include "platform/devices/ini_file.h"
#include "platform/devices/station_ports.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a fresh folder and pseudo-terminal; roda leaves the process's output in out and
// err, and comparing texto with antes shows whether PORT.INI changed.
class SerialSetupCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The name carries the effective user id and the child gets tmp as its TMPDIR: for user
        // 1000 the folder ends in "-1000/". The closing slash matters, as file names are appended
        // directly.
        pasta = tmp.filePath(QString("DOLVANTI-%1").arg(::geteuid())).toStdString() + "/";
        ASSERT_EQ(::mkdir(pasta.c_str(), 0700), 0);
        kovra::devices::StationPorts mapa;
        mapa.map("COM2", leitor.slavePath());
        mapa.mapping().save(pasta + "PORTAS.INI");
        kovra::devices::IniFile ini;
        // Only three settings are stored; the first test sees the others reported as 8 data bits,
        // 1 stop bit and no flow control.
        ini.setValue("ComPortLeitor", "Port", "COM2");
        ini.setValue("ComPortLeitor", "BaudRate", "4800");
        ini.setValue("ComPortLeitor", "Parity", "Odd");
        ini.save(pasta + "PORT.INI");
        // Read back after saving, so it holds the exact text an unchanged file must still have.
        antes = texto();
    }
    int roda(const QStringList& args)
    {
        QProcess p;
        p.setProgram(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"));
        p.setArguments(QStringList{"serial-setup"} + args);
        // Starts from the inherited environment and overrides two entries: the temporary folder,
        // and the Qt platform, so that the dialog needs no display.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start();
        // EXPECT, since a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(p.waitForFinished(60000));
        out = p.readAllStandardOutput().toStdString();
        err = p.readAllStandardError().toStdString();
        return p.exitCode();
    }
    std::string texto() const
    {
        // A missing file reads as empty text, which differs from antes, so a deleted PORT.INI
        // fails the comparison too.
        QFile f(QString::fromStdString(pasta + "PORT.INI"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "";
    }

    QTemporaryDir tmp;
    kovra::testing::PtyPair leitor;
    std::string pasta, antes, out, err;
};

TEST_F(SerialSetupCommand, OkStoresTheChoiceOverTheStoredSettingsAndTheDialogIsPictured)
{
    const QString foto = tmp.filePath("porta-serial.png");
    // Only speed and flow are passed, so COM2 and Odd in the stored line must come from PORT.INI,
    // while 4800 gives way to 19200.
    ASSERT_EQ(roda({"--speed", "19200", "--flow", "Hardware", "--screenshot", foto}), 0) << out << err;
    EXPECT_NE(out.find("porta ComPortLeitor: COM2 4800 8 Odd 1 None"), std::string::npos) << out;
    EXPECT_NE(out.find("PORT.INI [ComPortLeitor] Port=COM2 BaudRate=19200 Parity=Odd StopBits=1 DataBits=8 "
                       "FlowControl=Hardware"),
              std::string::npos)
        << out;
    const QImage imagem(foto);
    EXPECT_FALSE(imagem.isNull());
    EXPECT_GT(imagem.width(), 300);
}

TEST_F(SerialSetupCommand, CancelAndARefusedOkStoreNothing)
{
    // The speed differs from the stored 4800, so a cancel that saved anyway would show in the
    // text. Cancelling still exits with 0; a refusal exits with 1.
    EXPECT_EQ(roda({"--speed", "19200", "--cancel"}), 0) << err;
    EXPECT_NE(out.find("cancelado: nada gravado"), std::string::npos) << out;
    EXPECT_EQ(texto(), antes);

    EXPECT_EQ(roda({"--speed", "rapida"}), 1);
    EXPECT_NE(err.find("Configuração da Porta Serial: Velocidade inválida: \"rapida\". Informe de 1 a 4000000 bits "
                       "por segundo."),
              std::string::npos)
        << err;
    EXPECT_NE(out.find("recusado: nada gravado"), std::string::npos) << out;
    EXPECT_EQ(texto(), antes);

    // A port of the station whose device is not there (COM3's default line on this machine).
    kovra::devices::StationPorts mapa;
    // This map starts empty, so COM2 is mapped again beside COM3.
    mapa.map("COM2", leitor.slavePath());
    mapa.map("COM3", "/dev/pts/987654");
    mapa.mapping().save(pasta + "PORTAS.INI");
    // With no speed given, the stored 4800 stands and the absent device is the one reason to
    // refuse.
    EXPECT_EQ(roda({"--port", "COM3"}), 1);
    EXPECT_NE(err.find("\"COM3\" (/dev/pts/987654) não existe ou está indisponível."), std::string::npos) << err;
    EXPECT_EQ(texto(), antes);
}

} // namespace
