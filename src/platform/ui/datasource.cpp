/*
 * Passes a query's change notifications on to Qt controls and turns stored values into display
 * text. setDataSet moves the listener from one query to the next and announces a Reset, on which
 * bound controls read their field again through field(). valueText stands apart from this and
 * keeps no state.
 */
#include "platform/ui/datasource.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace kovra::ui {

DataSource::DataSource(QObject* parent, db::Query* dataSet) : QObject(parent) { setDataSet(dataSet); }

DataSource::~DataSource() { setDataSet(nullptr); }

// Also runs from the constructor and, with null, from the destructor, so the listener that
// captures this never outlives the source.
void DataSource::setDataSet(db::Query* dataSet)
{
    if (dataSet_ && listener_ >= 0)
        dataSet_->removeListener(listener_);
    listener_ = -1;
    dataSet_ = dataSet;
    if (dataSet_)
        listener_ = dataSet_->addListener([this](db::Query::Change c, int row) {
            if (c == db::Query::Change::Destroyed) { // the query is going away: forget it
                // Cleared before the emit, so a control that reacts by calling field() gets null
                // instead of reaching into a dying query.
                dataSet_ = nullptr;
                listener_ = -1;
                emit changed(int(db::Query::Change::Reset), -1);
                return;
            }
            emit changed(int(c), row);
        });
    emit changed(int(db::Query::Change::Reset), -1);
}

db::Field* DataSource::field(const std::string& name) const
{
    if (!dataSet_ || !dataSet_->active() || name.empty())
        return nullptr;
    return dataSet_->findField(name);
}

QString valueText(const db::Value& v, db::FieldType type)
{
    const auto& s = v.storage();
    if (v.isNull())
        return {};
    if (auto* i = std::get_if<std::int64_t>(&s)) {
        if (type == db::FieldType::Date || type == db::FieldType::DateTime)
            return valueText(db::Value(db::DateTime{double(*i)}), type);
        return QString::number(*i);
    }
    if (auto* d = std::get_if<double>(&s)) {
        if (type == db::FieldType::Date || type == db::FieldType::DateTime)
            return valueText(db::Value(db::DateTime{*d}), type);
        // Ten decimals, then the trailing zeros go: 12.5 passes through "12.5000000000" and "12.5"
        // to "12,5", and 3.0 ends as "3".
        QString t = QLocale::c().toString(*d, 'f', 10);
        if (t.contains(u'.')) {
            while (t.endsWith(u'0'))
                t.chop(1);
            if (t.endsWith(u'.'))
                t.chop(1);
        }
        return t.replace(u'.', u',');
    }
    if (auto* t = std::get_if<std::string>(&s))
        return QString::fromStdString(*t);
    if (auto* dt = std::get_if<db::DateTime>(&s)) {
        const double days = std::floor(dt->days);
        // Day 0 is 30/12/1899 and the fraction is the time of day: 1.5 gives 43200 seconds and
        // shows "31/12/1899 12:00:00".
        QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
        const int secs = static_cast<int>(std::lround((dt->days - days) * 86400.0));
        if (secs == 0 || secs == 86400)
            return date.toString("dd/MM/yyyy");
        return QDateTime(date, QTime(0, 0).addSecs(secs)).toString("dd/MM/yyyy HH:mm:ss");
    }
    return QStringLiteral("(BLOB)");
}

} // namespace kovra::ui
