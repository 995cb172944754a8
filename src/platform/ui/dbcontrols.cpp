#include "platform/ui/dbcontrols.h"

#include "platform/db/errors.h"
#include "platform/ui/guard.h"

#include <QDate>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

namespace kovra::ui {

using Change = db::Query::Change;

namespace {
bool discardsPending(int change)
{
    return change != int(Change::Edited);
}
} // namespace

// ---- FieldLink

void FieldLink::bind(QObject* self, DataSource* source, const std::string& fieldName)
{
    if (connection_)
        QObject::disconnect(connection_);
    source_ = source;
    fieldName_ = fieldName;
    if (source)
        connection_ = QObject::connect(source, &DataSource::changed, self, [this](int, int) { refresh(); });
    refresh();
}

bool FieldLink::startEdit()
{
    auto* f = field();
    if (!f || f->readOnly)
        return false;
    auto* q = source_->dataSet();
    switch (q->state()) {
    case db::DataSetState::Edit:
    case db::DataSetState::Insert: return true;
    case db::DataSetState::Browse:
        if (q->isEmpty())
            return false;
        return guarded([&] { q->edit(); }) && q->state() == db::DataSetState::Edit;
    case db::DataSetState::Inactive: break;
    }
    return false;
}

// ---- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (refreshing_)
            return;
        if (startEdit())
            modified_ = true;
        else
            refresh();
    });
}

void TDBEdit::setDataSource(DataSource* source, const std::string& fieldName) { bind(this, source, fieldName); }

void TDBEdit::refresh()
{
    refreshing_ = true;
    auto* f = field();
    setText(f ? QString::fromStdString(f->asString()) : QString());
    if (f && f->displayWidth > 0)
        setMaxLength(f->displayWidth);
    modified_ = false;
    refreshing_ = false;
}

void TDBEdit::updateRecord()
{
    auto* f = field();
    if (!modified_ || !f)
        return;
    auto s = dataSource()->dataSet()->state();
    if (s != db::DataSetState::Edit && s != db::DataSetState::Insert)
        return;
    f->setAsString(text().toStdString());
    modified_ = false;
}

void TDBEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    guarded([this] { updateRecord(); });
    if (OnExit)
        guarded([this] { OnExit(this); });
}

void TDBEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && modified_) {
        refresh(); // Esc drops what was typed, as the native edit of a data-aware control does
    }
    QLineEdit::keyPressEvent(e);
}

// ---- TDBMemo

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (refreshing_)
            return;
        if (startEdit())
            modified_ = true;
        else
            refresh();
    });
}

void TDBMemo::setDataSource(DataSource* source, const std::string& fieldName) { bind(this, source, fieldName); }

void TDBMemo::refresh()
{
    refreshing_ = true;
    auto* f = field();
    setPlainText(f ? QString::fromStdString(f->asString()) : QString());
    modified_ = false;
    refreshing_ = false;
}

void TDBMemo::updateRecord()
{
    auto* f = field();
    if (!modified_ || !f)
        return;
    auto s = dataSource()->dataSet()->state();
    if (s != db::DataSetState::Edit && s != db::DataSetState::Insert)
        return;
    f->setAsString(toPlainText().toStdString());
    modified_ = false;
}

void TDBMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    guarded([this] { updateRecord(); });
    if (OnExit)
        guarded([this] { OnExit(this); });
}

void TDBMemo::keyPressEvent(QKeyEvent* e) { QPlainTextEdit::keyPressEvent(e); }

// ---- TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent) {}

void TDBCheckBox::setDataSource(DataSource* source, const std::string& fieldName) { bind(this, source, fieldName); }

void TDBCheckBox::refresh()
{
    refreshing_ = true;
    auto* f = field();
    setChecked(f && !f->isNull() && f->asString() == ValueChecked);
    refreshing_ = false;
}

void TDBCheckBox::nextCheckState()
{
    if (!startEdit())
        return;
    guarded([this] {
        field()->setAsString(isChecked() ? ValueUnchecked : ValueChecked);
        QCheckBox::nextCheckState();
    });
}

void TDBCheckBox::focusOutEvent(QFocusEvent* e)
{
    QCheckBox::focusOutEvent(e);
    if (OnExit)
        guarded([this] { OnExit(this); });
}

// ---- TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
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
    if (OnExit)
        guarded([this] { OnExit(this); });
}

// ---- TDBDateEdit

TDBDateEdit::TDBDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText("dd/mm/aaaa");
    setMaxLength(10);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (refreshing_)
            return;
        if (startEdit())
            modified_ = true;
        else
            refresh();
    });
}

void TDBDateEdit::setDataSource(DataSource* source, const std::string& fieldName) { bind(this, source, fieldName); }

void TDBDateEdit::refresh()
{
    refreshing_ = true;
    auto* f = field();
    QString t;
    if (f && !f->isNull()) {
        const double days = std::floor(f->asDateTime().days);
        t = QDate(1899, 12, 30).addDays(qint64(days)).toString("dd/MM/yyyy");
    }
    setText(t);
    modified_ = false;
    refreshing_ = false;
}

void TDBDateEdit::updateRecord()
{
    auto* f = field();
    if (!modified_ || !f)
        return;
    auto s = dataSource()->dataSet()->state();
    if (s != db::DataSetState::Edit && s != db::DataSetState::Insert)
        return;
    const QString t = text().trimmed();
    if (t.isEmpty()) {
        f->clear();
    } else {
        const QDate d = QDate::fromString(t, "d/M/yyyy");
        if (!d.isValid())
            throw OperatorError("Data Inválida!");
        f->setAsDateTime(db::DateTime{double(QDate(1899, 12, 30).daysTo(d))});
    }
    modified_ = false;
}

void TDBDateEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    guarded([this] { updateRecord(); });
    if (OnExit)
        guarded([this] { OnExit(this); });
}

void TDBDateEdit::keyPressEvent(QKeyEvent* e) { QLineEdit::keyPressEvent(e); }

// ---- QueryTableModel

QueryTableModel::QueryTableModel(DataSource* source, QObject* parent) : QAbstractTableModel(parent), source_(source)
{
    if (source)
        connect(source, &DataSource::changed, this, [this](int change, int row) {
            if (change == int(Change::Edited) || change == int(Change::Scrolled)) {
                if (row >= 0 && row < rowCount())
                    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                return;
            }
            rebuild();
        });
    rebuild();
}

void QueryTableModel::rebuild()
{
    beginResetModel();
    columns_.clear();
    if (source_ && source_->dataSet() && source_->dataSet()->active()) {
        auto* q = source_->dataSet();
        for (int i = 0; i < q->fieldCount(); ++i)
            if (q->field(i).visible)
                columns_.push_back(i);
    }
    endResetModel();
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !source_ || !source_->dataSet() || !source_->dataSet()->active())
        return 0;
    return source_->dataSet()->recordCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

db::Field* QueryTableModel::fieldAt(int column) const
{
    if (column < 0 || column >= int(columns_.size()) || !source_ || !source_->dataSet())
        return nullptr;
    return &source_->dataSet()->field(columns_[size_t(column)]);
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    auto* f = fieldAt(index.column());
    if (!f || !index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        db::Value v = source_->dataSet()->valueAt(index.row(), f->index());
        return valueText(v, f->dataType());
    }
    if (role == Qt::TextAlignmentRole) {
        auto t = f->dataType();
        if (t == db::FieldType::Integer || t == db::FieldType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    auto* f = fieldAt(section);
    if (!f)
        return {};
    return QString::fromStdString(f->displayLabel.empty() ? f->fieldName() : f->displayLabel);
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
    verticalHeader()->setFixedWidth(14);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        emit titleClicked(column);
        if (TitleClick)
            guarded([&] { TitleClick(*this, column); });
    });
}

void TDBGrid::setDataSource(DataSource* source)
{
    source_ = source;
    auto* old = model_;
    model_ = new QueryTableModel(source, this);
    setModel(model_);
    delete old;
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (syncing_ || !current.isValid() || current.row() == previous.row())
                    return;
                auto* q = source_ ? source_->dataSet() : nullptr;
                if (q && q->active() && q->recNo() != current.row() + 1)
                    guarded([&] { q->moveTo(current.row() + 1); });
            });
    if (source)
        connect(source, &DataSource::changed, this, [this](int, int) { followQuery(); }, Qt::QueuedConnection);
    followQuery();
}

void TDBGrid::followQuery()
{
    auto* q = source_ ? source_->dataSet() : nullptr;
    if (!q || !q->active() || q->isEmpty() || !model_ || model_->columnCount() == 0)
        return;
    const int row = q->recNo() - 1;
    if (row < 0 || row >= model_->rowCount())
        return;
    syncing_ = true;
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_->index(row, std::min(col, model_->columnCount() - 1)));
    syncing_ = false;
}

int TDBGrid::fieldCount() const { return model_ ? model_->columnCount() : 0; }

int TDBGrid::selectedIndex() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

void TDBGrid::setSelectedIndex(int column)
{
    if (!model_ || column < 0 || column >= model_->columnCount())
        return;
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (model_->rowCount() == 0)
        return;
    setCurrentIndex(model_->index(row, column));
}

std::string TDBGrid::columnFieldName(int column) const
{
    auto* f = model_ ? model_->fieldAt(column) : nullptr;
    return f ? f->fieldName() : std::string();
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (OnDblClick)
        guarded([this] { OnDblClick(*this); });
}

} // namespace kovra::ui
