/*
 * Turns a report's bands and the rows of its data set into pages of positioned draw items.
 * Report::layout runs the report's hook, then a Pass walks the rows once, opening and closing
 * groups, adding up totals and placing bands from top to bottom. The position y_ is shared by the
 * placing methods: place and placeSubReport start a new page when a band would reach into the
 * footer, and newPage sets y_ again below the headers. Totals must be reset, added to and printed
 * in the order run keeps. Text is measured at a fixed 96 per inch, so page breaks do not depend on
 * the output device.
 */
#include "platform/report/report.h"

#include "platform/db/datetime.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace kovra::report {

namespace {

constexpr double kA4Width = 210.0, kA4Height = 297.0;

// This one-pixel image is never painted on; it only lends its resolution to font metrics and text
// layout, so that lines break alike on different screens.
const QImage& measuringDevice()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780); // 96 per inch, whatever the screen
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return img;
}

// Counts days from 30/12/1899, with the time as the fraction: 1.5 gives 31/12/1899 12:00:00.
// Rounding to the millisecond keeps a value a hair below a whole second from showing the second
// before.
QString dateTimeText(double days)
{
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    const auto msecs = static_cast<qint64>(std::llround(days * 86400000.0));
    return base.addMSecs(msecs).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// Local time on the same day count that dateTimeText reads back.
double clockNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return static_cast<double>(base.msecsTo(now)) / 86400000.0;
}

// Wraps text into lines that fit the width (words first, then anywhere); line feeds start new lines.
QStringList wrapLines(const QString& text, const QFont& font, double width)
{
    QStringList out;
    QString t = text;
    // The pair is replaced before the lone carriage return, or each CR LF would give two line
    // feeds. "a\r\n\r\nb" becomes three lines, the middle one empty.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& para : t.split(u'\n')) {
        if (para.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(para, font, const_cast<QImage*>(&measuringDevice()));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before the start
            // and length are read.
            line.setLineWidth(width);
            QString piece = para.mid(line.textStart(), line.textLength());
            // The space at which a line wraps belongs to that line and is dropped here.
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            out << piece;
        }
        layout.endLayout();
    }
    return out;
}

// Running figures of one level, a group or the whole report. A field without an entry in sums
// prints as zero.
struct Totals {
    int count = 0;
    std::map<std::string, double> sums;
};

// The state of one layout, good for a single run, since run moves the pages out.
class Pass {
public:
    explicit Pass(Report& r) : r_(r)
    {
        // Read once, so that the pages of one report all show the same time.
        printed_ = dateTimeText(r.now ? r.now() : clockNow());
        left_ = unitsFromMm(r.page.marginLeftMm);
        top_ = unitsFromMm(r.page.marginTopMm);
        // The lower limit of the body. With a page height of 1000, a bottom margin of 40 and a
        // footer of 60 it is 900; a footer hidden in the design gives its height back to the body.
        footerTop_ = r.page.pageHeight() - unitsFromMm(r.page.marginBottomMm) -
                     (r.pageFooter.visible ? r.pageFooter.height : 0.0);
        // One level per group, outermost first, and a last one for the whole report: with two
        // groups, levels 0 and 1 are theirs and 2 is the summary's.
        totals_.resize(r.groups.size() + 1);
        if (r.dataSet && r.dataSet->active())
            rows_ = r.dataSet->recordCount();
        // The first page's header shows the first row, as the following pages show the row that
        // opens them.
        currentRow_ = rows_ > 0 ? 0 : -1;
        for (const Group& g : r.groups)
            groupColumns_.push_back(column(g.field));
        // The fields that a Sum element of a group footer or of the summary adds up.
        std::vector<const Band*> bands;
        for (const Group& g : r.groups)
            bands.push_back(&g.footer);
        bands.push_back(&r.summary);
        // Each field is listed once, because accumulate would add its value again for a repeated
        // name.
        for (const Band* b : bands)
            for (const Element& e : b->elements)
                if (e.kind == ElementKind::Sum &&
                    std::find(sumFields_.begin(), sumFields_.end(), e.field) == sumFields_.end())
                    sumFields_.push_back(e.field);
    }

    std::vector<Page> run()
    {
        newPage();
        const int groups = static_cast<int>(r_.groups.size());
        for (int row = 0; row < rows_; ++row) {
            // The outermost group that changes at this row; the value groups means that none does.
            // The first row opens them all.
            int breakLevel = row == 0 ? 0 : groups;
            // Searched from the outside in, and the first difference wins, because a change in an
            // outer group also ends the inner ones, even where their own values stay the same. A
            // group whose field was not found has column -1 and causes no break.
            for (int g = 0; row > 0 && g < groups; ++g)
                if (groupColumns_[static_cast<size_t>(g)] >= 0 &&
                    r_.dataSet->valueAt(row, groupColumns_[static_cast<size_t>(g)]) !=
                        r_.dataSet->valueAt(row - 1, groupColumns_[static_cast<size_t>(g)])) {
                    breakLevel = g;
                    break;
                }
            // Footers close from the innermost out and show the previous row, the last of the
            // ending group. They come before the totals are reset, so they still print that
            // group's sums.
            if (row > 0)
                for (int g = groups - 1; g >= breakLevel; --g)
                    place(r_.groups[static_cast<size_t>(g)].footer, row - 1, g);
            for (int g = breakLevel; g < groups; ++g) {
                totals_[static_cast<size_t>(g)] = Totals{};
                place(r_.groups[static_cast<size_t>(g)].header, row, g);
            }
            // Added after the old footers and the reset, so the row counts in the group it opens
            // or continues, and before the detail band, whose counts then include it.
            accumulate(row);
            place(r_.detail, row, groups);
        }
        // No later row brings a break, so the groups still open are closed here.
        if (rows_ > 0)
            for (int g = groups - 1; g >= 0; --g)
                place(r_.groups[static_cast<size_t>(g)].footer, rows_ - 1, g);
        // The level past the last group selects the report's totals. Without rows the summary is
        // still placed, with row -1, which leaves its data fields blank.
        place(r_.summary, rows_ > 0 ? rows_ - 1 : -1, groups);
        // newPage closes only the page before it, so the last footer is printed here.
        finishPage();
        return std::move(pages_);
    }

private:
    // Gives -1 for an empty or unknown field and for a missing or closed data set; callers test
    // for it before reading a value.
    int column(const std::string& field) const
    {
        if (!r_.dataSet || !r_.dataSet->active() || field.empty())
            return -1;
        const db::Field* f = r_.dataSet->findField(field);
        return f ? f->index() : -1;
    }

    // Adds the row to every level at once; a group's level holds only its own rows because run
    // clears it when the group opens. A value that is no number leaves the sums alone but its row
    // is still counted.
    void accumulate(int row)
    {
        for (Totals& t : totals_)
            ++t.count;
        for (const std::string& field : sumFields_)
            if (const int c = column(field); c >= 0)
                if (auto n = r_.dataSet->valueAt(row, c).number())
                    for (Totals& t : totals_)
                        t.sums[field] += *n;
    }

    QString textOf(const Element& e, int row, int level) const
    {
        switch (e.kind) {
        case ElementKind::Label:
            return e.text;
        case ElementKind::DataText:
        case ElementKind::Memo: {
            const int c = column(e.field);
            return row >= 0 && c >= 0 ? fieldText(*r_.dataSet, row, c) : QString();
        }
        case ElementKind::DateTime:
            return e.text + printed_;
        case ElementKind::PageNumber:
            // The number of pages begun so far, which is the page being filled.
            return e.text + QString::number(pages_.size());
        case ElementKind::Sum: {
            const Totals& t = totals_[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(totals_.size()) - 1))];
            const auto it = t.sums.find(e.field);
            const QLocale br(QLocale::Portuguese, QLocale::Brazil);
            // Brazilian format: 1234.5 with two decimals prints as 1.234,50.
            return e.text + br.toString(it == t.sums.end() ? 0.0 : it->second, 'f', e.decimals);
        }
        case ElementKind::Count: {
            const Totals& t = totals_[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(totals_.size()) - 1))];
            return e.text + QString::number(t.count);
        }
        case ElementKind::Image:
        case ElementKind::Line:
        case ElementKind::SubReport:
            break;
        }
        return {};
    }

    void emitElement(const Element& e, double bandTop, int row, int level)
    {
        if (!e.visible)
            return;
        DrawItem item;
        item.x = left_ + e.left;
        item.y = bandTop + e.top;
        item.w = e.width;
        item.h = e.height;
        item.alignment = e.alignment;
        item.fontSize = e.fontSize;
        item.bold = e.bold;
        if (e.kind == ElementKind::Line) {
            item.kind = DrawItem::Line;
        } else if (e.kind == ElementKind::Image) {
            item.kind = DrawItem::Image;
            item.image = e.image;
        } else {
            item.text = textOf(e, row, level);
        }
        pages_.back().items.push_back(std::move(item));
    }

    // Header, title, column header and footer: placed where they stand, never split.
    void emitBand(const Band& design, double bandTop, int row, int level)
    {
        // The hook works on a copy, so what it changes lasts for this one print of the band.
        // Visibility is tested after it, which lets the hook hide the band.
        Band band = design;
        if (band.beforePrint)
            band.beforePrint(band, row);
        if (!band.visible)
            return;
        for (const Element& e : band.elements)
            emitElement(e, bandTop, row, level);
        y_ = std::max(y_, bandTop + band.height);
    }

    void newPage()
    {
        // The old page's footer must go out before the new page is added, since items go to the
        // last page and page numbers come from the count.
        if (!pages_.empty())
            finishPage();
        Page p;
        p.width = r_.page.pageWidth();
        p.height = r_.page.pageHeight();
        p.orientation = r_.page.orientation;
        pages_.push_back(std::move(p));
        y_ = top_;
        const int row = currentRow_;
        if (r_.pageHeader.visible)
            emitBand(r_.pageHeader, y_, row, 0);
        if (pages_.size() == 1 && r_.titleBand.visible)
            emitBand(r_.titleBand, y_, row, 0);
        if (r_.columnHeader.visible)
            emitBand(r_.columnHeader, y_, row, 0);
        // Marks where the body starts. While y_ has not passed it, the page holds no body band,
        // and a further page break would gain no room.
        bodyTop_ = y_;
    }

    void finishPage()
    {
        if (r_.pageFooter.visible)
            emitBand(r_.pageFooter, footerTop_, currentRow_, 0);
    }

    // Body bands: a band that does not fit goes to the next page; a memo longer than a whole page
    // continues on the following pages.
    void place(const Band& design, int row, int level)
    {
        // Set before a page break can happen, so that the new page's headers show the row of the
        // band that opens it.
        currentRow_ = row;
        // Unlike the page bands, a body band hidden in its design still runs its hook, which may
        // show it.
        Band band = design;
        if (band.beforePrint)
            band.beforePrint(band, row);
        if (!band.visible)
            return;
        struct MemoLines {
            const Element* e;
            QStringList lines;
            double lineHeight;
        };
        std::vector<MemoLines> memos;
        double height = band.height;
        for (const Element& e : band.elements)
            if (e.kind == ElementKind::Memo && e.visible) {
                const QFont font = reportFont(e.fontSize, e.bold);
                MemoLines m{&e, wrapLines(textOf(e, row, level), font, e.width),
                            QFontMetricsF(font, &measuringDevice()).lineSpacing()};
                // The band grows to its deepest memo: a band of 20 with a memo at 4 and three
                // lines of 15 becomes 49.
                height = std::max(height, e.top + m.lineHeight * std::max<qsizetype>(1, m.lines.size()));
                memos.push_back(std::move(m));
            }
        // Breaks only when something already stands in the body; a band too tall for a fresh page
        // would otherwise leave an empty page behind.
        if (y_ + height > footerTop_ && y_ > bodyTop_)
            newPage();
        const double bandTop = y_;
        for (const Element& e : band.elements)
            if (e.kind != ElementKind::Memo && e.kind != ElementKind::SubReport)
                emitElement(e, bandTop, row, level);
        // The usual case, where everything fits. A band without memos also ends here whatever its
        // height, as only memo lines can be split.
        if (y_ + height <= footerTop_ || memos.empty()) {
            for (const MemoLines& m : memos)
                emitMemo(*m.e, bandTop + m.e->top, m.lines, m.lineHeight);
            y_ = bandTop + height;
            for (const Element& e : band.elements)
                if (e.kind == ElementKind::SubReport && e.visible && e.subReport)
                    placeSubReport(e, bandTop + e.top, row);
            y_ = std::max(y_, bandTop + height);
            return;
        }
        // Longer than what is left of a fresh page: the memos continue page after page.
        std::vector<qsizetype> next(memos.size(), 0);
        double top = bandTop;
        bool first = true;
        for (;;) {
            double used = 0;
            bool more = false;
            for (size_t i = 0; i < memos.size(); ++i) {
                const MemoLines& m = memos[i];
                // The memo's offset in the band counts only on the first page; what continues
                // starts right below the headers.
                const double start = top + (first ? m.e->top : 0.0);
                // With 100 units left and lines of 15, six fit. At least one line is taken even
                // when there is no room, so the loop comes to an end.
                const auto fit =
                    std::max<qsizetype>(1, static_cast<qsizetype>(std::floor((footerTop_ - start) / m.lineHeight)));
                // Zero for a memo that is already finished while a longer one beside it goes on.
                const qsizetype n = std::min(fit, m.lines.size() - next[i]);
                if (n > 0)
                    emitMemo(*m.e, start, m.lines.mid(next[i], n), m.lineHeight);
                next[i] += n;
                used = std::max(used, start - top + m.lineHeight * static_cast<double>(n));
                more = more || next[i] < m.lines.size();
            }
            if (!more) {
                // The next band starts below the deepest memo part on this last page.
                y_ = top + used;
                return;
            }
            newPage();
            top = y_;
            first = false;
        }
    }

    // A sub-report: its rows in its columns (across, then down), each line moving to the next page
    // when it does not fit, then its summary with its own totals.
    void placeSubReport(const Element& e, double top, int parentRow)
    {
        Report& s = *e.subReport;
        // Runs before the data set is looked at, so the hook can load the rows that belong to the
        // parent row.
        if (e.beforeSubReport)
            e.beforeSubReport(parentRow);
        db::Query* q = s.dataSet;
        const int rows = q && q->active() ? q->recordCount() : 0;
        const int columns = std::max(1, s.detailColumns);
        const double columnWidth = e.width / columns;
        Totals totals;
        // Summed in a pass of its own, so the totals are complete before the first row is drawn.
        // Rows whose band the hook later hides are counted too.
        for (int r = 0; r < rows; ++r) {
            ++totals.count;
            for (const Element& el : s.summary.elements)
                if (el.kind == ElementKind::Sum)
                    if (const db::Field* f = q->findField(el.field))
                        if (auto n = q->valueAt(r, f->index()).number())
                            totals.sums[el.field] += *n;
        }
        double y = top;
        for (int r = 0; r < rows; ++r) {
            // Rows fill a line from left to right: with three columns, row 4 stands in the second
            // column of the second line.
            const int c = r % columns;
            if (c == 0 && r > 0)
                y += s.detail.height;
            // Tested only at the start of a line, so the cells of one line stay on the same page.
            if (c == 0 && y + s.detail.height > footerTop_ && y > bodyTop_) {
                newPage();
                y = y_;
            }
            Band band = s.detail;
            if (band.beforePrint)
                band.beforePrint(band, r);
            // A hidden row keeps its cell empty; the following rows do not move up.
            if (!band.visible)
                continue;
            for (const Element& el : band.elements)
                emitSubElement(el, e.left + c * columnWidth, y, *q, r, totals);
        }
        // The loop adds a line's height only when the next line begins, so the last one is added
        // here.
        if (rows > 0)
            y += s.detail.height;
        if (s.summary.visible && !s.summary.elements.empty()) {
            if (y + s.summary.height > footerTop_ && y > bodyTop_) {
                newPage();
                y = y_;
            }
            Band band = s.summary;
            if (band.beforePrint)
                band.beforePrint(band, rows - 1);
            if (band.visible) {
                for (const Element& el : band.elements)
                    emitSubElement(el, e.left, y, *q, rows - 1, totals);
                y += band.height;
            }
        }
        y_ = std::max(y_, y);
    }

    // Reads fields from the sub-report's own query and sums from the totals passed in, where
    // emitElement would use the main report's.
    void emitSubElement(const Element& el, double x, double y, db::Query& q, int row, const Totals& totals)
    {
        if (!el.visible)
            return;
        DrawItem item;
        item.x = left_ + x + el.left;
        item.y = y + el.top;
        item.w = el.width;
        item.h = el.height;
        item.alignment = el.alignment;
        item.fontSize = el.fontSize;
        item.bold = el.bold;
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        switch (el.kind) {
        case ElementKind::Line:
            item.kind = DrawItem::Line;
            break;
        case ElementKind::Image:
            item.kind = DrawItem::Image;
            item.image = el.image;
            break;
        case ElementKind::DataText:
        case ElementKind::Memo:
            if (const db::Field* f = q.findField(el.field); f && row >= 0)
                item.text = fieldText(q, row, f->index());
            break;
        case ElementKind::Sum: {
            const auto it = totals.sums.find(el.field);
            item.text = el.text + br.toString(it == totals.sums.end() ? 0.0 : it->second, 'f', el.decimals);
            break;
        }
        case ElementKind::Count:
            item.text = el.text + QString::number(totals.count);
            break;
        default:
            // Labels, the printing time and the page number need no row, so -1 is passed; time and
            // page are those of the main report.
            item.text = textOf(el, -1, 0);
            break;
        }
        pages_.back().items.push_back(std::move(item));
    }

    // Makes one item of lines already wrapped, aligned to the top left whatever the element says,
    // with a height that is exactly the lines' own.
    void emitMemo(const Element& e, double top, const QStringList& lines, double lineHeight)
    {
        DrawItem item;
        item.kind = DrawItem::Text;
        item.x = left_ + e.left;
        item.y = top;
        item.w = e.width;
        item.h = lineHeight * static_cast<double>(lines.size());
        item.text = lines.join(u'\n');
        item.alignment = Qt::AlignLeft | Qt::AlignTop;
        item.fontSize = e.fontSize;
        item.bold = e.bold;
        pages_.back().items.push_back(std::move(item));
    }

    Report& r_;
    std::vector<Page> pages_;
    std::vector<Totals> totals_;
    std::vector<int> groupColumns_;
    std::vector<std::string> sumFields_;
    QString printed_;
    // In page units from the paper's corner. y_ is the next free position, and body bands belong
    // between bodyTop_ and footerTop_.
    double left_ = 0, top_ = 0, footerTop_ = 0, y_ = 0, bodyTop_ = 0;
    int rows_ = 0;
    int currentRow_ = -1;
};

} // namespace

double PageSetup::pageWidth() const { return unitsFromMm(orientation == Orientation::Portrait ? kA4Width : kA4Height); }

double PageSetup::pageHeight() const
{
    return unitsFromMm(orientation == Orientation::Portrait ? kA4Height : kA4Width);
}

// The reference points into the vector, so it holds only until another element is added.
Element& Band::add(Element e)
{
    elements.push_back(std::move(e));
    return elements.back();
}

// The first element of that name, or null when there is none.
Element* Band::find(const std::string& elementName)
{
    for (Element& e : elements)
        if (e.name == elementName)
            return &e;
    return nullptr;
}

// Hidden elements count too; a band without elements gives 0.
double Band::rightmost() const
{
    double r = 0;
    for (const Element& e : elements)
        r = std::max(r, e.right());
    return r;
}

std::vector<Page> Report::layout()
{
    // The hook must run before Pass is built, whose constructor already reads margins, groups,
    // footer and row count.
    if (beforePrint)
        beforePrint(*this);
    return Pass(*this).run();
}

Element labelElement(std::string name, QString text, double left, double top, double width, bool bold)
{
    Element e;
    e.kind = ElementKind::Label;
    e.name = std::move(name);
    e.text = std::move(text);
    e.left = left;
    e.top = top;
    e.width = width;
    e.bold = bold;
    return e;
}

Element fieldElement(std::string field, double left, double top, double width, Qt::Alignment alignment)
{
    Element e;
    e.kind = ElementKind::DataText;
    // The name takes its copy before field is moved from on the next line.
    e.name = field;
    e.field = std::move(field);
    e.left = left;
    e.top = top;
    e.width = width;
    e.alignment = alignment;
    return e;
}

Element sumElement(std::string field, double left, double top, double width, int decimals, QString text)
{
    Element e;
    e.kind = ElementKind::Sum;
    // Built before field is moved: a field TOTAL gives the name SomaTOTAL.
    e.name = "Soma" + field;
    e.field = std::move(field);
    e.left = left;
    e.top = top;
    e.width = width;
    e.decimals = decimals;
    e.text = std::move(text);
    e.alignment = Qt::AlignRight;
    e.bold = true;
    return e;
}

Element printedAtElement(QString text, double left, double width)
{
    Element e;
    e.kind = ElementKind::DateTime;
    e.name = "Emissao";
    e.text = std::move(text);
    e.left = left;
    e.width = width;
    return e;
}

Element pageNumberElement(QString text, double left, double width, Qt::Alignment alignment)
{
    Element e;
    e.kind = ElementKind::PageNumber;
    e.name = "Pagina";
    e.text = std::move(text);
    e.left = left;
    e.width = width;
    e.alignment = alignment;
    return e;
}

QFont reportFont(double points, bool bold, const QPaintDevice* device)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    // Without hinting, glyph widths scale evenly, so lines measured at 96 per inch keep their
    // width at a printer's resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    // On a 600 dpi device 10 points become 1.6, and the painter's scale of 6.25 brings them back
    // to 10.
    const double dpi = device ? device->logicalDpiY() : measuringDevice().logicalDpiY();
    // Sizes are in page units (96 per inch) whatever the device's own resolution.
    f.setPointSizeF(points * kUnitsPerInch / dpi);
    f.setBold(bold);
    return f;
}

// The column's field formats the value. The column must be valid; callers check the index or take
// it from a field they found.
QString fieldText(db::Query& q, int row, int column)
{
    return QString::fromStdString(q.field(column).displayTextFor(q.valueAt(row, column)));
}

} // namespace kovra::report
