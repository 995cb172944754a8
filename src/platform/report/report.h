#pragma once
// Band reports: a report design (page setup, bands, elements, groups) over the rows of a query, laid
// out once into page display lists that the preview, the printer and PDF files all paint.
// Positions and sizes are in the designs' screen units, 96 per inch; margins in millimetres.
#include "platform/db/query.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovra::report {

constexpr double kUnitsPerInch = 96.0;
constexpr double unitsFromMm(double mm) { return mm * kUnitsPerInch / 25.4; }

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    double marginLeftMm = 10, marginTopMm = 10, marginRightMm = 10, marginBottomMm = 10;
    // A4 in units, turned by the orientation.
    double pageWidth() const;
    double pageHeight() const;
    // The printable width between the side margins.
    double printableWidth() const { return pageWidth() - unitsFromMm(marginLeftMm + marginRightMm); }
};

enum class ElementKind {
    Label,    // fixed text
    DataText, // a field's display text in the current row
    Memo,     // a field's whole text, wrapped, stretching its band (onto the next page when long)
    Image,
    Line,     // horizontal line across the element's width at its top
    DateTime, // the time the report was run, "dd/mm/yyyy hh:mm:ss"
    PageNumber,
    Sum,       // sum of a numeric field over the enclosing group (or the whole report in the summary)
    Count,     // count of rows over the enclosing group (or the whole report)
    SubReport, // another report's detail rows and summary, laid out in the element's width
};

class Report;

struct Element {
    ElementKind kind = ElementKind::Label;
    std::string name{};
    double left = 0, top = 0, width = 100, height = 17;
    Qt::Alignment alignment = Qt::AlignLeft;
    QString text{};      // Label: caption; Sum, Count, DateTime, PageNumber: text ahead of the value
    std::string field{}; // DataText, Memo, Sum
    int decimals = 2;    // Sum
    double fontSize = 8; // points
    bool bold = false;
    bool visible = true;
    QImage image{};
    // SubReport: the report placed here (its detail in its detailColumns, across then down, then
    // its summary; its Sum and Count over its own rows) and what opens its rows for the row the
    // enclosing band stands on.
    std::shared_ptr<Report> subReport{};
    std::function<void(int row)> beforeSubReport{};
    double right() const { return left + width; }
};

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, GroupFooter, Detail, Summary, PageFooter };

struct Band {
    Band() = default;
    explicit Band(BandKind k) : kind(k) {}

    BandKind kind = BandKind::Detail;
    std::string name;
    double height = 17;
    bool visible = true;
    std::vector<Element> elements;
    // Runs before the band is placed, with the row it stands on (-1: none). It may change the
    // band's elements (texts, visibility) for this printing.
    std::function<void(Band&, int row)> beforePrint;

    Element& add(Element e);
    Element* find(const std::string& elementName);
    // Right edge of the rightmost element (0 when empty).
    double rightmost() const;
};

struct Group {
    std::string field; // a break when the field's value changes from one row to the next
    Band header{BandKind::GroupHeader};
    Band footer{BandKind::GroupFooter};
};

// A display list item, in page units.
struct DrawItem {
    enum Kind { Text, Line, Image } kind = Text;
    double x = 0, y = 0, w = 0, h = 0;
    QString text; // Text: already wrapped into lines when it came from a memo
    Qt::Alignment alignment = Qt::AlignLeft;
    double fontSize = 8;
    bool bold = false;
    QImage image;
};

struct Page {
    double width = 0, height = 0;
    Orientation orientation = Orientation::Portrait;
    std::vector<DrawItem> items;
};

class Report {
public:
    PageSetup page;
    QString title; // the document's name for the spooler and the PDF
    db::Query* dataSet = nullptr;
    std::function<double()> now; // the time of printing as a day number; the clock when unset
    // Detail bands side by side across the page, then down (1: one a line). A sub-report's columns
    // share the width of the element that places it.
    int detailColumns = 1;

    Band titleBand{BandKind::Title};
    Band pageHeader{BandKind::PageHeader};
    Band columnHeader{BandKind::ColumnHeader};
    std::vector<Group> groups; // outermost first
    Band detail{BandKind::Detail};
    Band summary{BandKind::Summary};
    Band pageFooter{BandKind::PageFooter};
    // Before the layout pass (the whole report).
    std::function<void(Report&)> beforePrint;

    // One layout pass over the rows: header and footer on every page, one page when there are no rows.
    std::vector<Page> layout();
};

// Elements of reports built in code: a fixed text, a field of the current row, a sum.
Element labelElement(std::string name, QString text, double left, double top, double width, bool bold = false);
Element fieldElement(std::string field, double left, double top, double width, Qt::Alignment alignment = Qt::AlignLeft);
Element sumElement(std::string field, double left, double top, double width, int decimals, QString text = {});
// The time of printing and the page number, each after its text.
Element printedAtElement(QString text, double left, double width);
Element pageNumberElement(QString text, double left, double width, Qt::Alignment alignment = Qt::AlignLeft);

// The font of the reports (DejaVu Sans) at a size in points, for painting in page units on a
// device (null: the 96-per-inch measuring device).
QFont reportFont(double points, bool bold, const QPaintDevice* device = nullptr);
// Text of a value as the operator reads it (the field's display text).
QString fieldText(db::Query& q, int row, int column);

} // namespace kovra::report
