// Printing a report on a CUPS destination through Qt's print support: a private scheduler's queue
// writes what it receives to a file.
#include "cups_fixture.h"
#include "pdf_tools.h"
#include "platform/report/printer_choice.h"
#include "platform/report/render.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kovra::report {
namespace {

// No dataset is set, so the layout holds a single page made of the header and the footer. The page
// number element prints its text followed by the number, which is where "Página: 1" in the first
// test comes from.
Report listagem()
{
    Report r;
    r.title = QStringLiteral("Listagem Teste");
    r.pageHeader.height = 30;
    r.pageHeader.add(Element{.kind = ElementKind::Label, .width = 400, .text = QStringLiteral("Listagem Impressa")});
    r.pageFooter.height = 20;
    r.pageFooter.add(Element{.kind = ElementKind::PageNumber, .width = 100, .text = QStringLiteral("Página: ")});
    return r;
}

TEST(CupsPrint, QueueDeviceReceivesAPdfWithTheReportText)
{
    kovra::testing::PrivateCupsd cups({{"Relatorios", true}});
    // Without a running scheduler there is nothing to print on, so the test is skipped with the
    // fixture's reason instead of failing.
    if (!cups.running())
        GTEST_SKIP() << cups.failure();
    Report r = listagem();
    QString error;
    ASSERT_TRUE(printTo(r.layout(), PrintTarget{PrintTarget::Printer, QStringLiteral("Relatorios")}, r.title, &error))
        << error.toStdString();
    // The scheduler works through the job on its own after printTo returns; read before the queue
    // is idle, the output could be missing or cut short.
    ASSERT_TRUE(cups.waitForIdle());
    const std::string bytes = cups.output("Relatorios");
    // rfind with position 0 looks at the start of the bytes alone, so the job must begin with the
    // PDF mark.
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u) << cups.log();
    // The PDF helpers take a path, so the received bytes are written to a file first, and closing
    // it flushes them before the helpers read.
    QTemporaryDir dir;
    const QString copy = dir.filePath("job.pdf");
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    EXPECT_EQ(kovra::testing::pdfPages(copy), 1);
    EXPECT_TRUE(kovra::testing::pdfText(copy).contains("Listagem Impressa"));
    EXPECT_TRUE(kovra::testing::pdfText(copy).contains(QString::fromUtf8("Página: 1")));
}

TEST(CupsPrint, UnknownDestinationIsAnErrorAndNothingPrints)
{
    kovra::testing::PrivateCupsd cups({{"Relatorios", true}});
    if (!cups.running())
        GTEST_SKIP() << cups.failure();
    Report r = listagem();
    QString error;
    EXPECT_FALSE(
        printTo(r.layout(), PrintTarget{PrintTarget::Printer, QStringLiteral("Inexistente")}, r.title, &error));
    // The message must name the missing queue, and the queue that does exist must have received
    // nothing.
    EXPECT_TRUE(error.contains("Inexistente"));
    EXPECT_TRUE(cups.output("Relatorios").empty());
}

TEST(CupsPrint, CancelledChoicePrintsNothing)
{
    // The choice function is shared by the whole process: the one it replaces is kept and put back
    // at the end, or later tests would inherit this cancelling one. An empty optional stands for
    // the user's cancel.
    auto previous = setPrinterChoice([](QWidget*, const QString&) { return std::optional<PrintTarget>(); });
    Report r = listagem();
    EXPECT_FALSE(printReport(r, nullptr));
    setPrinterChoice(std::move(previous));
}

} // namespace
} // namespace kovra::report
