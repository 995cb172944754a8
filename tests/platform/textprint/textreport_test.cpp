/*
 * Places text on pages made of character cells and checks what stands there, in memory, in a text
 * file and in a PDF. A report is set up, opened with Abrir, filled by line and column with ImpF or
 * Imp, and carried on to further pages with NovaPagina. Refused calls return false or -1, and
 * their message goes to OnErrorEvent or to MessageBox. Most tests start from the same 136-column
 * form at 17 characters per inch. The PDF tests read their file back with pdftotext and are
 * skipped where it is not installed.
 */
#include "platform/textprint/textreport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace kovra::textprint;

// Font configuration keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// Makes the application on the first call and keeps it for the rest of the process. The result is
// null when another instance already existed, so callers use the call for its effect and not its
// value.
QGuiApplication* app()
{
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does,
    // hence static.
    static int argc = 1;
    static char name[] = "textprint_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* a = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    return a;
}

// The form is returned unopened: handlers that must see the first page, or a different width, can
// be set before Abrir, and some tests rely on it being closed.
TextReport form136()
{
    TextReport r;
    r.TamanhoQteLinhas = 44;
    r.TamanhoQteColunas = 136;
    r.TamanhoQteLPP = Lpp::Seis;
    r.FonteTamanhoPadrao = Fonte::S17cpp;
    return r;
}

// Binary mode keeps line ends and form feeds as written. A file that cannot be opened gives an
// empty string, which then fails the caller's comparison.
std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

} // namespace

TEST(TextReport, PlacesTextAtLineAndColumnCountedFromOne)
{
    auto r = form136();
    r.Abrir();
    EXPECT_TRUE(r.ImpF(1, 1, "ABC", Estilo::Comprimir17));
    EXPECT_TRUE(r.ImpF(3, 10, "Março", Estilo::Comprimir17));
    const auto& p = r.Pagina(1);
    EXPECT_EQ(p.line(1), "ABC");
    // A line skipped between two written ones exists and reads as empty.
    EXPECT_EQ(p.line(2), "");
    EXPECT_EQ(p.line(3), std::string(9, ' ') + "Março"); // accented letter takes one column
    // Columns count characters, not UTF-8 bytes: with M at column 10, ç is at 13 and o at 14.
    EXPECT_EQ(p.text(3, 13, 2), "ço");
    EXPECT_EQ(p.estilo(3, 10), Estilo::Comprimir17);
    // Column 9 was never written. It reads as a blank in the line, but carries no style.
    EXPECT_EQ(p.estilo(3, 9), 0);
}

TEST(TextReport, LaterTextOverwritesTheCellsItCovers)
{
    auto r = form136();
    r.Abrir();
    r.ImpF(5, 1, "xxxxxxxxxx", 64);
    r.ImpF(5, 4, "AB", 64);
    // AB covers columns 4 and 5; the three cells before and the five after keep their x.
    EXPECT_EQ(r.Pagina(1).line(5), "xxxABxxxxx");
}

TEST(TextReport, ABlankOfALaterWriteKeepsTheCharacterUnderIt)
{
    auto r = form136();
    r.Abrir();
    // A label, then a text padded with blanks at the same column: the label stays.
    r.ImpF(7, 5, "OBS : ", 64);
    // The six leading blanks fall on columns 5 to 10, exactly the six characters of the label, so
    // memo begins at column 11.
    r.ImpF(7, 5, "      memo da carga", 64);
    EXPECT_EQ(r.Pagina(1).line(7), "    OBS : memo da carga");
    // Non-blank characters still overwrite, blanks print where nothing stood.
    r.ImpF(8, 1, "ab cd", 64);
    r.ImpF(8, 1, " X  Y ", 64);
    // Cell by cell: a stays under a blank, X replaces b, the blank at 3 stays, c stays under a
    // blank, Y replaces d, and column 6 was empty, so its blank is written.
    EXPECT_EQ(r.Pagina(1).text(8, 1, 6), "aX cY ");
    EXPECT_EQ(r.Pagina(1).estilo(8, 6), 64) << "a blank on an empty cell is written";
}

TEST(TextReport, ImpWritesWithNoStyleFlag)
{
    auto r = form136();
    r.Abrir();
    EXPECT_TRUE(r.Imp(2, 3, "ABC"));
    EXPECT_EQ(r.Pagina(1).line(2), "  ABC");
    EXPECT_EQ(r.Pagina(1).estilo(2, 3), 0) << "no flag: not bold, at the default pitch";
}

TEST(TextReport, StyleMembersFollowThePrinterControlOrder)
{
    struct Caso {
        std::uint16_t estilo;
        double cpi;
    };
    // A style with no pitch flag takes the pitch of the font passed as second argument: 0, bold
    // and expanded all give 17. A pitch flag wins over that font, also when combined with bold,
    // which gives 10. Expandido does not change the pitch reported here.
    for (const auto& c :
         {Caso{0, 17.0}, Caso{Estilo::Negrito, 17.0}, Caso{Estilo::Expandido, 17.0}, Caso{Estilo::Normal10, 10.0},
          Caso{Estilo::Comprimir12, 12.0}, Caso{Estilo::Comprimir17, 17.0}, Caso{Estilo::Comprimir20, 20.0},
          Caso{Estilo::Negrito | Estilo::Normal10, 10.0}})
        EXPECT_EQ(pitchCpi(c.estilo, Fonte::S17cpp), c.cpi) << c.estilo;
    // The values are pinned as separate bits because styles are combined with | and also passed as
    // plain numbers, as the 64 in these tests.
    EXPECT_EQ(Estilo::Negrito, 1);
    EXPECT_EQ(Estilo::Italico, 2);
    EXPECT_EQ(Estilo::Sublinhado, 4);
    EXPECT_EQ(Estilo::Expandido, 8);
}

TEST(TextReport, NewPageNumbersPagesAndRaisesThePageEvent)
{
    auto r = form136();
    std::vector<int> started;
    // Assigned before Abrir, since opening the report already raises the event for page 1.
    r.OnNewPage = [&](TextReport&, int n) { started.push_back(n); };
    r.Abrir();
    r.ImpF(1, 1, "one", 64);
    EXPECT_EQ(r.NovaPagina(), 2);
    r.ImpF(1, 1, "two", 64);
    EXPECT_EQ(r.NovaPagina(), 3);
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    // Starting a page leaves the earlier ones readable by number.
    EXPECT_EQ(r.Pagina(1).line(1), "one");
    EXPECT_EQ(r.Pagina(2).line(1), "two");
    EXPECT_EQ(r.Pagina(3).lineCount(), 0);
    // Every line ends in LF and a form feed stands between pages, so the empty third page shows
    // only as the form feed before it.
    EXPECT_EQ(r.toText(), "one\n\ftwo\n\f");
}

// Refusals: which message, through which channel, and that nothing is placed.
struct Refusal {
    const char* name;
    // False leaves out Abrir, which leads to error #06 whatever the position is.
    bool open;
    int line, col;
    bool eventAssigned;
    std::string expected; // "" = nothing reported
    // Tells which channel must carry the message; not looked at when expected is empty.
    bool boxExpected;
};

class TextReportRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(TextReportRefusal, ReportsThroughTheErrorEventOrTheBox)
{
    const auto& c = GetParam();
    auto r = form136();
    std::vector<std::string> events, boxes;
    if (c.eventAssigned)
        r.OnErrorEvent = [&](const std::string& m) { events.push_back(m); };
    // Assigned in every case, even with an error event, so that a message sent to the wrong
    // channel, or to both, is caught.
    r.MessageBox = [&](const std::string& m) { boxes.push_back(m); };
    if (c.open)
        r.Abrir();
    EXPECT_FALSE(r.ImpF(c.line, c.col, "X", 64));
    if (c.expected.empty()) {
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(boxes.empty());
    } else if (c.boxExpected) {
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(boxes, std::vector<std::string>{c.expected});
    } else {
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(events, std::vector<std::string>{c.expected});
    }
    if (c.open) {
        EXPECT_EQ(r.Pagina(1).lineCount(), 0) << "a refused text must place nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextReportRefusal,
    ::testing::Values(
        Refusal{"ClosedWithEvent", false, 1, 1, true, "Erro #06 - (IMP/IMPF) Relatório não foi aberto...", false},
        Refusal{"ClosedWithoutEvent", false, 1, 1, false, "Erro #06 - (IMP/IMPF) Relatório não foi aberto...", true},
        Refusal{"ColumnBeyondWidth", true, 50, 143, true, "Erro #09 - (POSIÇÃO INVÁLIDA) Linha 50, Coluna 143", false},
        Refusal{"ColumnBeyondWidthSilent", true, 50, 143, false, "", false},
        Refusal{"LineZero", true, 0, 5, true, "Erro #09 - (POSIÇÃO INVÁLIDA) Linha 0, Coluna 5", false},
        Refusal{"ColumnZero", true, 3, 0, true, "Erro #09 - (POSIÇÃO INVÁLIDA) Linha 3, Coluna 0", false},
        Refusal{"LineAbove999", true, 1000, 5, true, "Erro #09 - (POSIÇÃO INVÁLIDA) Linha 1000, Coluna 5", false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(TextReport, LinesBeyondTheFormHeightAreKept)
{
    auto r = form136();
    r.Abrir();
    EXPECT_TRUE(r.ImpF(50, 64, "CIDADE", 64)); // the line is not checked against TamanhoQteLinhas
    EXPECT_EQ(r.Pagina(1).lineCount(), 50);
}

// The width is read at each write, not fixed by Abrir: column 150 is refused at 136 and accepted
// once the width is 150.
TEST(TextReport, ColumnCheckFollowsAChangedWidth)
{
    auto r = form136();
    r.Abrir();
    EXPECT_FALSE(r.ImpF(1, 150, "2026", 64));
    r.TamanhoQteColunas = 150;
    // Just the starting column is checked. The four digits run on to column 153, past the width of
    // 150, and are all kept.
    EXPECT_TRUE(r.ImpF(1, 150, "2026", 64));
    EXPECT_EQ(r.Pagina(1).text(1, 150, 4), "2026");
}

TEST(TextReport, NewPageWithoutReportReportsOncePerCall)
{
    TextReport r;
    std::vector<std::string> boxes;
    r.MessageBox = [&](const std::string& m) { boxes.push_back(m); };
    // Pages count from 1, so -1 cannot be taken for a page number. No event is assigned here, so
    // the messages go to the box.
    EXPECT_EQ(r.NovaPagina(), -1);
    EXPECT_EQ(r.NovaPagina(), -1);
    EXPECT_EQ(boxes, (std::vector<std::string>(2, "Erro #04 - (NOVA PÁGINA) Relatório não foi aberto...")));
}

TEST(TextReport, ClosedReportRefusesFurtherWrites)
{
    auto r = form136();
    std::vector<std::string> events;
    r.OnErrorEvent = [&](const std::string& m) { events.push_back(m); };
    r.Abrir();
    r.ImpF(1, 1, "kept", 64);
    // Closing ends writing but not reading: the page and its text remain available afterwards.
    r.Fechar();
    EXPECT_FALSE(r.ImpF(2, 1, "late", 64));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(r.Pagina(1).line(1), "kept");
    EXPECT_EQ(r.Pagina(1).line(2), "");
}

TEST(TextReport, TextFileHasFormFeedsAndTheChosenEncoding)
{
    auto r = form136();
    r.Abrir();
    r.ImpF(2, 3, "São", 64);
    r.NovaPagina();
    r.ImpF(1, 1, "fim", 64);
    QTemporaryDir dir;
    const std::string utf8 = dir.filePath("doc.txt").toStdString();
    const std::string cp = dir.filePath("doc-1252.txt").toStdString();
    // The report is still open here; writing the file does not need Fechar first.
    r.writeText(utf8);
    r.writeText(cp, TextReport::Encoding::Windows1252);
    EXPECT_EQ(readFile(utf8), "\n  São\n\ffim\n");
    // In Windows-1252 ã is the single byte E3, where UTF-8 takes two. The escape ends there
    // because o is not a hexadecimal digit.
    EXPECT_EQ(readFile(cp), "\n  S\xE3o\n\ffim\n");
}

TEST(TextReport, PdfKeepsColumnsWhenReadBack)
{
    // Qt needs a QGuiApplication before it can work with fonts, so this comes before the PDF is
    // written.
    app();
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    auto r = form136();
    r.Abrir();
    r.ImpF(16, 8, "PICANHA RESFRIADA", 64);
    // The leading blanks belong to the text: six here put the first digit at column 80 + 6 = 86,
    // and five in the next text put it at 103 + 5 = 108.
    r.ImpF(16, 80, "      1.234,500", 64);
    r.ImpF(16, 103, "     10,00", 64);
    r.ImpF(16, 122, "CAIXA", 64);
    r.NovaPagina();
    r.ImpF(16, 8, "SEGUNDA PAGINA", 64);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("doc.pdf");
    r.writePdf(pdf.toStdString(), "teste");
    QProcess p;
    // One text column per character cell of the form's pitch (72 points / 17 characters).
    p.start(pdftotext, {"-layout", "-fixed", QString::number(72.0 / 17.0), pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const std::string text = p.readAllStandardOutput().toStdString();
    // Two pages, the second after a form feed.
    const auto ff = text.find('\f');
    // Everything before the first form feed is page 1; without one, the substr below would take
    // the whole output for it.
    ASSERT_NE(ff, std::string::npos);
    const std::string page1 = text.substr(0, ff);
    // The four items stand in one line, in order and apart as on the form.
    std::istringstream in(page1);
    std::string line, itemLine;
    while (std::getline(in, line))
        if (line.find("PICANHA") != std::string::npos)
            itemLine = line;
    ASSERT_FALSE(itemLine.empty()) << text;
    const auto a = itemLine.find("PICANHA RESFRIADA");
    const auto b = itemLine.find("1.234,500");
    const auto c = itemLine.find("10,00");
    const auto d = itemLine.find("CAIXA");
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos && d != std::string::npos)
        << itemLine;
    // Each item stands at its form column (1-based).
    EXPECT_EQ(static_cast<int>(a) + 1, 8) << itemLine;
    // find() counts from 0 and the form from 1, hence the + 1 on each position.
    EXPECT_EQ(static_cast<int>(b) + 1, 80 + 6) << itemLine;
    EXPECT_EQ(static_cast<int>(c) + 1, 103 + 5) << itemLine;
    EXPECT_EQ(static_cast<int>(d) + 1, 122) << itemLine;
    // The search starts at the form feed, so the text has to stand on the second page to be found.
    EXPECT_NE(text.find("SEGUNDA PAGINA", ff), std::string::npos);
}

// A date line in style 16 prints at 10 characters to the inch on the 17 cpi form: read back at
// 10 cpi its letters stand side by side (at 5 cpi every letter would stand two cells apart).
TEST(TextReport, PdfPrintsStyle16AtTenCharactersPerInch)
{
    app();
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    auto r = form136();
    r.Abrir();
    r.ImpF(3, 1, "DEZEMBRO 2026", Estilo::Normal10);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("data.pdf");
    r.writePdf(pdf.toStdString(), "teste");
    QProcess p;
    // The column width is 72 / 10 = 7.2 points, the pitch of the date and not that of the form.
    p.start(pdftotext, {"-layout", "-fixed", QString::number(72.0 / 10.0), pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const std::string text = p.readAllStandardOutput().toStdString();
    std::istringstream in(text);
    std::string line, dateLine;
    while (std::getline(in, line))
        if (line.find('D') != std::string::npos)
            dateLine = line;
    // The 13 characters are the length of the date text, taken from column 1. With no line found,
    // substr gives an empty string and the check fails without throwing.
    EXPECT_EQ(dateLine.substr(0, 13), "DEZEMBRO 2026") << text;
}

// The page holds the widest line as printed: a 10-cpi year at column 152 of a 155-column 17-cpi
// form reaches past the form's 155 columns (151/17 + 4/10 inch), and its last digit stays on the
// page (poppler's word box ends inside the page width).
TEST(TextReport, PdfPageHoldsAWiderPitchRunAtTheRightEdge)
{
    app();
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    TextReport r = form136();
    r.TamanhoQteColunas = 155;
    r.Abrir();
    r.ImpF(51, 8, "INICIO", Estilo::Comprimir17);
    // The start follows the form's grid, 151 cells of 1/17 inch, while the four digits are each
    // 1/10 inch wide.
    r.ImpF(51, 152, "2026", Estilo::Normal10);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("largo.pdf");
    r.writePdf(pdf.toStdString(), "teste");
    QProcess p;
    // With -bbox the output is XHTML giving the page size and a box for each word, in points.
    p.start(pdftotext, {"-bbox", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const std::string xml = p.readAllStandardOutput().toStdString();
    const auto pagina = xml.find("<page width=\"");
    ASSERT_NE(pagina, std::string::npos) << xml;
    // The 13 skips the searched text itself, up to the first digit; stod stops at the closing
    // quote.
    const double largura = std::stod(xml.substr(pagina + 13));
    // About 668.3 points are needed, where 155 columns at 17 cpi would give just 656.5. Half a
    // point is allowed for rounding.
    EXPECT_GE(largura, (151.0 / 17.0 + 4.0 / 10.0) * 72.0 - 0.5);
    const auto ano = xml.find(">2026<");
    ASSERT_NE(ano, std::string::npos) << xml;
    // The box's attributes stand before the word's text, so the nearest xMax backwards from the
    // year is its own.
    const auto xMax = xml.rfind("xMax=\"", ano);
    ASSERT_NE(xMax, std::string::npos);
    EXPECT_LE(std::stod(xml.substr(xMax + 6)), largura) << xml;
}
