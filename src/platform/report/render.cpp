/*
 * Paints laid-out pages, given as lists of items in page units, on an image, a printer or a PDF.
 * paintPage draws the items of one page and knows nothing of the device's resolution; its callers
 * scale the painter first. Printer and PDF share paintAll, which turns and opens the pages, while
 * renderPage makes one image per call.
 */
#include "platform/report/render.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace kovra::report {

namespace {

// Margins are zero because the item positions already contain the report's own margins.
QPageLayout layoutOf(const Page& page)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       page.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// Pages on a paged device: each page turned as its layout says, painted in page units.
template <typename Device>
void paintAll(const std::vector<Page>& pages, Device& device)
{
    if (pages.empty())
        return;
    // The layout is set before begin, which opens the first page, and later before newPage, so
    // that it holds for the page being opened.
    device.setPageLayout(layoutOf(pages.front()));
    QPainter painter;
    if (!painter.begin(&device))
        return;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            device.setPageLayout(layoutOf(pages[i]));
            device.newPage();
        }
        painter.save();
        // At 600 dots and 96 units per inch the scale is 6.25. Save and restore keep it from
        // multiplying page after page.
        const double scale = device.resolution() / kUnitsPerInch;
        painter.scale(scale, scale);
        paintPage(painter, pages[i]);
        painter.restore();
    }
    painter.end();
}

} // namespace

void paintPage(QPainter& painter, const Page& page)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const DrawItem& item : page.items) {
        const QRectF rect(item.x, item.y, item.w, item.h);
        switch (item.kind) {
        case DrawItem::Line:
            painter.setPen(QPen(Qt::black, 1.0));
            // Only the item's top edge is drawn; its height plays no part.
            painter.drawLine(QPointF(item.x, item.y), QPointF(item.x + item.w, item.y));
            break;
        case DrawItem::Image:
            if (!item.image.isNull())
                painter.drawImage(rect, item.image);
            break;
        case DrawItem::Text: {
            painter.setPen(Qt::black);
            const QFont font = reportFont(item.fontSize, item.bold, painter.device());
            painter.setFont(font);
            // Alignment left, right or centre on the line; memo lines arrive already wrapped. A text
            // wider than its element is cut at the element's edges, as a label without auto size.
            const int flags = static_cast<int>(
                item.alignment | (item.alignment & Qt::AlignVertical_Mask ? Qt::Alignment() : Qt::AlignVCenter));
            const bool corta = QFontMetricsF(font, painter.device()).horizontalAdvance(item.text) > item.w;
            if (corta) {
                // The saved state confines the clip to this item, so later items are not cut by
                // it.
                painter.save();
                painter.setClipRect(rect, Qt::IntersectClip);
            }
            painter.drawText(rect, flags, item.text);
            if (corta)
                painter.restore();
            break;
        }
        }
    }
}

QImage renderPage(const Page& page, double zoom)
{
    QImage image(qRound(page.width * zoom), qRound(page.height * zoom), QImage::Format_RGB32);
    // 3780 dots per metre is 96 per inch at each zoom, so fonts keep their size in page units and
    // only the painter's scale enlarges them.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    paintPage(painter, page);
    painter.end();
    return image;
}

void printPages(const std::vector<Page>& pages, QPrinter& printer)
{
    // Puts the origin at the paper's corner; otherwise the printer's margins would be added to
    // those in the items.
    printer.setFullPage(true);
    paintAll(pages, printer);
}

bool writePdf(const std::vector<Page>& pages, const QString& path, const QString& title, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("KOVRA"));
        writer.setResolution(600);
        paintAll(pages, writer);
    }
    // The writer's scope has ended by now, so it writes nothing after the commit. An earlier write
    // error also makes commit fail.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kovra::report
