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
    virtual void dataChanged(int change) { refresh(); }

private:
    QPointer<DataSource> source_;
    std::string fieldName_;
    QMetaObject::Connection connection_;
};

class TDBEdit : public QLineEdit, public FieldLink {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const std::string& fieldName);
    void updateRecord() override;

protected:
    void refresh() override;
    void dataChanged(int change) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool modified_ = false;
    bool refreshing_ = false;
};

class TDBMemo : public QPlainTextEdit, public FieldLink {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const std::string& fieldName);
    void updateRecord() override;

protected:
    void refresh() override;
    void dataChanged(int change) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool modified_ = false;
    bool refreshing_ = false;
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
class TDBDateEdit : public QLineEdit, public FieldLink {
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source, const std::string& fieldName);
    void updateRecord() override; // OperatorError "Data Inválida!" for a text that is no date

protected:
    void refresh() override;
    void dataChanged(int change) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool modified_ = false;
    bool refreshing_ = false;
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
    int selectedIndex() const;            // selected column
    void setSelectedIndex(int column);
    std::string columnFieldName(int column) const;

    std::function<void(TDBGrid& grid, int column)> TitleClick;
    std::function<void(TDBGrid& grid)> OnDblClick;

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
};

} // namespace kovra::ui
