#pragma once
// A read-only grid over a query whose columns sit in captioned bands, whose rows are grouped by one
// field (each group a collapsible line), with one optional check column that marks rows in the
// query's cache only (the query needs cached updates; nothing reaches the database), and row text
// colours chosen by the window.
#include "platform/db/query.h"

#include <QColor>
#include <QTreeView>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QHBoxLayout;

namespace kovra::ui {

class BandedModel;

struct BandedColumn {
    std::string field;   // the query's field
    std::string caption; // column title
    int band = 0;        // index into the bands
    int tag = 0;         // the window's own mark (e.g. which columns a search offers)
    bool visible = true;
};

class TDBBandedGrid : public QWidget {
    Q_OBJECT
public:
    explicit TDBBandedGrid(QWidget* parent = nullptr);
    ~TDBBandedGrid() override;

    void setQuery(db::Query* query);
    db::Query* query() const { return query_; }
    void setGroupField(std::string field); // empty: no grouping
    void setBands(std::vector<std::string> captions);
    const std::vector<std::string>& bands() const { return bands_; }
    void setColumns(std::vector<BandedColumn> columns);
    const std::vector<BandedColumn>& columns() const { return columns_; }
    // A 0/1 field shown as a check box (first column); a click marks the row in the query's cache.
    void setCheckField(std::string field);

    // Text colour of a query row (0-based); nothing keeps the default.
    std::function<std::optional<QColor>(const db::Query& q, int row)> rowTextColor;

    // Reads the rows' grouping again from the query (after it opened or its rows changed); the
    // cells are read from the query as they are shown.
    void refresh();
    void expandAll();
    // Query rows (0-based) in the order the grid shows them (group by group).
    std::vector<int> rowsInGridOrder() const;
    // Marks or clears a row's check in the query's cache.
    void setChecked(int row, bool on);
    bool isChecked(int row) const;
    // Every row marked, cleared or inverted, with the display frozen during the walk.
    void checkAll(bool on);
    void invertChecks();

    QTreeView* view() const { return view_; }
    // The band strip's caption labels (for tests and layout).
    std::vector<QLabel*> bandLabels() const { return bandLabels_; }

private:
    friend class BandedModel;
    void layoutBands();
    int queryColumn(const std::string& field) const;
    QString cellText(int row, int queryColumn) const;

    db::Query* query_ = nullptr;
    int listener_ = 0;
    std::string groupField_, checkField_;
    std::vector<std::string> bands_;
    std::vector<BandedColumn> columns_;
    QTreeView* view_;
    BandedModel* model_;
    QWidget* bandStrip_;
    std::vector<QLabel*> bandLabels_;
    std::vector<int> order_;
    bool building_ = false;
};

} // namespace kovra::ui
