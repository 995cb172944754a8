// kovra-host divergences and reception-report on a copy of the demo plant.
#include "demo_database.h"
#include "pdf_tools.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

using namespace kovra;
using kovra::test::show;

namespace {

// Each run of kovra-host is a new process on the same database file, so a justification and its
// undo meet through what was committed and not through anything kept in memory.
class HostDivergences : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        // Transfer 801 of the demo closed before any box was read: both announced boxes missing.
        connection->execute("BEGIN KOVRA_VEN.PKG_HISTORICO_RECEPCAO_PRODUTO.GERA_HISTORICO_RECEPCAO(801); END;");
    }
    // Runs kovra-host with the database and the arguments; the exit code and what it printed.
    std::pair<int, std::string> host(const QString& command, QStringList args)
    {
        // The path is put in front first and the command after it, which gives the order command,
        // database, options. args is taken by value, so the caller's list stays as it was.
        QProcess p;
        args.prepend(QString::fromStdString(path));
        args.prepend(command);
        p.start(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"), args);
        // A program that does not start ends here as well; -1 then fails the checks for exit code
        // 0.
        if (!p.waitForFinished(60000))
            return {-1, "timed out"};
        // Errors are appended after the normal output, so a test can search one text for either,
        // but their order in time is lost.
        return {p.exitCode(), (p.readAllStandardOutput() + p.readAllStandardError()).toStdString()};
    }
    // Counts the justified lines by their date, read through the test's own connection: what it
    // sees, the host has committed.
    std::string justificadas()
    {
        return show(scalar("SELECT COUNT(1) FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 801"
                           " AND DATA_JUSTIFICATIVA IS NOT NULL"));
    }
    QTemporaryDir pasta;
};

TEST_F(HostDivergences, ListsSearchesJustifiesAndUndoes)
{
    // The pair is not const, so std::tie can put the results of the later runs into the same two
    // names.
    auto [rc, out] = host("divergences", {"--user", "KOVRA", "--reception", "801"});
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find(" | Caixas Transferidas: 14/12/2026 00000201012 23,400 | Caixas Lidas:"), std::string::npos)
        << out;
    EXPECT_NE(out.find("1. 1001 - PICANHA BOVINA RESFRIADA | Caixas Transferidas:"), std::string::npos) << out;
    EXPECT_NE(out.find("| FALTOU"), std::string::npos) << out;
    EXPECT_NE(out.find("divergencias=2 desfazer=N"), std::string::npos) << out;

    // "01012" is the end of box 00000201012 and leaves one of the two lines. The blank after
    // "divergencias=1" keeps a count such as 10 from matching.
    std::tie(rc, out) = host("divergences", {"--user", "KOVRA", "--reception", "801", "--search",
                                             "Caixa - Caixas Transferidas", "Contendo", "01012"});
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("divergencias=1 "), std::string::npos) << out;
    EXPECT_NE(out.find("00000201012"), std::string::npos) << out;

    // The number given to --justify is the line as listed, counted from 1. One justified line is
    // enough to turn desfazer from N to S.
    std::tie(rc, out) =
        host("divergences", {"--user", "KOVRA", "--reception", "801", "--justify", "2", "--text", "CAIXA EXTRAVIADA"});
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("| justificada: CAIXA EXTRAVIADA"), std::string::npos) << out;
    EXPECT_NE(out.find("divergencias=2 desfazer=S"), std::string::npos) << out;
    EXPECT_EQ(justificadas(), "1");

    // The undo takes back the justification of the earlier run; with none left, the same command
    // must end with an error code.
    std::tie(rc, out) = host("divergences", {"--user", "KOVRA", "--reception", "801", "--undo"});
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(justificadas(), "0");
    std::tie(rc, out) = host("divergences", {"--user", "KOVRA", "--reception", "801", "--undo"});
    EXPECT_NE(rc, 0) << "nothing left to undo";
}

TEST_F(HostDivergences, RefusalsChangeNothing)
{
    // The refusals come from different checks: the justification's text, the line number (3 is one
    // past the last of the two lines), the name of the search field and the type of the value
    // searched for.
    const struct {
        const char* nome;
        QStringList args;
        const char* mensagem;
    } casos[] = {
        {"an empty justification text", {"--justify", "1", "--text", ""}, "Informe a justificativa."},
        {"a line the window does not show", {"--justify", "3", "--text", "X"}, "the window shows 2 lines"},
        {"a field the window does not offer", {"--search", "Lote", "Contendo", "1"}, "no field \"Lote\""},
        {"a weight compared with a text", {"--search", "Peso - Caixas Transferidas", ">", "abc"}, "não é um número"},
    };
    // The count must be 0 after each case, so no case can hide behind what an earlier one wrote.
    for (const auto& c : casos) {
        QStringList args{"--user", "KOVRA", "--reception", "801"};
        args << c.args;
        const auto [rc, out] = host("divergences", args);
        EXPECT_NE(rc, 0) << c.nome << "\n" << out;
        EXPECT_NE(out.find(c.mensagem), std::string::npos) << c.nome << "\n" << out;
        EXPECT_EQ(justificadas(), "0") << c.nome;
    }
}

TEST_F(HostDivergences, TheReceptionReportIsWrittenAndMarksItPrinted)
{
    const QString pdf = QDir(pasta.path()).filePath("recepcao-820.pdf");
    // One run both writes the file and sets the mark; the host prints impresso before and after,
    // so 0 followed by 1 shows that this run changed it.
    const auto [rc, out] = host("reception-report", {"--user", "KOVRA", "--reception", "820", "--pdf", pdf});
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("impresso antes: 0"), std::string::npos) << out;
    EXPECT_NE(out.find("impresso depois: 1"), std::string::npos) << out;
    const QString texto = kovra::testing::pdfText(pdf);
    for (const char* esperado : {"Recepção de Produtos - 820", "Compra de Produtos", "5001 - ", "5004 - ", "200,000",
                                 "97,000", "Total Geral:", "297,000"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

} // namespace
