// The sound player the shop-floor windows start is a child of this process: it gets the
// environment without the passwords the deployment gives the library.
#include "platform/ui/sound.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

TEST(SoundPlayer, StartsWithoutThePasswordVariables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A player in the PATH that writes down the environment it was given.
    const QString player = dir.filePath("aplay");
    const QString saida = dir.filePath("ambiente.txt");
    {
        QFile f(player);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "#!/bin/sh\nenv > \"$KOVRA_TESTE_SAIDA.tmp\" && mv \"$KOVRA_TESTE_SAIDA.tmp\" \"$KOVRA_TESTE_SAIDA\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString som = dir.filePath("erro.wav");
    {
        QFile f(som);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }
    const std::string pathAntes = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.path().toStdString() + ":" + pathAntes).c_str(), 1);
    ::setenv("KOVRA_TESTE_SAIDA", saida.toLocal8Bit().constData(), 1);
    ::setenv("KOVRA_DB_PASSWORD", "S3nha-Do-Banco", 1);
    ::setenv("KOVRA_ROLE_PASSWORD", "S3nha-Do-Papel", 1);
    struct Restaura {
        std::string path;
        ~Restaura()
        {
            ::setenv("PATH", path.c_str(), 1);
            for (const char* v : {"KOVRA_TESTE_SAIDA", "KOVRA_DB_PASSWORD", "KOVRA_ROLE_PASSWORD"})
                ::unsetenv(v);
        }
    } restaura{pathAntes};

    ui::SystemSound sound;
    ASSERT_TRUE(sound.playFile(som.toStdString()));
    // The player runs on its own; its file appears whole once it is done.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(saida) && t.elapsed() < 20000)
        QThread::msleep(10);
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the player did not run";
    const QByteArray ambiente = f.readAll();
    EXPECT_EQ(ambiente.indexOf("PASSWORD"), -1) << ambiente.toStdString();
    EXPECT_EQ(ambiente.indexOf("S3nha"), -1) << ambiente.toStdString();
    EXPECT_NE(ambiente.indexOf("KOVRA_TESTE_SAIDA="), -1) << "the rest of the environment is kept";
}

} // namespace
} // namespace kovra::test
