/*
 * Takes a report from the choice of a target to printed pages. printReport asks for the target,
 * lays the report out and hands the pages to printTo, which goes to the PDF writer or to a native
 * printer. The target comes from the installed choice when there is one, else from Qt's dialog.
 */
#include "platform/report/printer_choice.h"

#include "platform/db/errors.h"
#include "platform/report/render.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kovra::report {

namespace {

PrinterChoice& installed()
{
    static PrinterChoice choice;
    return choice;
}

std::optional<PrintTarget> dialogChoice(QWidget* parent, const QString& title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintDialog dialog(&printer, parent);
    // A PrintTarget carries no page range and printTo prints the pages it is given, so the dialog
    // does not offer one.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return PrintTarget{PrintTarget::PdfFile, printer.outputFileName()};
    return PrintTarget{PrintTarget::Printer, printer.printerName()};
}

} // namespace

PrinterChoice setPrinterChoice(PrinterChoice choice)
{
    // The next line assigns the slot again, since a moved-from function has unspecified content.
    PrinterChoice previous = std::move(installed());
    installed() = std::move(choice);
    return previous;
}

std::optional<PrintTarget> choosePrinter(QWidget* parent, const QString& title)
{
    if (installed())
        return installed()(parent, title);
    return dialogChoice(parent, title);
}

bool printTo(const std::vector<Page>& pages, const PrintTarget& target, const QString& title, QString* error)
{
    if (target.kind == PrintTarget::PdfFile)
        return writePdf(pages, target.name, title, error);
    if (QPrinterInfo::printerInfo(target.name).isNull()) {
        if (error)
            *error = QStringLiteral("Impressora não encontrada: ") + target.name;
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(target.name);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("KOVRA"));
    printPages(pages, printer);
    // printPages returns nothing, so a failed job is read from the printer's state.
    if (printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("Falha ao imprimir em ") + target.name;
        return false;
    }
    return true;
}

bool printReport(Report& report, QWidget* parent)
{
    // Asked before the layout, so a cancelled choice runs none of the report's hooks.
    const auto target = choosePrinter(parent, report.title);
    if (!target)
        return false;
    QString error;
    if (!printTo(report.layout(), *target, report.title, &error))
        throw OperatorError(error.toStdString());
    return true;
}

} // namespace kovra::report
