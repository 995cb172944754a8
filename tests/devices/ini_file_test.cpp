// Station files written by hand: a line that cannot be a section or a key is skipped with a
// warning naming the file and the line; the rest of the file still counts.
#include "platform/devices/ini_file.h"
#include "pty_pair.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kovra::devices;

namespace {

std::vector<std::string>* avisos = nullptr;

void guardaAviso(QtMsgType tipo, const QMessageLogContext&, const QString& texto)
{
    if (avisos && tipo == QtWarningMsg)
        avisos->push_back(texto.toStdString());
}

TEST(IniFileSkippedLines, BadLinesAreSkippedWithTheFileAndTheLine)
{
    kovra::testing::ensureCoreApplication();
    const struct {
        const char* nome;
        const char* conteudo;
        std::vector<std::string> ignoradas; // "<line number>: <text>"
        const char* porta;                  // what [PORTAS] COM1 holds afterwards (null: nothing)
        const char* balanca;                // what [ComPortBalanca] Port holds afterwards
    } cases[] = {
        {"bracket in a key",
         "[PORTAS]\nCOM[1=/dev/ttyS0\nCOM1=/dev/pts/7\n",
         {"2: COM[1=/dev/ttyS0"},
         "/dev/pts/7",
         nullptr},
        {"key without a name", "[PORTAS]\r\n=x\r\nCOM1=/dev/pts/7\r\n", {"2: =x"}, "/dev/pts/7", nullptr},
        {"empty section name takes its lines along",
         "[]\nPort=COM1\n[ComPortBalanca]\nPort=COM2\n",
         {"1: []"},
         nullptr,
         "COM2"},
        {"bracketed section name", "[ComPortBalanca]\nPort=COM3\n[a]b]\nPort=COM4\n", {"3: [a]b]"}, nullptr, "COM3"},
        {"well-formed file", "[PORTAS]\nCOM1=/dev/pts/7\n", {}, "/dev/pts/7", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        const std::string arquivo = dir.filePath("PORTAS.INI").toStdString();
        {
            QFile f(QString::fromStdString(arquivo));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conteudo);
        }
        std::vector<std::string> registrados;
        avisos = &registrados;
        const QtMessageHandler anterior = qInstallMessageHandler(guardaAviso);
        IniFile ini;
        EXPECT_NO_THROW(ini = IniFile::load(arquivo));
        qInstallMessageHandler(anterior);
        avisos = nullptr;

        std::vector<std::string> esperados;
        for (const auto& l : c.ignoradas) {
            const auto dois = l.find(": ");
            esperados.push_back("Arquivo \"" + arquivo + "\", linha " + l.substr(0, dois) +
                                " ignorada: " + l.substr(dois + 2));
        }
        EXPECT_EQ(ini.skipped(), esperados);
        EXPECT_EQ(registrados, esperados);
        EXPECT_EQ(ini.value("PORTAS", "COM1"), c.porta ? std::optional<std::string>(c.porta) : std::nullopt);
        EXPECT_EQ(ini.value("ComPortBalanca", "Port"),
                  c.balanca ? std::optional<std::string>(c.balanca) : std::nullopt);
        EXPECT_FALSE(ini.hasSection(""));
        EXPECT_NO_THROW(ini.save(arquivo)); // what was kept can be written back
    }
}

} // namespace
