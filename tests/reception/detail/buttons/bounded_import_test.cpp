// The storage warehouse's return file, chosen in the detail window: what cannot be a return file
// (/dev/zero, a FIFO, a folder, a file larger than any return file, a line longer than the layout's)
// is refused at once with its message, and nothing is received.
#include "buttons_fixture.h"

#include "reception/detail/batch_buttons_wiring.h"
#include "reception/weighing/import_file.h"
#include "reception/weighing/reception_manual_entry.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <tuple>

namespace kovra::test {
namespace {

// Reception 900 as a storage return by file, its warehouse's layout 52 characters wide (store 8,
// barcode 44).
class BoundedImport : public FactoryWindow {
protected:
    void SetUp() override
    {
        FactoryWindow::SetUp();
        exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'A', FORMA_ENTRADA = 'A', TIPO_DOCUMENTO = 'N', "
             "ID_ENTIDADE = 4, NUMERO_NOTA_ENTRADA = 5501, SERIE = '1' WHERE ID_RECEPCAO_PRODUTO = 900");
        exec("UPDATE KOVRA_VEN.ARMAZEM_EXPORTACAO SET ID_LAYOUT_INTEGRACAO_RET_RF = 1801 WHERE ID_ARMAZEM_EXPORTACAO = "
             "1101");
        exec("INSERT INTO KOVRA_VEN.LAYOUT_IMP_REGISTRO (ID_LAYOUT_IMP_REGISTRO, ID_LAYOUT_INTEGRACAO) VALUES (1801, "
             "1801)");
        for (auto [id, nome, posicao, tamanho] : {std::tuple{18011, "LOJA", 1, 8}, {18012, "CODIGO_BARRA", 9, 44}})
            exec("INSERT INTO KOVRA_VEN.LAYOUT_IMP_CAMPO (ID_LAYOUT_IMP_CAMPO, NOME, POSICAO_INICIAL, TAMANHO, "
                 "ID_LAYOUT_IMP_REGISTRO) VALUES (:ID, :N, :P, :T, 1801)",
                 {{"ID", id}, {"N", std::string(nome)}, {"P", posicao}, {"T", tamanho}});
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        ::unsetenv(reception::LimiteImportacao::kTamanhoMaximo);
        FactoryWindow::TearDown();
    }

    // The path of each case.
    std::string caminho(const std::string& caso)
    {
        if (caso == "DevZero")
            return "/dev/zero";
        std::string p = dir.filePath(QString::fromStdString(caso)).toStdString();
        if (caso == "Fifo") {
            EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
        }
        if (caso == "Folder")
            QDir().mkpath(QString::fromStdString(p));
        if (caso == "Oversized") {
            // Above the 16 MiB a return file never reaches; sparse, so that making it costs nothing.
            QFile f(QString::fromStdString(p));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("LOJA 1  ") + "00000201001789100000101100214503261210012087\r\n");
            f.resize(qint64{17} * 1024 * 1024);
        }
        if (caso == "OneEndlessLine") {
            // A good first line, then 8 MiB without a line end.
            QFile f(QString::fromStdString(p));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("LOJA 1  ") + "00000201001789100000101100214503261210012087\r\n");
            f.write(QByteArray(qsizetype{8} * 1024 * 1024, '0'));
        }
        return p;
    }

    QTemporaryDir dir;
};

struct Arquivo {
    const char* nome;
    std::string mensagem; // "%s": the path
};
void PrintTo(const Arquivo& a, std::ostream* os) { *os << a.nome; }

class RefusedFile : public BoundedImport, public ::testing::WithParamInterface<Arquivo> {};

TEST_P(RefusedFile, IsRefusedAtOnceWithItsMessageAndNothingIsReceived)
{
    const Arquivo& a = GetParam();
    auto& j = abre(900);
    const double antes = itens(900);
    std::string p = caminho(a.nome);
    std::string esperada = a.mensagem;
    if (const auto at = esperada.find("%s"); at != std::string::npos)
        esperada.replace(at, 2, p);

    auto& b = j.botoesLote();
    b.escolheArquivo = [&](QWidget*) { return p; };
    ASSERT_TRUE(b.btnImportacao->isVisible());
    const auto inicio = std::chrono::steady_clock::now();
    b.btnImportacao->click();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().text, esperada);
    EXPECT_EQ(dialogos->shown.back().type, ui::MsgType::Error);
    EXPECT_EQ(itens(900), antes);
}

const Arquivo kArquivos[] = {
    {"DevZero", "O arquivo %s não é um arquivo comum (é uma pasta, um dispositivo ou um FIFO) e não pode ser "
                "importado."},
    {"Fifo", "O arquivo %s não é um arquivo comum (é uma pasta, um dispositivo ou um FIFO) e não pode ser "
             "importado."},
    {"Folder", "O arquivo %s não é um arquivo comum (é uma pasta, um dispositivo ou um FIFO) e não pode ser "
               "importado."},
    {"Oversized", "O arquivo %s é grande demais para ser importado: o limite é de 16 MiB (KOVRA_IMPORT_MAX_MB). "
                  "Nada foi importado."},
    {"OneEndlessLine", "ATENÇÃO! A Linha 2 não possui 52 caracteres."},
};
INSTANTIATE_TEST_SUITE_P(Files, RefusedFile, ::testing::ValuesIn(kArquivos),
                         [](const ::testing::TestParamInfo<Arquivo>& i) { return std::string(i.param.nome); });

// The limit is a setting: a smaller one refuses a file the default takes; an unreadable value is
// refused naming the setting.
TEST_F(BoundedImport, TheSizeLimitIsTheSettings)
{
    const std::string p = dir.filePath("retorno.txt").toStdString();
    {
        QFile f(QString::fromStdString(p));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 30000; ++i) // about 1.6 MiB of good lines
            f.write(QByteArray("LOJA 1  ") + "00000201001789100000101100214503261210012087\r\n");
    }
    const reception::CampoArquivo campo{9, 44};
    EXPECT_TRUE(reception::LeArquivoRetornoArmazenagem(p, 52, campo).erro.empty());
    ::setenv(reception::LimiteImportacao::kTamanhoMaximo, "1", 1);
    const auto r = reception::LeArquivoRetornoArmazenagem(p, 52, campo);
    EXPECT_EQ(r.erro, "O arquivo " + p +
                          " é grande demais para ser importado: o limite é de 1 MiB (KOVRA_IMPORT_MAX_MB). Nada foi "
                          "importado.");
    EXPECT_TRUE(r.codigos.empty());
    ::setenv(reception::LimiteImportacao::kTamanhoMaximo, "muito", 1);
    EXPECT_NE(reception::LeArquivoRetornoArmazenagem(p, 52, campo).erro.find("KOVRA_IMPORT_MAX_MB"), std::string::npos);
}

} // namespace
} // namespace kovra::test
