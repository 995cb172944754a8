#pragma once
// A Qt table model over a query, for grids: one column per visible field (in field order, titled
// by the field's display label), one row per record. It follows the query: opening, closing,
// scrolling, edits, inserted and removed rows. Editing a cell moves the query to that row, puts
// it in edit state and sets the field from the text (the query posts when it leaves the row).
// Sorting is not done here: a title click asks for it (sortRequested) and the window rewrites
// the query's ORDER BY block.
#include "platform/db/query.h"

#include <QAbstractTableModel>
#include <QString>

#include <string>
#include <vector>

namespace kovra::db {

// A column of a grid that lists its columns: the field, its title and display format (empty: the
// field's own).
struct GridColumn {
    std::string field;
    std::string title;
    std::string format;
};

class KOVRA_DB_API QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(Query* query = nullptr, QObject* parent = nullptr);
    ~QueryModel() override;

    void setQuery(Query* query);
    Query* query() const { return query_; }

    // Field index shown in a column (-1 for none) and the column of a field (-1 when hidden).
    int fieldIndex(int column) const;
    int columnOf(int fieldIndex) const;
    // Re-reads the visible fields and labels (after changing Field::visible or displayLabel).
    void refreshColumns();
    // The columns a grid lists: exactly these fields (those the query has and that are visible),
    // in this order, under these titles and formats, which are set on the fields at every opening;
    // the query's other fields stay out of the grid (the code still reads them). Empty: every
    // visible field in field order.
    void setColumnList(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columnList() const { return columnList_; }

    int currentRow() const; // the query's current record, 0-based, -1 when none
    QString lastError() const { return lastError_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the field's display text; EditRole: the plain text (Brazilian formats);
    // UserRole: the raw value (qlonglong, double, QString, QDateTime, QByteArray or null);
    // TextAlignmentRole: numbers to the right.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

public slots:
    // Moves the query to a row (a view's current row changed). False with lastError() on failure.
    bool setCurrentRow(int row);

signals:
    void currentRowChanged(int row);
    void stateChanged();
    void sortRequested(int fieldIndex, Qt::SortOrder order);

private:
    void onChange(Query::Change change, int row);
    int queryRows() const;
    void detach();
    void collectColumns();

    Query* query_ = nullptr;
    int listener_ = 0;
    int rows_ = 0;
    std::vector<int> columns_; // field index per column
    std::vector<GridColumn> columnList_;
    int shiftAt_ = -1; // while a row change is being announced: model rows from here
    int shift_ = 0;    // map to query rows +1 (insert) or -1 (removal)
    QString lastError_;
};

// A value as a QVariant (null for NULL).
KOVRA_DB_API QVariant toVariant(const Value& v);

} // namespace kovra::db
