// kovra-host's report commands on a demo plant: a SELECT listed to PDF (read-only), exported to a
// spreadsheet, and the accounting-inconsistency report printed through the error window's path.
#include "demo_database.h"

#include "pdf_tools.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kovra;

namespace {

// Each test runs the host executable as a child process against the test's own copy of the demo
// plant and judges it from outside, by its exit code, its standard error and the files it leaves
// in a temporary folder. host() returns after the process has ended, so files and rows can be
// checked straight away. count() reads the same database file through the fixture's connection,
// which lets a test see what a command did to a table.
class ReportCommands : public test::DemoDatabase {
protected:
    // Gives -1 when the process cannot start or is still running after two minutes; err then keeps
    // its earlier text, and a process still running is killed as p goes out of scope.
    int host(const QStringList& args, QString* err = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(KOVRA_HOST_FILE, args);
        if (!p.waitForFinished(120000))
            return -1;
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }
    // The table name is pasted into the statement as it stands. std::get throws if the value is
    // not held as a 64-bit integer.
    std::int64_t count(const std::string& table)
    {
        return std::get<std::int64_t>(scalar("select count(*) from " + table).storage());
    }
    // A new fixture object is made for each test, so names such as x.pdf cannot meet leftovers
    // from another one.
    QTemporaryDir out;
};

TEST_F(ReportCommands, ListingOfAWideSelectTurnsToLandscapeWithTitleAndFooter)
{
    const QString pdf = out.filePath("l.pdf"), png = out.filePath("l.png");
    ASSERT_EQ(
        host({"listing", QString::fromStdString(path), "--sql", "SELECT * FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO",
              "--title", "Categorias", "--widths", "80,200,200,300,200", "--pdf", pdf, "--png", png}),
        0);
    EXPECT_TRUE(QFile::exists(png));
    // The long side of A4 is 297 mm, and 297 / 25.4 * 72 gives 841.89 points. As the page's width
    // it means landscape; portrait would be about 595.
    EXPECT_NEAR(kovra::testing::pdfPageSize(pdf).width(), 841.89, 1.0);
    const QString text = kovra::testing::pdfText(pdf);
    EXPECT_TRUE(text.contains("Listagem Categorias"));
    EXPECT_TRUE(text.contains("TRANSFERENCIA ENTRE UNIDADES"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Página:")));
}

TEST_F(ReportCommands, ListingRunsItsStatementReadOnly)
{
    const auto before = count("KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO");
    // With an empty table the count would be 0 before and after, and the comparison below would
    // prove nothing.
    ASSERT_GT(before, 0);
    QString err;
    // The second statement opens with WITH, as a query may, yet deletes; judging by the first word
    // is not enough to refuse it.
    for (const char* sql : {"DELETE FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO",
                            "WITH T AS (SELECT 1 X FROM DUAL) DELETE FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO"}) {
        EXPECT_EQ(host({"listing", QString::fromStdString(path), "--sql", sql, "--pdf", out.filePath("x.pdf")}, &err),
                  1)
            << sql;
        EXPECT_FALSE(err.isEmpty());
    }
    EXPECT_EQ(count("KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO"), before);
    EXPECT_FALSE(QFile::exists(out.filePath("x.pdf")));
}

TEST_F(ReportCommands, ExportWritesASpreadsheet)
{
    const QString xlsx = out.filePath("e.xlsx");
    ASSERT_EQ(host({"export", QString::fromStdString(path), "--sql",
                    "SELECT * FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO", "--xlsx", xlsx}),
              0);
    QProcess unzip;
    // An xlsx file is a zip archive whose xl/workbook.xml holds the sheet names; -p sends that
    // entry to standard output.
    unzip.start("unzip", {"-p", xlsx, "xl/workbook.xml"});
    unzip.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(unzip.readAllStandardOutput()).contains(QString::fromUtf8("Relatório")));
}

// An export that writes nothing fails the command with the window's message: a spreadsheet into a
// folder that does not exist; a spreadsheet or a PDF onto a file that exists (the overwrite
// question is answered "No"; the file stays as it was).
TEST_F(ReportCommands, ExportThatWritesNothingExitsNonZeroWithTheMessage)
{
    QString err;
    EXPECT_EQ(host({"export", QString::fromStdString(path), "--sql", "SELECT 1 A FROM DUAL", "--xlsx",
                    out.filePath("nodir/x.xlsx")},
                   &err),
              1);
    EXPECT_TRUE(err.contains("Erro ao Gerar Arquivo!")) << err.toStdString();
    EXPECT_FALSE(QFile::exists(out.filePath("nodir/x.xlsx")));

    for (const char* formato : {"--pdf", "--xlsx"}) {
        SCOPED_TRACE(formato);
        // formato[2] is the letter after the two dashes: "--pdf" gives 'p' and existe.pdf,
        // "--xlsx" gives 'x' and existe.xlsx.
        const QString existe = out.filePath(QString("existe") + (formato[2] == 'p' ? ".pdf" : ".xlsx"));
        {
            // The inner block closes the file, so its bytes are on disk before the host looks at
            // it.
            QFile f(existe);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("antes");
        }
        EXPECT_EQ(
            host({"export", QString::fromStdString(path), "--sql", "SELECT 1 A FROM DUAL", formato, existe}, &err), 1);
        EXPECT_TRUE(err.contains(QString::fromUtf8("O Arquivo informado já existe."))) << err.toStdString();
        EXPECT_TRUE(err.contains("nothing was written")) << err.toStdString();
        QFile f(existe);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("antes")) << "the file is untouched";

        // The same command with an unused name succeeds, which ties the refusal above to the
        // existing file and not to the statement or the format.
        const QString novo = out.filePath(QString("novo") + (formato[2] == 'p' ? ".pdf" : ".xlsx"));
        EXPECT_EQ(host({"export", QString::fromStdString(path), "--sql", "SELECT 1 A FROM DUAL", formato, novo}, &err),
                  0)
            << err.toStdString();
        EXPECT_TRUE(QFile::exists(novo));
    }
}

TEST_F(ReportCommands, DemoCtbPrintsTheWholeDescriptionAndEmptiesTheTable)
{
    const QString pdf = out.filePath("ctb.pdf");
    ASSERT_EQ(host({"demo-ctb", QString::fromStdString(path), "--pdf", pdf}), 0);
    const QString text = kovra::testing::pdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Relação Inconsistências Contabilização")));
    EXPECT_TRUE(text.contains("DOC-1001"));
    EXPECT_TRUE(text.contains("DOC-1002"));
    // The two documents found in the PDF show there were rows to print, so zero here means the
    // command removed them.
    EXPECT_EQ(count("kovra_fis.inconsistencia_contabilizacao"), 0);
}

} // namespace
