/*
 * Shows a query's rows to Qt views and turns edits in a view into operations on the query. Changes
 * of the query arrive through one listener, onChange, which updates the cached row count and
 * column map inside Qt's begin and end calls. Cell values are not cached: data() reads them from
 * the query, shifting row numbers while an insert or removal is being announced. Writes take the
 * opposite path, moving the query to the row before editing it, and a failure leaves its message
 * in lastError_.
 */
#include "platform/db/query_model.h"

#include "platform/db/datetime.h"
#include "platform/db/format.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace kovra::db {

QVariant toVariant(const Value& v)
{
    return std::visit(
        [](const auto& x) -> QVariant {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QVariant::fromValue(static_cast<qlonglong>(x));
            else if constexpr (std::is_same_v<T, double>)
                return x;
            else if constexpr (std::is_same_v<T, std::string>)
                return QString::fromStdString(x);
            else if constexpr (std::is_same_v<T, DateTime>) {
                // Goes down to the millisecond, so a time of day stored with the date is kept.
                DateParts p = decodeDateTime(x);
                return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
            } else
                return QByteArray(x.bytes.data(), static_cast<qsizetype>(x.bytes.size()));
        },
        v.storage());
}

QueryModel::QueryModel(Query* query, QObject* parent) : QAbstractTableModel(parent) { setQuery(query); }

QueryModel::~QueryModel() { detach(); }

// Listener ids start at 1, so 0 stands for none. The listener captures this model, so it must be
// unregistered before the model dies or follows another query.
void QueryModel::detach()
{
    if (query_ && listener_)
        query_->removeListener(listener_);
    listener_ = 0;
    query_ = nullptr;
}

void QueryModel::setQuery(Query* query)
{
    beginResetModel();
    detach();
    query_ = query;
    if (query_)
        listener_ = query_->addListener([this](Query::Change c, int row) { onChange(c, row); });
    rows_ = queryRows();
    collectColumns();
    endResetModel();
}

// Maps grid columns to field positions: with fields 0, 2 and 3 visible, column 1 shows field 2.
// Callers wrap it in a model reset, because the number of columns may change.
void QueryModel::collectColumns()
{
    columns_.clear();
    if (!query_)
        return;
    if (columnList_.empty()) {
        for (const auto& f : query_->fields())
            if (f->visible)
                columns_.push_back(f->index());
        return;
    }
    for (const GridColumn& c : columnList_) {
        Field* f = query_->findField(c.field);
        if (!f)
            continue;
        // Title and format are set before the visibility test, so a hidden field gets them too and
        // has them if it is shown later.
        if (!c.title.empty())
            f->displayLabel = c.title;
        if (!c.format.empty())
            f->displayFormat = c.format;
        if (f->visible)
            columns_.push_back(f->index());
    }
}

void QueryModel::setColumnList(std::vector<GridColumn> columns)
{
    columnList_ = std::move(columns);
    refreshColumns();
}

int QueryModel::queryRows() const
{
    if (!query_ || !query_->active())
        return 0;
    // recordCount() leaves out the placeholder of an insert, but the grid must show it: with 5
    // records and an insert under way the model has 6 rows.
    return query_->recordCount() + (query_->state() == DataSetState::Insert ? 1 : 0);
}

void QueryModel::refreshColumns()
{
    beginResetModel();
    collectColumns();
    rows_ = queryRows();
    endResetModel();
}

int QueryModel::fieldIndex(int column) const
{
    return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[static_cast<size_t>(column)] : -1;
}

int QueryModel::columnOf(int field) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == field)
            return static_cast<int>(i);
    return -1;
}

int QueryModel::currentRow() const { return query_ ? query_->currentRow() : -1; }

void QueryModel::onChange(Query::Change change, int row)
{
    using C = Query::Change;
    switch (change) {
    case C::Opened:
    case C::Closed:
    case C::Reset:
        refreshColumns();
        emit currentRowChanged(currentRow());
        break;
    case C::Scrolled:
        emit currentRowChanged(row);
        break;
    case C::Edited:
        // Without columns the last index would be column -1, so nothing is announced.
        if (row >= 0 && row < rows_ && !columns_.empty())
            emit dataChanged(index(row, 0), index(row, static_cast<int>(columns_.size()) - 1));
        break;
    case C::RowInserted:
        // The query already holds the row; until the view is told, show the rows as they were.
        shiftAt_ = row;
        // For an insert at row 2, model row 2 reads query row 3 while beginInsertRows runs; rows 0
        // and 1 read their own.
        shift_ = 1;
        beginInsertRows(QModelIndex(), row, row);
        // The mapping ends before endInsertRows, since views may read the new row from that call
        // on.
        shiftAt_ = -1;
        ++rows_;
        endInsertRows();
        emit currentRowChanged(currentRow());
        break;
    case C::RowRemoved:
        if (row >= 0 && row < rows_) {
            shiftAt_ = row;
            shift_ = -1;
            beginRemoveRows(QModelIndex(), row, row);
            shiftAt_ = -1;
            // The count changes between the begin and end calls, as Qt requires: views still see
            // the old count during the first and the new one from the second.
            --rows_;
            endRemoveRows();
        }
        emit currentRowChanged(currentRow());
        break;
    case C::StateChanged:
        if (row >= 0 && row < rows_)
            emit headerDataChanged(Qt::Vertical, row, row);
        emit stateChanged();
        break;
    case C::Destroyed:
        beginResetModel();
        // The query is going away, so its pointer is dropped without calling removeListener;
        // detach() then finds nothing to do in the destructor.
        listener_ = 0;
        query_ = nullptr;
        rows_ = 0;
        columns_.clear();
        endResetModel();
        break;
    }
}

int QueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!query_ || !query_->active() || !index.isValid() || index.row() >= rows_)
        return {};
    int fi = fieldIndex(index.column());
    int row = index.row();
    if (shiftAt_ >= 0 && row >= shiftAt_) {
        if (shift_ < 0 && row == shiftAt_)
            return {}; // the row being removed is already gone from the query
        // For a removal at row 2, model row 3 reads query row 2, where its record has already
        // moved.
        row += shift_ > 0 ? 1 : -1;
    }
    // rows_ can differ from the query's own count during a change, so the shifted row is checked
    // against the live count; valueAt() throws when out of range.
    if (fi < 0 || row < 0 || row >= queryRows())
        return {};
    Field& f = query_->field(fi);
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(f.displayTextFor(query_->valueAt(row, fi)));
    case Qt::EditRole:
        return QString::fromStdString(valueToString(query_->valueAt(row, fi), f.dataType() == FieldType::Date));
    case Qt::UserRole:
        return toVariant(query_->valueAt(row, fi));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (f.isNumeric() ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    int fi = fieldIndex(section);
    if (!query_ || fi < 0)
        return {};
    return QString::fromStdString(query_->field(fi).displayName());
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !query_)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    int fi = fieldIndex(index.column());
    // setData() asks for this flag as well, so a read-only field or query refuses a write even
    // when no view checked first.
    if (fi >= 0 && query_->canModify() && !query_->field(fi).readOnly)
        fl |= Qt::ItemIsEditable;
    return fl;
}

namespace {

// Runs an operation a view asked for: an error is kept for the view to show (a silent abort
// leaves no message) and the view is told it did not happen.
template <typename F>
bool attempt(QString& lastError, F&& operation)
{
    // Success leaves lastError as it was, so the text means something only after a failed
    // operation.
    try {
        operation();
        return true;
    } catch (const SilentAbort&) {
        lastError.clear();
    } catch (const std::exception& e) {
        lastError = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace

bool QueryModel::setCurrentRow(int row)
{
    if (!query_ || !query_->active() || row < 0 || row >= rows_)
        return false;
    // A view that answers currentRowChanged by calling back with the same row stops here. Going on
    // to moveTo() would post or cancel the edit in progress.
    if (row == query_->currentRow())
        return true;
    // moveTo() counts from 1. It may first post a pending edit, and an error from that post makes
    // this return false.
    return attempt(lastError_, [&] { query_->moveTo(row + 1); });
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !query_ || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    int fi = fieldIndex(index.column());
    // The move comes first because edit() works on the current record. If leaving the previous row
    // fails, the new value is not written anywhere.
    if (fi < 0 || !setCurrentRow(index.row()))
        return false;
    return attempt(lastError_, [&] {
        query_->edit();
        Field& f = query_->field(fi);
        switch (value.typeId()) {
        // An invalid QVariant carries no type and clears the field.
        case QMetaType::UnknownType:
            f.clear();
            break;
        case QMetaType::Bool:
            f.setValue(Value(value.toBool()));
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            f.setValue(Value(static_cast<std::int64_t>(value.toLongLong())));
            break;
        case QMetaType::Double:
            f.setValue(Value(value.toDouble()));
            break;
        default:
            f.setAsString(value.toString().toStdString());
            break;
        }
    });
}

void QueryModel::sort(int column, Qt::SortOrder order)
{
    // A column without a field, such as the -1 Qt uses for no sorting, asks for nothing.
    int fi = fieldIndex(column);
    if (fi >= 0)
        emit sortRequested(fi, order);
}

} // namespace kovra::db
