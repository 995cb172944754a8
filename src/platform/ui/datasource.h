#pragma once
// The link between a query and the controls that show it. A data source listens to its query and
// re-emits every change as a Qt signal; a query that is destroyed first is simply forgotten.
#include "platform/db/query.h"

#include <QObject>
#include <QString>

namespace kovra::ui {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr, db::Query* dataSet = nullptr);
    ~DataSource() override;

    void setDataSet(db::Query* dataSet);
    db::Query* dataSet() const { return dataSet_; }
    // The field of that name when the query is open and has it, else null.
    db::Field* field(const std::string& name) const;

signals:
    void changed(int change, int row); // db::Query::Change as int

private:
    db::Query* dataSet_ = nullptr;
    int listener_ = -1;
};

// Text of a value as the operator reads it: decimal comma, "dd/mm/yyyy" dates (with the time when
// there is one), "" for NULL.
QString valueText(const db::Value& v, db::FieldType type = db::FieldType::Unknown);

} // namespace kovra::ui
