#pragma once
// Painting the pages of one layout pass: on screen images, a printer or a PDF file.
#include "platform/report/report.h"

#include <QImage>
#include <QString>

#include <vector>

class QPainter;
class QPrinter;

namespace kovra::report {

// Paints a page on a painter whose coordinates are page units.
void paintPage(QPainter& painter, const Page& page);
// The page as an image; zoom 1 is 96 per inch.
QImage renderPage(const Page& page, double zoom);
// Paints every page on the printer (a CUPS destination or a PDF file), whole-page coordinates.
void printPages(const std::vector<Page>& pages, QPrinter& printer);
// Writes the pages as a PDF file: a temporary file renamed over the path when complete, so that a
// failure never leaves half a file. False with the cause in error.
bool writePdf(const std::vector<Page>& pages, const QString& path, const QString& title, QString* error = nullptr);

} // namespace kovra::report
