// The band engine: placement of bands on pages, memos across pages, groups and sums, and one
// layout painted alike on images, the printer and PDF.
#include "pdf_tools.h"
#include "platform/db/session.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/sqlite/oracle_dialect.h"

#include <QPrinter>

#include <QTemporaryDir>
#include <map>

#include <gtest/gtest.h>

namespace kovra::report {
namespace {

using testing::pdfPages;
using testing::pdfText;

// Gives each test its own database file in a temporary directory, with one sales table that the
// reports read. A test fills it through insert, opens a query over it, lays a report out and then
// looks at the texts and positions on the resulting pages. The queries and the reports belong to
// the test itself.
class ReportEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        connection =
            sqlite::openOracle((dir.path() + "/r.db").toStdString(), std::make_shared<sqlite::RoutineRegistry>());
        session = db::Session::create("Report_Test", connection);
        session->execute("CREATE TABLE KOVRA.VENDA (REGIAO VARCHAR2(10), CIDADE VARCHAR2(20), PRODUTO VARCHAR2(20), "
                         "VALOR NUMBER(12,2), OBS CLOB)");
    }
    void TearDown() override { session->close(); }

    // The values go in by position, so the binds must follow the column order of the CREATE TABLE
    // in SetUp. VALOR doubles as the sort key in several tests.
    void insert(const std::string& regiao, const std::string& cidade, const std::string& produto, double valor,
                const std::string& obs = {})
    {
        session->execute("INSERT INTO KOVRA.VENDA VALUES (:r, :c, :p, :v, :o)",
                         {{"r", regiao}, {"c", cidade}, {"p", produto}, {"v", valor}, {"o", obs}});
    }

    // The caller owns the query and must keep it alive until the layout is done, because a Report
    // holds it as a plain pointer.
    std::unique_ptr<db::Query> open(const std::string& sql)
    {
        auto q = std::make_unique<db::Query>(session);
        q->setSql({sql});
        q->open();
        return q;
    }

    // A report with a header, a column header and a footer on every page.
    Report base(db::Query* q)
    {
        Report r;
        r.dataSet = q;
        // A fixed clock keeps the layout from depending on when the test runs.
        r.now = [] { return 45000.5; };
        r.pageHeader.height = 40;
        r.pageHeader.add(
            Element{.kind = ElementKind::Label, .name = "titulo", .width = 400, .text = QStringLiteral("Vendas")});
        r.columnHeader.height = 20;
        r.columnHeader.add(
            Element{.kind = ElementKind::Label, .name = "h", .width = 200, .text = QStringLiteral("Produto")});
        r.pageFooter.height = 20;
        r.pageFooter.add(Element{.kind = ElementKind::PageNumber,
                                 .name = "pag",
                                 .left = 600,
                                 .width = 100,
                                 .text = QStringLiteral("Página: ")});
        r.detail.height = 17;
        r.detail.add(Element{.kind = ElementKind::DataText, .name = "prod", .width = 200, .field = "PRODUTO"});
        return r;
    }

    // Gives the texts in the order in which the layout placed them, which lets tests compare a
    // whole page with an expected list. Drawn items of other kinds are left out.
    static QStringList texts(const Page& p)
    {
        QStringList out;
        for (const DrawItem& i : p.items)
            if (i.kind == DrawItem::Text)
                out << i.text;
        return out;
    }

    // Declared first and so destroyed last: the connection and the session are gone before the
    // directory with their database file is removed.
    QTemporaryDir dir;
    std::shared_ptr<db::Connection> connection;
    std::shared_ptr<db::Session> session;
};

// The outer report walks the regions, and for each of them the inner report runs its query again.
// Count and sum must start afresh each time: Norte gives 2 and 10 + 20 = 30, Sul gives 7 and 1 +
// ... + 7 = 28, not 9 and 58.
TEST_F(ReportEngine, SubReportReopenedPerGroupLaysItsRowsAcrossThenDownWithItsOwnTotals)
{
    // These three rows are in cities outside the inner query's list of X and Y, so their values
    // must not show up in the counts or sums.
    insert("Sul", "Porto", "A", 1);
    insert("Sul", "Lages", "B", 2);
    insert("Norte", "Belem", "C", 3);
    for (int i = 1; i <= 7; ++i)
        insert("Sul", "X", "V" + std::to_string(i), i);
    for (int i = 1; i <= 2; ++i)
        insert("Norte", "Y", "W" + std::to_string(i), 10 * i);
    auto regioes = open("SELECT DISTINCT REGIAO FROM KOVRA.VENDA ORDER BY REGIAO");
    auto valores = std::make_unique<db::Query>(session);
    valores->setSql({"SELECT VALOR FROM KOVRA.VENDA WHERE REGIAO = :R AND CIDADE IN ('X', 'Y') ORDER BY VALOR"});

    auto sub = std::make_shared<Report>();
    // The query is handed over while still closed, since its parameter R has no value before the
    // first region is reached.
    sub->dataSet = valores.get();
    // Three rows share a line, so Sul's seven values take three lines: 1 2 3, then 4 5 6, then 7
    // alone.
    sub->detailColumns = 3;
    sub->detail.height = 15;
    sub->detail.add(Element{.kind = ElementKind::DataText, .name = "v", .width = 60, .field = "VALOR"});
    sub->summary.height = 15;
    sub->summary.add(
        Element{.kind = ElementKind::Count, .name = "n", .width = 100, .text = QStringLiteral("Caixas: ")});
    // One decimal place is asked for, which gives "Total: 30,0"; the sums in the nested groups
    // test leave it unset and show two.
    sub->summary.add(Element{.kind = ElementKind::Sum,
                             .name = "s",
                             .left = 100,
                             .width = 100,
                             .text = QStringLiteral("Total: "),
                             .field = "VALOR",
                             .decimals = 1});

    Report r;
    r.dataSet = regioes.get();
    r.detail.height = 17;
    r.detail.add(Element{.kind = ElementKind::DataText, .name = "regiao", .width = 100, .field = "REGIAO"});
    // The top equals the height of the band, so the inner report starts right under the region's
    // name and the band has to grow to hold it.
    Element e{.kind = ElementKind::SubReport, .name = "sub", .left = 20, .top = 17, .width = 300};
    e.subReport = sub;
    // Runs for an outer row before its inner report is laid out. The query is closed before its
    // parameter changes and opened after, so that the new run reads the current region. The lambda
    // captures both queries by reference, so they must outlive the layout.
    e.beforeSubReport = [&](int row) {
        valores->close();
        valores->paramByName("R").value = regioes->valueAt(row, 0);
        valores->open();
    };
    r.detail.add(e);
    r.summary.height = 17;
    r.summary.add(Element{.kind = ElementKind::Label, .name = "fim", .width = 100, .text = QStringLiteral("Fim")});
    const auto pages = r.layout();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(texts(pages[0]), (QStringList{"Norte", "10", "20", "Caixas: 2", "Total: 30,0", "Sul", "1", "2", "3", "4",
                                            "5", "6", "7", "Caixas: 7", "Total: 28,0", "Fim"}));
    // Sul's seven values: three a line, across and then down; the summary under the last line.
    std::map<QString, std::pair<double, double>> at;
    // Keyed by text, so a text occurring twice would keep its last position. Norte's values 10 and
    // 20 were chosen so that they don't collide with Sul's 1 to 7.
    for (const DrawItem& i : pages[0].items)
        at[i.text] = {i.x, i.y};
    EXPECT_EQ(at["1"].second, at["3"].second);
    EXPECT_LT(at["1"].first, at["2"].first);
    EXPECT_LT(at["2"].first, at["3"].first);
    EXPECT_EQ(at["4"].first, at["1"].first);
    // One line of the inner detail is 15 high, so 4 lies one line under 1, and 7 lies two lines,
    // or 30, under it.
    EXPECT_DOUBLE_EQ(at["4"].second, at["1"].second + 15);
    EXPECT_DOUBLE_EQ(at["7"].second, at["1"].second + 30);
    EXPECT_DOUBLE_EQ(at["Caixas: 7"].second, at["7"].second + 15);
    // A lower bound is enough here: the outer summary must start below the whole inner report, its
    // summary line of 15 included.
    EXPECT_GE(at["Fim"].second, at["Caixas: 7"].second + 15);
}

TEST_F(ReportEngine, EmptyReportGivesOnePageWithHeaderFooterAndSummary)
{
    auto q = open("SELECT PRODUTO FROM KOVRA.VENDA");
    Report r = base(q.get());
    r.summary.add(Element{.kind = ElementKind::Count, .name = "n", .width = 200, .text = QStringLiteral("Linhas: ")});
    const auto pages = r.layout();
    ASSERT_EQ(pages.size(), 1u);
    const QStringList t = texts(pages[0]);
    EXPECT_TRUE(t.contains("Vendas"));
    EXPECT_TRUE(t.contains("Produto"));
    // The count is printed as zero rather than left out, so the summary band runs even when there
    // was no detail row.
    EXPECT_TRUE(t.contains("Linhas: 0"));
    EXPECT_TRUE(t.contains("Página: 1"));
}

TEST_F(ReportEngine, ReportWithoutDatasetGivesOnePage)
{
    Report r = base(nullptr);
    EXPECT_EQ(r.layout().size(), 1u);
}

// 120 rows of 17 need 2040 units of height, more than one page offers, so the rows must be split.
// Every page is checked for its furniture and for rows running into the footer, and the total
// shows that no row was lost or printed twice at a break.
TEST_F(ReportEngine, DetailRowsFlowOntoNextPagesWithHeaderAndFooterOnEach)
{
    for (int i = 0; i < 120; ++i)
        insert("S", "X", "P" + std::to_string(i), i);
    // Sorted by the number and not by the name: as text, P10 would come before P2 and the last row
    // would not be P119.
    auto q = open("SELECT PRODUTO FROM KOVRA.VENDA ORDER BY VALOR");
    Report r = base(q.get());
    const auto pages = r.layout();
    ASSERT_GE(pages.size(), 2u);
    int rows = 0;
    double footerY = -1;
    for (size_t p = 0; p < pages.size(); ++p) {
        const QStringList t = texts(pages[p]);
        EXPECT_TRUE(t.contains("Vendas")) << p;
        EXPECT_TRUE(t.contains("Produto")) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("Página: %1").arg(p + 1))) << p;
        // The first pass counts the rows and finds where the footer lies. The comparison needs a
        // second pass because the footer may come after the rows among the page's items. The
        // pattern wants P and digits alone, so "Produto" and "Página: 1" don't count as rows.
        for (const DrawItem& i : pages[p].items) {
            if (QRegularExpression("^P\\d+$").match(i.text).hasMatch())
                ++rows;
            if (i.text.startsWith("Página"))
                footerY = i.y;
        }
        // No row crosses into the footer.
        for (const DrawItem& i : pages[p].items) {
            if (QRegularExpression("^P\\d+$").match(i.text).hasMatch()) {
                EXPECT_LE(i.y + i.h, footerY + 0.01);
            }
        }
    }
    EXPECT_EQ(rows, 120);
    EXPECT_EQ(texts(pages.back()).filter(QRegularExpression("^P\\d+$")).back(), "P119");
}

// One row's memo of 900 numbered words runs over several pages. The numbering lets the test find
// any word that was dropped, repeated, cut in two or put out of order where the text passes to the
// next page.
TEST_F(ReportEngine, MemoLongerThanAPageContinuesOnTheNextPagesWhole)
{
    QString longo;
    for (int i = 0; i < 900; ++i)
        longo += QStringLiteral("palavra%1 ").arg(i);
    insert("S", "X", "Antes", 1);
    insert("S", "X", "Memo", 2, longo.toStdString());
    insert("S", "X", "Depois", 3);
    auto q = open("SELECT PRODUTO, OBS FROM KOVRA.VENDA ORDER BY VALOR");
    Report r = base(q.get());
    r.detail.add(Element{.kind = ElementKind::Memo, .name = "obs", .left = 210, .width = 300, .field = "OBS"});
    const auto pages = r.layout();
    ASSERT_GE(pages.size(), 3u);
    QString memo;
    // The pieces are joined with a line break so that the last word of one and the first of the
    // next stay apart. Simplifying then turns each run of white space into one blank, and the
    // split gives exactly one entry for each word.
    for (const Page& p : pages)
        for (const DrawItem& i : p.items)
            if (i.text.contains("palavra"))
                memo += i.text + u'\n';
    const QStringList words = memo.simplified().split(u' ');
    // An assertion, because the loop below indexes the list up to 899.
    ASSERT_EQ(words.size(), 900);
    for (int i = 0; i < 900; ++i)
        ASSERT_EQ(words[i], QStringLiteral("palavra%1").arg(i));
    // The next row follows the memo's end on the last page, with the page furniture on every page.
    EXPECT_TRUE(texts(pages.back()).contains("Depois"));
    for (const Page& p : pages)
        EXPECT_TRUE(texts(p).contains("Vendas"));
}

// Checks the order of headers, rows and footers with two levels, and that each level sums its own
// rows: Belém 10 + 20 = 30, Manaus 5,5, Norte 35,5, Sul 100, and 135,5 in all.
TEST_F(ReportEngine, NestedGroupsBreakAndSumTheirRows)
{
    insert("Norte", "Belém", "A", 10);
    insert("Norte", "Belém", "B", 20);
    insert("Norte", "Manaus", "C", 5.5);
    insert("Sul", "Curitiba", "D", 100);
    auto q = open("SELECT REGIAO, CIDADE, PRODUTO, VALOR FROM KOVRA.VENDA ORDER BY REGIAO, CIDADE, PRODUTO");
    Report r = base(q.get());
    Group regiao{.field = "REGIAO"};
    regiao.header.height = 17;
    regiao.header.add(
        Element{.kind = ElementKind::DataText, .name = "rh", .width = 200, .text = {}, .field = "REGIAO"});
    regiao.footer.height = 17;
    regiao.footer.add(Element{.kind = ElementKind::Sum,
                              .name = "rs",
                              .width = 300,
                              .text = QStringLiteral("Total região: "),
                              .field = "VALOR"});
    Group cidade{.field = "CIDADE"};
    cidade.header.height = 17;
    cidade.header.add(Element{.kind = ElementKind::DataText, .name = "ch", .width = 200, .field = "CIDADE"});
    cidade.footer.height = 17;
    cidade.footer.add(Element{.kind = ElementKind::Sum,
                              .name = "cs",
                              .width = 300,
                              .text = QStringLiteral("Total cidade: "),
                              .field = "VALOR"});
    cidade.footer.add(
        Element{.kind = ElementKind::Count, .name = "cc", .left = 300, .width = 100, .text = QStringLiteral("n=")});
    // The outer group comes first. When the region changes, the inner footer of Manaus prints
    // before the footer of Norte, and the headers of Sul and Curitiba follow in the opposite
    // order.
    r.groups = {regiao, cidade};
    r.summary.height = 17;
    r.summary.add(Element{.kind = ElementKind::Sum,
                          .name = "ts",
                          .width = 300,
                          .text = QStringLiteral("Total geral: "),
                          .field = "VALOR"});
    const auto pages = r.layout();
    ASSERT_EQ(pages.size(), 1u);
    QStringList body = texts(pages[0]);
    // The header, the column header and the footer are taken out by their exact texts, so that
    // what remains is the body alone in its printed order.
    body.removeAll("Vendas");
    body.removeAll("Produto");
    body.removeAll("Página: 1");
    const QStringList expected{"Norte",
                               "Belém",
                               "A",
                               "B",
                               "Total cidade: 30,00",
                               "n=2",
                               "Manaus",
                               "C",
                               "Total cidade: 5,50",
                               "n=1",
                               "Total região: 35,50",
                               "Sul",
                               "Curitiba",
                               "D",
                               "Total cidade: 100,00",
                               "n=1",
                               "Total região: 100,00",
                               "Total geral: 135,50"};
    EXPECT_EQ(body, expected);
}

TEST_F(ReportEngine, BeforePrintOfABandSeesItsRow)
{
    insert("S", "X", "A", 1);
    insert("S", "X", "B", 2);
    auto q = open("SELECT PRODUTO, VALOR FROM KOVRA.VENDA ORDER BY VALOR");
    Report r = base(q.get());
    // Rows count from 0. Visibility is set both ways on each call, so the second row shows its
    // text whatever the first call left in the band.
    r.detail.beforePrint = [&](Band& b, int row) { b.find("prod")->visible = row != 0; };
    const QStringList t = texts(r.layout()[0]);
    // Contains on a string list compares whole entries, so the letter inside another text such as
    // "Vendas" would not count.
    EXPECT_FALSE(t.contains("A"));
    EXPECT_TRUE(t.contains("B"));
}

// The pages are laid out once and handed to three painters. None of them may break the pages anew,
// so the images and both PDF files must agree with the layout on the number of pages.
TEST_F(ReportEngine, PreviewPrinterAndPdfPaintTheSamePages)
{
    for (int i = 0; i < 150; ++i)
        insert("S", "X", "Produto" + std::to_string(i), i);
    auto q = open("SELECT PRODUTO FROM KOVRA.VENDA ORDER BY VALOR");
    Report r = base(q.get());
    const auto pages = r.layout();
    // The text of page three is read further down, so fewer pages would leave nothing to check.
    ASSERT_GE(pages.size(), 3u);

    int images = 0;
    for (const Page& p : pages) {
        // With a scale of 1.0 one unit of the page becomes one pixel, so the image is as wide as
        // the page after rounding.
        const QImage img = renderPage(p, 1.0);
        EXPECT_EQ(img.width(), qRound(p.width));
        ++images;
    }
    const QString pdf = dir.filePath("r.pdf");
    QString error;
    ASSERT_TRUE(writePdf(pages, pdf, "Vendas", &error)) << error.toStdString();
    const QString printed = dir.filePath("printer.pdf");
    {
        // The printer writes to a PDF file instead of a device, and it is gone at the end of this
        // block, before its file is read.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printPages(pages, printer);
    }
    EXPECT_EQ(images, static_cast<int>(pages.size()));
    EXPECT_EQ(pdfPages(pdf), static_cast<int>(pages.size()));
    EXPECT_EQ(pdfPages(printed), static_cast<int>(pages.size()));
    EXPECT_TRUE(pdfText(pdf, 3, 3).contains("Página: 3"));
    EXPECT_TRUE(pdfText(printed, 1, 1).contains("Produto0"));
}

TEST_F(ReportEngine, LandscapeReportGivesLandscapePdfPages)
{
    Report r = base(nullptr);
    r.page.orientation = Orientation::Landscape;
    const auto pages = r.layout();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].width, pages[0].height);
    const QString pdf = dir.filePath("l.pdf");
    ASSERT_TRUE(writePdf(pages, pdf, "L"));
    const QSizeF size = testing::pdfPageSize(pdf);
    // A4 lying on its side in points: 297 mm × 72 / 25.4 = 841.89 wide and 210 mm gives 595.28
    // high. The tolerance of one point leaves room for rounding.
    EXPECT_NEAR(size.width(), 841.89, 1.0);
    EXPECT_NEAR(size.height(), 595.28, 1.0);
}

TEST_F(ReportEngine, PdfThatCannotBeWrittenLeavesNoFileAndSaysWhy)
{
    Report r = base(nullptr);
    QString error;
    // The directory "missing" does not exist in the fresh temporary directory, so the file cannot
    // be created there.
    EXPECT_FALSE(writePdf(r.layout(), dir.filePath("missing/x.pdf"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/x.pdf")));
}

} // namespace
} // namespace kovra::report
