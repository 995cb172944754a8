#pragma once
// The words of a PDF with their boxes, as poppler's "pdftotext -bbox" finds them, and the faults of
// a report's layout an operator sees on paper: two texts drawn over each other, a text running off
// its page, a caption and its value printed as one word ("Recepção820", "151Peças:").
#include "pdf_tools.h"

#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace kovra::testing {

struct PdfWord {
    int page = 0;
    QRectF box; // points, from the page's top left
    QString text;
};

struct PdfPage {
    double width = 0, height = 0;
};

inline std::vector<PdfWord> pdfWords(const QString& path, std::vector<PdfPage>* pages = nullptr)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    std::vector<PdfWord> words;
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" "
                       "xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            ++page;
            if (pages)
                pages->push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
            continue;
        }
        QString t = m.captured(7);
        t.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        const double x0 = m.captured(3).toDouble(), y0 = m.captured(4).toDouble();
        words.push_back(
            {page, QRectF(QPointF(x0, y0), QPointF(m.captured(5).toDouble(), m.captured(6).toDouble())), t});
    }
    return words;
}

// One line per fault; empty when the layout is clean. Boxes that share less than `folga` points
// in either direction do not count as overlapping (glyph boxes of neighbours touch).
inline QStringList pdfLayoutFaults(const QString& path, double folga = 0.5)
{
    std::vector<PdfPage> pages;
    const auto words = pdfWords(path, &pages);
    QStringList faults;
    if (words.empty())
        faults << QStringLiteral("no text in %1").arg(path);
    auto name = [](const PdfWord& w) {
        return QStringLiteral("\"%1\" (page %2 at %3,%4)")
            .arg(w.text)
            .arg(w.page)
            .arg(w.box.left(), 0, 'f', 1)
            .arg(w.box.top(), 0, 'f', 1);
    };
    // A caption's colon with its value glued on, or a number glued to the next caption.
    static const QRegularExpression colado(QStringLiteral("^[^:]*\\p{L}:[^\\s/]|\\d\\p{Lu}\\p{Ll}"));
    for (std::size_t i = 0; i < words.size(); ++i) {
        const PdfWord& a = words[i];
        const PdfPage& p = pages.at(static_cast<std::size_t>(a.page - 1));
        if (a.box.left() < 0 || a.box.top() < 0 || a.box.right() > p.width || a.box.bottom() > p.height)
            faults << QStringLiteral("off the page: %1").arg(name(a));
        if (colado.match(a.text).hasMatch())
            faults << QStringLiteral("caption and value as one word: %1").arg(name(a));
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            const PdfWord& b = words[j];
            if (b.page != a.page)
                continue;
            const QRectF c = a.box.intersected(b.box);
            if (c.width() > folga && c.height() > folga)
                faults << QStringLiteral("overlap: %1 and %2").arg(name(a), name(b));
        }
    }
    return faults;
}

} // namespace kovra::testing
