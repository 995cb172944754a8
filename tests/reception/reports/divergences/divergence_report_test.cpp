/*
 * Fills in the divergence report's form as an operator would, writes the report to a PDF in a
 * temporary folder and reads the words back from it. The order of the calls matters: FormShow
 * first, then the dates, then the reception number with its exit handler, and gravaPdf last. When
 * the dates are refused, gravaPdf returns false and the warning is found in dialogos. One test
 * asks kovra-host for the same report, in a process of its own. The figures checked are those of
 * reception 820 of the demo plant.
 */
#include "reception/reports/U_RDivergenciaRecepcaoFisica.h"

#include "demo_database.h"
#include "pdf_tools.h"
#include "platform/ui/dialogs.h"
#include "reception/reports/pdf_words.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kovra;
using namespace kovra::reception;

namespace {

class DivergenceReport : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        auto s = session(db::kDataBase);
        // The company is set before a test builds its form; the host test passes it as --company
        // instead.
        s->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
    }
    QString pdf(const char* nome) const { return QDir(pasta.path()).filePath(nome); }
    QTemporaryDir pasta;
    ui::ScopedScriptedDialogs dialogos;
};

TEST_F(DivergenceReport, InvoiceReceptionAndMaterialsWithTheirSums)
{
    TF_RDivergenciaRecepcaoFisica f;
    f.FormShow();
    f.edtDataInicial->setText("01/12/2026");
    f.edtDataFinal->setText("31/12/2026");
    f.edtRecepcao->setValue(820);
    // setValue moves no focus, so the exit handler is called by hand; it looks the number up and
    // fills the label with the supplier's name.
    ASSERT_TRUE(f.edtRecepcaoExit());
    EXPECT_EQ(f.lblRecepcao->text().toStdString(), "CARNES DO PLANALTO S.A.");
    ASSERT_TRUE(f.gravaPdf(pdf("est11.pdf").toStdString()));
    const QString texto = kovra::testing::pdfText(pdf("est11.pdf"));
    // The figures agree with each other: 97 is 3 short of 100, hence -3,0000 and 3,00% below, and
    // 200 plus 97 gives the total of 297.
    for (const char* esperado :
         {"Relatório de Divergências da Recepção Física", "EST11", "Período: 01/12/2026 à 31/12/2026",
          "Recepção Física: 820 - CARNES DO PLANALTO S.A.", "Nota Fiscal:", "5601", "PICANHA BOVINA",
          "SEBO BOVINO INDUSTRIAL", "1,00%", "200,0000", "97,0000", "-3,0000", "Peso recebido 3,00% abaixo",
          "devolução da", "Total Geral:", "297,0000", "Usuário:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST_F(DivergenceReport, NoTextOverlapsAnotherOrLeavesThePage)
{
    TF_RDivergenciaRecepcaoFisica f;
    f.FormShow();
    f.edtDataInicial->setText("01/12/2026");
    f.edtDataFinal->setText("31/12/2026");
    f.edtRecepcao->setValue(820);
    ASSERT_TRUE(f.edtRecepcaoExit());
    ASSERT_TRUE(f.gravaPdf(pdf("est11.pdf").toStdString()));
    const QStringList faltas = kovra::testing::pdfLayoutFaults(pdf("est11.pdf"));
    EXPECT_TRUE(faltas.isEmpty()) << faltas.join('\n').toStdString();
    // Every title whole, each a word of its own.
    QStringList palavras;
    for (const auto& w : kovra::testing::pdfWords(pdf("est11.pdf")))
        palavras << w.text;
    // A list of words matches whole entries, so a title that is cut or runs into its neighbour
    // fails here, while the text search of the first test would still find "Kg" inside a longer
    // word.
    for (const char* titulo : {"Tolerância", "Kg", "Ajus.", "Entr.", "Fiscal:", "Recepção:", "5601", "820"})
        EXPECT_TRUE(palavras.contains(QString::fromUtf8(titulo))) << titulo << "\n" << palavras.join(' ').toStdString();
}

TEST_F(DivergenceReport, MissingOrReversedDatesWarnAndWriteNoFile)
{
    TF_RDivergenciaRecepcaoFisica f;
    f.FormShow();
    const struct {
        const char* inicial;
        const char* final;
        const char* mensagem;
    } casos[] = {
        {"", "31/12/2026", "ATENÇÃO! É necessário informar a Data inicial. Por favor verifique."},
        {"01/12/2026", "", "ATENÇÃO! É necessário informar a Data final. Por favor verifique."},
        {"31/12/2026", "01/12/2026",
         "ATENÇÃO! A Data Inicial deverá ser menor ou igual a Data Final. Por favor verifique."},
    };
    // One form serves the three cases, so both dates are set again each time. The messages differ,
    // so a warning left by the case before cannot pass for the new one.
    for (const auto& c : casos) {
        f.edtDataInicial->setText(c.inicial);
        f.edtDataFinal->setText(c.final);
        EXPECT_FALSE(f.gravaPdf(pdf("nada.pdf").toStdString()));
        EXPECT_EQ(dialogos->texts().back(), c.mensagem);
        EXPECT_FALSE(QFile::exists(pdf("nada.pdf")));
    }
}

TEST_F(DivergenceReport, AnUnknownReceptionWarnsAndShowsAll)
{
    TF_RDivergenciaRecepcaoFisica f;
    f.FormShow();
    f.edtRecepcao->setValue(424242);
    EXPECT_FALSE(f.edtRecepcaoExit());
    EXPECT_EQ(dialogos->texts().back(), "Recepção inválida ou não cadastrada no Sistema!");
    EXPECT_EQ(f.lblRecepcao->text().toStdString(), "<Todas>");
    // Zero stands for no chosen reception: the exit handler accepts it without a lookup failure
    // and the label stays at "<Todas>".
    f.edtRecepcao->setValue(0);
    EXPECT_TRUE(f.edtRecepcaoExit());
    EXPECT_EQ(f.lblRecepcao->text().toStdString(), "<Todas>");
}

TEST_F(DivergenceReport, TheHostCommandWritesTheReport)
{
    QProcess host;
    host.start(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"),
               {"divergence-report", QString::fromStdString(path), "--company", "1", "--from", "01/12/2026", "--to",
                "31/12/2026", "--pdf", pdf("cmd.pdf")});
    // The wait also returns false when the program cannot be started, not just after the sixty
    // seconds.
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(kovra::testing::pdfText(pdf("cmd.pdf")).contains("Total Geral:"));
}

} // namespace
