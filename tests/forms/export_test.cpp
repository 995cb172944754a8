// The print and export base: the guarded click, spreadsheets read back from their XML, the
// temporary file that protects the previous one, PDF export and the export dialog.
#include "fixture.h"

#include "forms/C_Preview.h"
#include "forms/C_Print_Form5.h"
#include "forms/C_RelatorioExportar.h"
#include "pdf_tools.h"
#include "platform/db/errors.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace kovra;
using namespace kovra::forms;
using kovra::test::FormsDb;

namespace {

// Runs the external unzip program, whose -p option prints one archive member to standard output
// instead of extracting it. A missing tool or member gives an empty string, so a check that
// something is absent from a sheet only counts beside a check that finds something in the same
// sheet.
QString unzip(const QString& xlsx, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Returns void because ASSERT_TRUE needs it. A failed open ends this helper but not the calling
// test. The QFile closes on return, so the content is on disk before the export under test starts.
void write(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The cell of a sheet's XML, e.g. <c r="B2" ...>...</c>.
QString cell(const QString& sheet, const QString& ref)
{
    // The closing quote after the reference keeps A1 from also matching A10. An absent cell gives
    // an empty string, which the two-column check relies on.
    const auto m = QRegularExpression(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref)).match(sheet);
    return m.hasMatch() ? m.captured(0) : QString();
}

// Swaps the shared hook behind AbreArquivo for one that records each path and returns a fixed
// result, then restores the old hook. The lambda holds a pointer to this object, so the object
// must stay where it was built, and the hook must not keep the lambda after the destructor. The
// previous hook is saved in the initializer list, before the constructor body overwrites it.
class Opener {
public:
    explicit Opener(bool result) : previous_(TF_Print_Form5::AbreArquivo())
    {
        TF_Print_Form5::AbreArquivo() = [this, result](const QString& p) {
            opened << p;
            return result;
        };
    }
    ~Opener() { TF_Print_Form5::AbreArquivo() = previous_; }
    QStringList opened;

private:
    std::function<bool(const QString&)> previous_;
};

class ExportDb : public FormsDb {
protected:
    // The column order fixes the cell letters the tests look up: ID is A, PESO_MINIMO B,
    // DATA_CADASTRO C and DESCRICAO D. With the header in row 1, ORDER BY ID puts the record with
    // ID 1 in row 2.
    std::unique_ptr<db::Query> consulta()
    {
        auto q = std::make_unique<db::Query>(session);
        q->setSql({"SELECT ID, PESO_MINIMO, DATA_CADASTRO, DESCRICAO FROM KOVRA_VEN.CATEGORIA ORDER BY ID"});
        q->open();
        return q;
    }
};

} // namespace

// The handler clicks its own button, so without the guard it would call itself without end. The
// counter goes 1, 2, 3 over three outer clicks, which shows that the inner clicks add nothing.
TEST_F(ExportDb, GuardedClickRunsTheHandlerOnceAndClearsItsFlagAfterAnError)
{
    TF_Print_Form5 w;
    int runs = 0;
    bool fail = false;
    w.EventoVisualizaFilho = [&](QObject*) {
        ++runs;
        EXPECT_TRUE(w.BotaoClicado());
        w.B_Visualiza->click(); // a second click while the first runs
        // Delivers whatever the inner click may have queued, so a postponed second run would be
        // counted as well as an immediate one.
        QApplication::processEvents();
        if (fail)
            throw OperatorError("falhou");
    };
    w.B_Visualiza->click();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(w.BotaoClicado());
    ui::ScopedScriptedDialogs script; // the error window's message
    fail = true;
    w.B_Visualiza->click();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(w.BotaoClicado()); // cleared after the exception
    // The handler throws again here. Reaching 3 shows that the button still works after an
    // exception, beyond the flag reading false.
    w.B_Visualiza->click();
    EXPECT_EQ(runs, 3);
}

TEST_F(ExportDb, SpreadsheetHoldsTypedCellsHeaderAndTwoSheets)
{
    auto q = consulta();
    // Gives one column a label that differs from its field name. The header check then expects
    // "Código" for it and the plain field names for the other three.
    q->field(0).displayLabel = "Código";
    const QString path = dir.filePath("dados.xlsx");
    TF_Print_Form5 w;
    ui::ScopedScriptedDialogs script;
    // Declines the offer to view the spreadsheet, since this test installs no Opener to take the
    // call.
    script->answers = {ui::mrNo};
    w.exportar_excel2(*q, path.toStdString());
    ASSERT_EQ(script->texts().size(), 1u);
    EXPECT_EQ(script->shown[0].text, "Exportação concluída! \r\nDeseja visualizar a planilha?");
    EXPECT_EQ(script->shown[0].caption, ".:: Processo Concluído ::.");

    const QString workbook = unzip(path, "xl/workbook.xml");
    const auto sheets = QRegularExpression("<sheet name=\"([^\"]+)\"").globalMatch(workbook);
    QStringList names;
    for (auto it = sheets; it.hasNext();)
        names << it.next().captured(1);
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("Relatório"), "Sheet2"}));
    const QString strings = unzip(path, "xl/sharedStrings.xml");
    for (const char* s : {"Código", "PESO_MINIMO", "DATA_CADASTRO", "DESCRICAO", "Costela 100%"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    const QString sheet = unzip(path, "xl/worksheets/sheet1.xml");
    // In a worksheet, t="s" marks a cell whose value is an index into sharedStrings.xml. That is
    // why the texts are looked up there and the cell is checked only for its type.
    EXPECT_TRUE(cell(sheet, "A1").contains("t=\"s\""));
    EXPECT_TRUE(cell(sheet, "A2").contains("<v>1</v>")) << cell(sheet, "A2").toStdString(); // integer
    // A cell without a t attribute is numeric, so this fails if the ID was written as text.
    EXPECT_FALSE(cell(sheet, "A2").contains("t=\""));
    EXPECT_TRUE(cell(sheet, "B2").contains("<v>10</v>"));                                       // number
    // Spreadsheet dates are day counts: 01/01/2024 is 45292, and 74 days later 15/03/2024 is
    // 45366. Without a date style the cell would show that bare number, hence the style checks on
    // the cell and in styles.xml.
    EXPECT_TRUE(cell(sheet, "C2").contains("<v>45366</v>")) << cell(sheet, "C2").toStdString(); // 15/03/2024
    EXPECT_TRUE(cell(sheet, "C2").contains(" s=\""));                                           // date style
    EXPECT_TRUE(cell(sheet, "D2").contains("t=\"s\""));                                         // text
    EXPECT_TRUE(unzip(path, "xl/styles.xml").contains("dd/mm/yyyy"));
    EXPECT_TRUE(unzip(path, "xl/worksheets/sheet2.xml").contains("<sheetData/>"));
}

TEST_F(ExportDb, YesOpensTheSpreadsheetAndAFailedOpenWarnsButKeepsTheFile)
{
    auto q = consulta();
    const QString path = dir.filePath("abre.xlsx");
    TF_Print_Form5 w;
    {
        Opener opener(true);
        ui::ScopedScriptedDialogs script;
        script->answers = {ui::mrYes};
        w.exportar_excel2(*q, path.toStdString());
        EXPECT_EQ(opener.opened, QStringList{path});
        EXPECT_EQ(script->texts().size(), 1u);
    }
    {
        Opener opener(false);
        ui::ScopedScriptedDialogs script;
        script->answers = {ui::mrYes};
        // Writes to the path the first block already filled. Two dialogs are expected, the offer
        // to view and then the warning, so a question about overwriting would break the count.
        w.exportar_excel2(*q, path.toStdString());
        ASSERT_EQ(script->texts().size(), 2u);
        EXPECT_EQ(script->shown[1].caption, ".:: Advertência ::.");
        EXPECT_EQ(script->shown[1].text, "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se "
                                         "algum destes softwares estão instalado!");
    }
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ExportDb, FailedSpreadsheetLeavesThePreviousFileAndNamesTheCause)
{
    // A text longer than a spreadsheet cell holds (32,767 characters) cannot be written.
    session->execute("CREATE TABLE KOVRA_VEN.TEXTO_LONGO (ID NUMBER(10), DESCRICAO CLOB)");
    // 40,000 characters exceed the cell limit by 7,233, so the export fails on the data while the
    // target folder stays writable.
    session->execute("INSERT INTO KOVRA_VEN.TEXTO_LONGO (ID, DESCRICAO) VALUES (9, :d)",
                     {{"d", std::string(40000, 'x')}});
    auto q = std::make_unique<db::Query>(session);
    q->setSql({"SELECT ID, DESCRICAO FROM KOVRA_VEN.TEXTO_LONGO"});
    q->open();
    // A folder of its own, because the fixture's directory also holds the database file and the
    // listing below must contain the spreadsheet alone.
    const QString folder = dir.filePath("saida");
    QDir().mkpath(folder);
    const QString path = folder + "/dados.xlsx";
    write(path, "anterior");
    TF_Print_Form5 w;
    ui::ScopedScriptedDialogs script;
    w.exportar_excel2(*q, path.toStdString());
    EXPECT_EQ(bytes(path), "anterior");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"dados.xlsx"}); // no temporary file left
    ASSERT_EQ(script->texts().size(), 1u);
    const std::string caixa =
        "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.\n";
    const std::string text = script->texts()[0];
    EXPECT_EQ(script->shown[0].type, ui::MsgType::Information);
    // rfind with position 0 tests for a prefix. The expected text ends with a line break, so any
    // extra length is the cause on the next line.
    EXPECT_EQ(text.rfind(caixa, 0), 0u);
    EXPECT_GT(text.size(), caixa.size()) << "the cause on the second line";
}

// The width pattern wants a decimal point right after 14, so 14.7 passes while 14 and 140 do not.
TEST_F(ExportDb, AutomationExportWritesValuesByWhatTheirTextsAreAndWidensColumns)
{
    auto q = consulta();
    const QString path = dir.filePath("auto.xlsx");
    TF_Print_Form5 w;
    ui::ScopedScriptedDialogs script;
    w.exportar_excel(*q, path.toStdString(), 2);
    EXPECT_EQ(script->texts(), std::vector<std::string>{"Relatório exportado com sucesso"});
    const QString sheet = unzip(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(cell(sheet, "A2").contains("<v>1</v>"));
    EXPECT_TRUE(cell(sheet, "C1").isEmpty()); // two columns only
    // PESO_MINIMO: 11 characters + 3.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<col min=\"2\" max=\"2\" width=\"14\\."))) << sheet.toStdString();
}

TEST_F(ExportDb, PdfExportAsksBeforeOverwritingAndNoLeavesTheFile)
{
    report::Report r;
    r.title = QStringLiteral("Relatório");
    r.pageHeader.add(
        report::Element{.kind = report::ElementKind::Label, .width = 300, .text = QStringLiteral("Exportado")});
    const QString path = dir.filePath("rel.pdf");
    // The existing file is what triggers the overwrite question, and its content shows afterwards
    // whether the answer No was respected.
    write(path, "anterior");
    TF_Print_Form5 w;
    {
        ui::ScopedScriptedDialogs script;
        script->answers = {ui::mrNo};
        w.exportar_pdf(r, path.toStdString());
        EXPECT_EQ(script->texts(), std::vector<std::string>{
                                       "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"});
        EXPECT_EQ(script->shown[0].type, ui::MsgType::Warning);
    }
    EXPECT_EQ(bytes(path), "anterior");
    {
        ui::ScopedScriptedDialogs script;
        script->answers = {ui::mrYes};
        w.exportar_pdf(r, path.toStdString());
        // Only the last text is compared, because the overwrite question is shown first.
        // exportar_pdf writes to the path as given; the extra extension appears on the dialog's
        // route.
        EXPECT_EQ(script->texts().back(), "Relatório exportado com sucesso");
    }
    EXPECT_TRUE(kovra::testing::pdfText(path).contains("Exportado"));
}

// The extension is always appended, to a path that already ends with it too.
TEST(CaminhoPdf, AlwaysAppendsTheExtension)
{
    EXPECT_EQ(CaminhoPdf("/tmp/x"), "/tmp/x.pdf");
    EXPECT_EQ(CaminhoPdf("/tmp/x.pdf"), "/tmp/x.pdf.pdf");
    EXPECT_EQ(CaminhoPdf("/tmp/x.PDF"), "/tmp/x.PDF.pdf");
    EXPECT_EQ(CaminhoPdf("/tmp/x.pdf.bak"), "/tmp/x.pdf.bak.pdf");
}

TEST_F(ExportDb, ExportDialogSavesByFormatAndAsksForAPath)
{
    auto q = consulta();
    report::Report r;
    r.pageHeader.add(
        report::Element{.kind = report::ElementKind::Label, .width = 300, .text = QStringLiteral("Dialogo")});
    TF_RelatorioExportar w;
    // The window receives plain pointers to the query and the report. Both are declared before it,
    // so they outlive it.
    w.Q_Registro = q.get();
    w.ppRelatorio = &r;
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.cxComboFormaExportar->currentText(), "Excel");
    EXPECT_TRUE(w.b_detalhe->isHidden());
    EXPECT_EQ(w.B_Localiza->text(), "&Salvar");
    ui::ScopedScriptedDialogs script;
    w.B_Localiza->click();
    EXPECT_EQ(script->texts(),
              std::vector<std::string>{"Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"});

    w.cxComboFormaExportar->setCurrentText("PDF");
    // Stands in for the file chooser: b_arquivo takes the returned path, and B_Localiza then saves
    // to it.
    w.SaveDialog1 = [&](QWidget*) { return dir.filePath("saida.pdf"); };
    w.b_arquivo->click();
    w.B_Localiza->click();
    // The name chosen ends with ".pdf" already: it is appended once more.
    EXPECT_TRUE(QFile::exists(dir.filePath("saida.pdf.pdf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("saida.pdf")));

    w.cxComboFormaExportar->setCurrentText("Excel");
    // Sets the path directly instead of through the chooser. For Excel the name is used unchanged,
    // so the file is looked up as saida.xlsx.
    w.caminho->setText(dir.filePath("saida.xlsx"));
    script->answers = {ui::mrNo};
    w.B_Localiza->click();
    EXPECT_TRUE(unzip(dir.filePath("saida.xlsx"), "xl/workbook.xml").contains(QString::fromUtf8("Relatório")));
}

TEST_F(ExportDb, PreviewShowsTheReportInThePreviewWindow)
{
    report::Report r;
    r.pageHeader.add(
        report::Element{.kind = report::ElementKind::Label, .width = 300, .text = QStringLiteral("Previa")});
    TF_Print_Form5 w;
    // Starts at -1 so that a preview window that never appears is distinct from one with zero
    // pages.
    int pages = -1;
    // The runner takes the place of the modal loop, so the page count is read while the preview
    // window exists, and returning 0 ends the showing without an operator.
    kovra::test::Runner runner([&](QDialog& d) {
        if (auto* p = qobject_cast<TF_Preview*>(&d))
            pages = p->ppViewer1->pageCount();
        return 0;
    });
    w.Preview(&w, r);
    EXPECT_EQ(pages, 1);
}
