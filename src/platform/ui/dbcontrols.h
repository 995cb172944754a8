#pragma once
// Data-aware controls: each shows one field of the current record of a data source's query and
// writes what the operator types back into it (the query goes into edit state at the first key).
// The text reaches the field when the control is left; OnExit runs after that.
#include "platform/db/query_model.h"
#include "platform/ui/datasource.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <string>
#include <vector>

namespace kovra::ui {

// What every data-aware control shares: the data source, the field name and the exit handler.
class FieldLink {
public:
    virtual ~FieldLink() = default;
    DataSource* dataSource() const { return source_; }
    const std::string& dataField() const { return fieldName_; }
    db::Field* field() const { return source_ ? source_->field(fieldName_) : nullptr; }
    // Runs after the control was left and its text reached the field (behind the guard).
    std::function<void(QObject* sender)> OnExit;
    // Writes a pending text to the field (what leaving the control does); errors propagate.
    virtual void updateRecord() {}

protected:
    void bind(QObject* self, DataSource* source, const std::string& fieldName);
    // Puts the query into edit state when it is browsing (the first key typed); false when it cannot.
    bool startEdit();
    virtual void refresh() = 0;
    // A change of the query; text controls keep what is being typed while only field values change.
    virtual void dataChanged(int /*change*/) { refresh(); }
    // Leaving the control (after the control's own focus-out handling): the pending text reaches
    // the field, then OnExit runs when the focus moved to another control of the window.
    void leave(QObject* self, const QFocusEvent* e);

private:
    QPointer<DataSource> source_;
    std::string fieldName_;
    QMetaObject::Connection connection_;
};

// What the typed-text controls share: the first key typed starts the edit and marks the text
// pending; the pending text reaches the field when the control is left.
class TextFieldLink : public FieldLink {
public:
    void updateRecord() override;

protected:
    // The operator changed the text (the control's change signal).
    void textTyped();
    void dataChanged(int change) override;
    void refresh() override;
    // The control's text and caret.
    virtual QString controlText() const = 0;
    virtual int caret() const = 0;
    virtual void showText(const QString& text, int caret) = 0;
    // The field as text, and a typed text written to the field (errors propagate).
    virtual QString fieldText(const db::Field& f) const { return QString::fromStdString(f.asString()); }
    virtual void writeField(db::Field& f, const QString& text) { f.setAsString(text.toStdString()); }
    virtual void refreshed(const db::Field*) {}

    bool modified_ = false;
    bool refreshing_ = false;
};

class TDBEdit : public QLineEdit, public TextFieldLink {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const std::string& fieldName);

protected:
    QString controlText() const override { return text(); }
    int caret() const override { return cursorPosition(); }
    void showText(const QString& text, int caret) override;
    void refreshed(const db::Field* f) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class TDBMemo : public QPlainTextEdit, public TextFieldLink {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const std::string& fieldName);

protected:
    QString controlText() const override { return toPlainText(); }
    int caret() const override { return textCursor().position(); }
    void showText(const QString& text, int caret) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class TDBCheckBox : public QCheckBox, public FieldLink {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const std::string& fieldName);
    std::string ValueChecked = "1";
    std::string ValueUnchecked = "0";

protected:
    void refresh() override;
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool refreshing_ = false;
};

// A drop-down list of another query's rows (ListSource, ListField shown, KeyField stored).
class TDBLookupComboBox : public QComboBox, public FieldLink {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const std::string& fieldName);
    // Reads the list from an open query: key and shown text of every row.
    void setList(db::Query& list, const std::string& keyField, const std::string& listField);

protected:
    void refresh() override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::vector<db::Value> keys_;
    bool refreshing_ = false;
};

// A date field typed as "dd/mm/yyyy"; an empty text is NULL.
class TDBDateEdit : public QLineEdit, public TextFieldLink {
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const std::string& fieldName);
    // updateRecord: OperatorError "Data Inválida!" for a text that is no date.

protected:
    QString controlText() const override { return text(); }
    int caret() const override { return cursorPosition(); }
    void showText(const QString& text, int caret) override;
    QString fieldText(const db::Field& f) const override;
    void writeField(db::Field& f, const QString& text) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// A data grid over a query (through the data layer's table model); cells are not edited in place. A click on a column title calls TitleClick with the
// column's field name; the current row follows the query's cursor and moves it.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    db::QueryModel* queryModel() const { return model_; }
    // Field shown in a column, or null.
    db::Field* fieldAt(int column) const;

    // The grid's own read-only flag (the editor's read-only mode sets it).
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }

    int fieldCount() const;
    int selectedIndex() const; // selected column
    void setSelectedIndex(int column);
    std::string columnFieldName(int column) const;
    // The grid's column list (db::QueryModel::setColumnList), kept across data sources.
    void setColumns(std::vector<db::GridColumn> columns);

    // The sort the grid shows in its titles: the column (-1: none) and its direction. The titles
    // change it only through setSortShown (a title click alone does not).
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    void setSortShown(int column, Qt::SortOrder order);

    std::function<void(TDBGrid& grid, int column)> TitleClick;
    std::function<void(TDBGrid& grid)> OnDblClick;

    // Whole rows, several selectable (Ctrl and Shift clicks); off: one cell, as before.
    void setMultiSelect(bool on);
    bool multiSelect() const { return multiSelect_; }
    // Bookmarks of the selected rows, in list order; the query's current record stays where it was.
    std::vector<db::Bookmark> SelectedRows() const;
    int SelectedCount() const;
    // Marks every row selected with the display frozen; the current record stays.
    void SelectAllRows();

signals:
    void titleClicked(int column);

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void followQuery();
    QPointer<DataSource> source_;
    db::QueryModel* model_ = nullptr;
    bool readOnly_ = false;
    bool syncing_ = false;
    bool multiSelect_ = false;
    std::vector<db::GridColumn> columns_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace kovra::ui
