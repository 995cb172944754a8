/*
 * Binds Qt widgets to fields of a query's current record and shows whole result sets in a grid. A
 * change signal from the data source leads to refresh, which loads the field into the widget;
 * operator input first asks startEdit for edit state. Typed text stays pending in modified_ until
 * the focus leaves and updateRecord writes it, while check boxes and lookup lists write at once.
 * In the text controls and the grid, refreshing_ and syncing_ keep programmed updates from being
 * taken for operator input. The grid and the query move each other's current row through the table
 * model.
 */
#include "platform/ui/dbcontrols.h"

#include <algorithm>

#include "platform/db/errors.h"
#include "platform/ui/guard.h"

#include <QDate>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>

#include <cmath>

namespace kovra::ui {

using Change = db::Query::Change;

namespace {
// The exit handler runs when the focus moves to another control of the window, not when the
// window itself loses the activation (another window, a pop-up, the window closing).
bool leavesWithinWindow(const QFocusEvent* e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}
} // namespace

// ---- FieldLink

void FieldLink::bind(QObject* self, DataSource* source, const std::string& fieldName)
{
    // Without this, a control bound a second time would keep reacting to its former source.
    if (connection_)
        QObject::disconnect(connection_);
    source_ = source;
    fieldName_ = fieldName;
    // self is the connection's context object, so Qt drops the connection when the control is
    // destroyed.
    if (source)
        connection_ =
            QObject::connect(source, &DataSource::changed, self, [this](int change, int) { dataChanged(change); });
    refresh();
}

bool FieldLink::startEdit()
{
    auto* f = field();
    if (!f || f->readOnly)
        return false;
    // No null check is needed: field() returned a field, which takes a source with an open query.
    auto* q = source_->dataSet();
    switch (q->state()) {
    case db::DataSetState::Edit:
    case db::DataSetState::Insert:
        return true;
    case db::DataSetState::Browse:
        // An empty result has no record to edit; the caller gets false and puts the old content
        // back.
        if (q->isEmpty())
            return false;
        // Counts as success only when the query really is in Edit afterwards, not merely because
        // edit() returned.
        return guarded([&] { q->edit(); }) && q->state() == db::DataSetState::Edit;
    case db::DataSetState::Inactive:
        break;
    }
    return false;
}

void FieldLink::leave(QObject* self, const QFocusEvent* e)
{
    // The write comes before OnExit so that the handler can read the new value from the field.
    guarded([this] { updateRecord(); });
    if (OnExit && leavesWithinWindow(e))
        guarded([this, self] { OnExit(self); });
}

// ---- TextFieldLink

void TextFieldLink::textTyped()
{
    // Loading a text also fires the memo's textChanged; without this test a mere refresh would put
    // the query into edit state.
    if (refreshing_)
        return;
    // Text and caret are saved before startEdit, because the query's change signal can run refresh
    // and put the old field text back over the first key.
    const QString typed = controlText();
    const int cursor = caret();
    if (!startEdit()) {
        refresh();
        return;
    }
    if (controlText() != typed) { // the edit state came with a refresh: keep what was typed
        refreshing_ = true;
        showText(typed, std::min<int>(cursor, int(typed.size())));
        refreshing_ = false;
    }
    // Set last, since a refresh during startEdit clears it.
    modified_ = true;
}

void TextFieldLink::dataChanged(int change)
{
    // While a text is pending, a change of field values must not overwrite it. Other changes, such
    // as a Reset, reload the control and clear the pending mark.
    if (modified_ && change == int(Change::Edited))
        return;
    refresh();
}

void TextFieldLink::refresh()
{
    refreshing_ = true;
    auto* f = field();
    const QString t = f ? fieldText(*f) : QString();
    // A caret of -1 tells showText that there is no position to restore.
    showText(t, -1);
    refreshed(f);
    modified_ = false;
    refreshing_ = false;
}

void TextFieldLink::updateRecord()
{
    auto* f = field();
    if (!modified_ || !f)
        return;
    auto s = dataSource()->dataSet()->state();
    if (s != db::DataSetState::Edit && s != db::DataSetState::Insert)
        return;
    // The mark is cleared only after the write. When writeField throws, as TDBDateEdit does for a
    // bad date, the text stays pending and the next call tries again.
    writeField(*f, controlText());
    modified_ = false;
}

// ---- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited fires for the operator's typing but not for setText, so loading a field does not
    // come back through here.
    connect(this, &QLineEdit::textEdited, this, [this] { textTyped(); });
}

void TDBEdit::setDataSource(DataSource* source, const std::string& fieldName) { bind(this, source, fieldName); }

namespace {
void mostraTexto(QLineEdit& edit, const QString& text, int caret)
{
    edit.setText(text);
    if (caret >= 0)
        edit.setCursorPosition(caret);
    else if (edit.isReadOnly())
        edit.setCursorPosition(0); // what is only shown shows its start when it is cut
}
} // namespace

void TDBEdit::showText(const QString& text, int caret) { mostraTexto(*this, text, caret); }

void TDBEdit::refreshed(const db::Field* f)
{
    if (f && f->displayWidth > 0)
        setMaxLength(f->displayWidth);
}

void TDBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    leave(this, e);
}

void TDBEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && modified_) {
        // This clears the pending mark too, so leaving the control afterwards writes nothing. The
        // query stays in edit state.
        refresh(); // Esc drops what was typed, as the native edit of a data-aware control does
    }
    QLineEdit::keyPressEvent(e);
}

// ---- TDBMemo

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    // Unlike textEdited, textChanged also fires for setPlainText, so the memo depends on
    // refreshing_ being set around showText.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { textTyped(); });
}

void TDBMemo::setDataSource(DataSource* source, const std::string& fieldName) { bind(this, source, fieldName); }

void TDBMemo::showText(const QString& text, int caret)
{
    setPlainText(text);
    if (caret >= 0) {
        QTextCursor c = textCursor();
        c.setPosition(caret);
        setTextCursor(c);
    }
}

void TDBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    leave(this, e);
}

// ---- TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent) {}

void TDBCheckBox::setDataSource(DataSource* source, const std::string& fieldName) { bind(this, source, fieldName); }

void TDBCheckBox::refresh()
{
    refreshing_ = true;
    auto* f = field();
    // A missing field, NULL and any text other than ValueChecked show as unchecked.
    setChecked(f && !f->isNull() && f->asString() == ValueChecked);
    refreshing_ = false;
}

// Replaces Qt's own toggle: a click writes the opposite of the state shown, and the box is then
// set from the field. When no edit can start, the box stays as it is.
void TDBCheckBox::nextCheckState()
{
    if (!startEdit())
        return;
    // The box shows what the field holds once it is written (the field's change refreshes it).
    guarded([this] { field()->setAsString(isChecked() ? ValueUnchecked : ValueChecked); });
    // Also covers a write that failed: the box goes back to what the field holds.
    refresh();
}

void TDBCheckBox::focusOutEvent(QFocusEvent* e)
{
    QCheckBox::focusOutEvent(e);
    leave(this, e);
}

// ---- TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    // activated fires for the operator's choice, not for setCurrentIndex, so refresh writes
    // nothing. The index is held by value: if startEdit causes a refresh that selects the old item
    // again, the chosen key is still the one written.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (refreshing_ || index < 0 || index >= int(keys_.size()))
            return;
        if (!startEdit()) {
            refresh();
            return;
        }
        guarded([&] { field()->setValue(keys_[size_t(index)]); });
    });
}

void TDBLookupComboBox::setDataSource(DataSource* source, const std::string& fieldName)
{
    bind(this, source, fieldName);
}

// Fills keys_ and the items in step, so item i always stands for keys_[i]. The walk leaves the
// list query's cursor at its end.
void TDBLookupComboBox::setList(db::Query& list, const std::string& keyField, const std::string& listField)
{
    refreshing_ = true;
    clear();
    keys_.clear();
    if (list.active()) {
        list.first();
        while (!list.eof()) {
            keys_.push_back(list.fieldByName(keyField).value());
            addItem(QString::fromStdString(list.fieldByName(listField).asString()));
            list.next();
        }
    }
    refreshing_ = false;
    refresh();
}

void TDBLookupComboBox::refresh()
{
    refreshing_ = true;
    int index = -1;
    if (auto* f = field(); f && !f->isNull()) {
        // Keys are compared as text so that different storage types still match: integer 5 and
        // double 5.0 both give "5". The loop does not stop at a match, so the last of several
        // equal keys wins; with none, -1 leaves nothing selected.
        const QString key = valueText(f->value());
        for (size_t i = 0; i < keys_.size(); ++i)
            if (valueText(keys_[i]) == key)
                index = int(i);
    }
    setCurrentIndex(index);
    refreshing_ = false;
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    leave(this, e);
}

// ---- TDBDateEdit

TDBDateEdit::TDBDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText("dd/mm/aaaa");
    setMaxLength(10);
    connect(this, &QLineEdit::textEdited, this, [this] { textTyped(); });
}

void TDBDateEdit::setDataSource(DataSource* source, const std::string& fieldName) { bind(this, source, fieldName); }

void TDBDateEdit::showText(const QString& text, int caret) { mostraTexto(*this, text, caret); }

QString TDBDateEdit::fieldText(const db::Field& f) const
{
    if (f.isNull())
        return {};
    // Shows the day alone: a stored 2.75 reads "01/01/1900".
    const double days = std::floor(f.asDateTime().days);
    return QDate(1899, 12, 30).addDays(qint64(days)).toString("dd/MM/yyyy");
}

void TDBDateEdit::writeField(db::Field& f, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        f.clear();
        return;
    }
    // Single digits are accepted, so "5/3/2024" and "05/03/2024" give the same date. A bad text
    // throws before the field is touched.
    const QDate d = QDate::fromString(t, "d/M/yyyy");
    if (!d.isValid())
        throw OperatorError("Data Inválida!");
    // Written as whole days from 30/12/1899, so 1/1/1900 becomes 2.0 and the field's earlier time
    // of day is not kept.
    f.setAsDateTime(db::DateTime{double(QDate(1899, 12, 30).daysTo(d))});
}

void TDBDateEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    leave(this, e);
}

// ---- TDBGrid

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setFixedWidth(22);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        setSortShown(sortColumn_, sortOrder_); // the header turns its indicator on a click by itself
        emit titleClicked(column);
        if (TitleClick)
            guarded([&] { TitleClick(*this, column); });
    });
}

void TDBGrid::setColumns(std::vector<db::GridColumn> columns)
{
    // Kept even when there is no model yet, because setDataSource hands the list to the model it
    // creates.
    columns_ = std::move(columns);
    if (model_)
        model_->setColumnList(columns_);
}

void TDBGrid::setDataSource(DataSource* source)
{
    source_ = source;
    auto* old = model_;
    model_ = new db::QueryModel(source ? source->dataSet() : nullptr, this);
    model_->setColumnList(columns_);
    // The view must take the new model before the old one is deleted. setModel also creates a new
    // selection model, so the currentChanged connection has to come after it.
    setModel(model_);
    delete old;
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // A move within the same row does not concern the query, and syncing_ marks the
                // moves that followQuery makes itself.
                if (syncing_ || !current.isValid() || current.row() == previous.row())
                    return;
                if (model_->currentRow() != current.row() && !model_->setCurrentRow(current.row()))
                    handleError(OperatorError(model_->lastError().toStdString()));
            });
    connect(model_, &db::QueryModel::currentRowChanged, this, [this](int) { followQuery(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        resizeColumnsToContents();
        followQuery();
    });
    // A source being destroyed also sends a Reset, with a null query by then, and the model lets
    // go of its query through this path.
    if (source)
        connect(source, &DataSource::changed, this, [this](int change, int) {
            // A data set swapped under the source (or columns made invisible): new columns.
            if (change == int(Change::Reset) && model_ && source_ && model_->query() != source_->dataSet())
                model_->setQuery(source_->dataSet());
            else if (change == int(Change::Reset) && model_)
                model_->refreshColumns();
        });
    followQuery();
}

void TDBGrid::followQuery()
{
    if (!model_ || model_->columnCount() == 0)
        return;
    const int row = model_->currentRow();
    if (row < 0 || row >= model_->rowCount())
        return;
    // Without the flag, setting the current cell would come back through currentChanged as if the
    // operator had moved.
    syncing_ = true;
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    // The operator's column is kept but capped at the last one: column 6 in a grid that now has 4
    // columns becomes 3.
    const QModelIndex index = model_->index(row, std::min(col, model_->columnCount() - 1));
    if (multiSelect_)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate); // the marks stay
    else
        setCurrentIndex(index);
    syncing_ = false;
}

db::Field* TDBGrid::fieldAt(int column) const
{
    if (!model_ || !model_->query())
        return nullptr;
    // Grid columns and query fields are numbered separately; the model translates, and a negative
    // index means the column has no field.
    const int i = model_->fieldIndex(column);
    return i < 0 ? nullptr : &model_->query()->field(i);
}

int TDBGrid::fieldCount() const { return model_ ? model_->columnCount() : 0; }

int TDBGrid::selectedIndex() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

void TDBGrid::setSelectedIndex(int column)
{
    if (!model_ || column < 0 || column >= model_->columnCount() || model_->rowCount() == 0)
        return;
    // With no current cell the query's row is used, and a negative row becomes 0.
    int row = currentIndex().isValid() ? currentIndex().row() : std::max(0, model_->currentRow());
    setCurrentIndex(model_->index(row, column));
}

std::string TDBGrid::columnFieldName(int column) const
{
    auto* f = fieldAt(column);
    return f ? f->fieldName() : std::string();
}

// The stored pair lets the title-click handler restore the arrow after the header has turned it.
// Column -1 hides the arrow.
void TDBGrid::setSortShown(int column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    horizontalHeader()->setSortIndicator(column, order);
}

void TDBGrid::setMultiSelect(bool on)
{
    multiSelect_ = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// selectedRows counts rows selected in full, so a single cell in a grid of several columns counts
// as 0.
int TDBGrid::SelectedCount() const
{
    return selectionModel() ? static_cast<int>(selectionModel()->selectedRows().size()) : 0;
}

std::vector<db::Bookmark> TDBGrid::SelectedRows() const
{
    std::vector<db::Bookmark> marks;
    db::Query* q = model_ ? model_->query() : nullptr;
    if (!q || !q->active() || !selectionModel())
        return marks;
    // Row numbers are collected before the cursor moves, because a move can run followQuery, which
    // replaces the selection when multiSelect_ is off.
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    // The selection model does not promise list order, for instance after Ctrl clicks from bottom
    // to top.
    std::sort(rows.begin(), rows.end());
    const db::Bookmark current = q->bookmark();
    for (int row : rows)
        if (row < q->recordCount()) {
            // Grid rows count from 0 and moveTo from 1, so row 4 is record 5.
            q->moveTo(row + 1);
            marks.push_back(q->bookmark());
        }
    if (current >= 0)
        q->gotoBookmark(current);
    return marks;
}

void TDBGrid::SelectAllRows()
{
    if (!model_ || model_->rowCount() == 0 || !selectionModel())
        return;
    // Painting stops while the selection changes, so the view is redrawn once at the end.
    setUpdatesEnabled(false);
    const QModelIndex current = currentIndex();
    // One range from the first cell to the last covers the whole grid without a walk through the
    // query, so its cursor does not move.
    selectionModel()->select(QItemSelection(model_->index(0, 0), model_->index(model_->rowCount() - 1,
                                                                               std::max(0, model_->columnCount() - 1))),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (current.isValid())
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    setUpdatesEnabled(true);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The base class handles the event first. The position is not checked, so OnDblClick also runs
    // for a double click beside or below the rows.
    QTableView::mouseDoubleClickEvent(e);
    if (OnDblClick)
        guarded([this] { OnDblClick(*this); });
}

} // namespace kovra::ui
