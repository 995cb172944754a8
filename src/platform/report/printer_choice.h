#pragma once
// The printer choice of the report windows: the operator picks a CUPS destination or a PDF file in
// the print dialog; tests install their own choice. Printing goes through Qt's CUPS support.
#include "platform/report/report.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace kovra::report {

struct PrintTarget {
    enum Kind { Printer, PdfFile } kind = Printer;
    QString name; // the CUPS destination, or the PDF file's path
};

// Returns the target, or nothing when the operator cancelled.
using PrinterChoice = std::function<std::optional<PrintTarget>(QWidget* parent, const QString& title)>;

// Installs a choice (an empty one puts the print dialog back); returns the previous one.
PrinterChoice setPrinterChoice(PrinterChoice choice);
std::optional<PrintTarget> choosePrinter(QWidget* parent, const QString& title);

// Prints the pages on the target. False with the cause in error (an unknown printer, a file that
// cannot be written).
bool printTo(const std::vector<Page>& pages, const PrintTarget& target, const QString& title, QString* error = nullptr);

// Lays the report out and prints it on the operator's choice; false when cancelled.
bool printReport(Report& report, QWidget* parent);

} // namespace kovra::report
