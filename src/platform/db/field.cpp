#include "platform/db/query_impl.h"

#include "platform/db/datetime.h"
#include "platform/db/format.h"

#include <cmath>

namespace kovra::db {

using namespace detail;

Field::Field(Query* owner, int index, std::string name, FieldType type)
    : owner_(owner), index_(index), name_(std::move(name)), type_(type)
{}

const std::string& Field::fieldName() const { return name_; }
FieldType Field::dataType() const { return type_; }
int Field::index() const { return index_; }

Value Field::value() const
{
    auto& d = *owner_->d_;
    d.checkActive();
    return d.valueOf(index_);
}

bool Field::isNull() const { return owner_->d_->valueOf(index_).isNull(); }

Value Field::oldValue() const
{
    auto& d = *owner_->d_;
    d.checkActive();
    if (d.state == DataSetState::Insert)
        return {};
    Row* r = d.current();
    if (!r)
        return {};
    return d.original(*r)[static_cast<size_t>(index_)];
}

Value Field::newValue() const
{
    auto& d = *owner_->d_;
    const Value& now = d.valueOf(index_);
    if (d.state == DataSetState::Insert)
        return now;
    Row* r = d.current();
    if (!r)
        return {};
    const Value& original = d.original(*r)[static_cast<size_t>(index_)];
    return sameStored(now, original) ? Value() : now;
}

std::string Field::asString() const { return valueToString(owner_->d_->valueOf(index_), type_ == FieldType::Date); }

std::int64_t Field::asInteger() const
{
    const Value& v = owner_->d_->valueOf(index_);
    if (v.isNull())
        return 0;
    if (v.isInteger())
        return std::get<std::int64_t>(v.storage());
    if (v.isFloat())
        return std::llround(std::get<double>(v.storage()));
    if (v.isDateTime())
        return static_cast<std::int64_t>(std::floor(std::get<DateTime>(v.storage()).days));
    if (v.isText()) {
        if (auto i = parseInteger(textOf(v)))
            return *i;
        notConvertible(textOf(v), "integer value");
    }
    throw DatabaseError("Field '" + name_ + "' cannot be read as an integer");
}

double Field::asFloat() const
{
    const Value& v = owner_->d_->valueOf(index_);
    if (v.isNull())
        return 0.0;
    if (isNumber(v) || v.isDateTime())
        return numberOf(v);
    if (v.isText()) {
        if (auto f = parseFloat(textOf(v)))
            return *f;
        notConvertible(textOf(v), "floating point value");
    }
    throw DatabaseError("Field '" + name_ + "' cannot be read as a number");
}

DateTime Field::asDateTime() const
{
    const Value& v = owner_->d_->valueOf(index_);
    if (v.isNull())
        return {};
    if (v.isDateTime())
        return std::get<DateTime>(v.storage());
    if (isNumber(v))
        return DateTime{numberOf(v)};
    if (v.isText()) {
        if (auto d = parseDateTime(textOf(v)))
            return *d;
        notConvertible(textOf(v), "date");
    }
    throw DatabaseError("Field '" + name_ + "' cannot be read as a date");
}

bool Field::asBoolean() const
{
    const Value& v = owner_->d_->valueOf(index_);
    if (v.isNull())
        return false;
    if (isNumber(v))
        return numberOf(v) != 0.0;
    if (v.isText()) {
        const std::string& t = textOf(v);
        char c = t.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
        return c == 'T' || c == 'Y' || c == 'S' || c == '1';
    }
    return false;
}

void Field::setValue(const Value& v)
{
    auto& d = *owner_->d_;
    d.checkActive();
    if (d.state != DataSetState::Edit && d.state != DataSetState::Insert)
        throw DatabaseError("Dataset not in edit or insert mode");
    if (readOnly)
        throw DatabaseError("Field '" + name_ + "' cannot be modified");
    Value c;
    try {
        c = coerce(v, type_);
    } catch (const DatabaseError& e) {
        throw DatabaseError(std::string(e.what()) + " for field '" + name_ + "'");
    }
    d.buffer[static_cast<size_t>(index_)] = std::move(c);
    d.modified = true;
    if (onChange)
        onChange(*this);
    d.notify(Query::Change::Edited, d.cur);
}

void Field::setAsString(const std::string& s) { setValue(Value(s)); }
void Field::setAsInteger(std::int64_t v) { setValue(Value(v)); }
void Field::setAsFloat(double v) { setValue(Value(v)); }
void Field::setAsDateTime(DateTime v) { setValue(Value(v)); }
void Field::clear() { setValue(Value()); }

std::string Field::displayName() const { return displayLabel.empty() ? name_ : displayLabel; }

bool Field::isNumeric() const { return type_ == FieldType::Integer || type_ == FieldType::Float; }

std::string Field::displayText() const { return displayTextFor(owner_->d_->valueOf(index_)); }

std::string Field::displayTextFor(const Value& v) const
{
    if (v.isNull())
        return {};
    if (!displayFormat.empty()) {
        if (isNumber(v))
            return formatFloatMask(numberOf(v), displayFormat);
        if (v.isDateTime())
            return formatDateTimeMask(std::get<DateTime>(v.storage()), displayFormat);
        if (v.isText() && isNumeric())
            if (auto f = parseFloat(textOf(v)))
                return formatFloatMask(*f, displayFormat);
    }
    return valueToString(v, type_ == FieldType::Date);
}

int Query::fieldCount() const { return static_cast<int>(d_->fields.size()); }

Field& Query::field(int index)
{
    if (index < 0 || index >= static_cast<int>(d_->fields.size()))
        throw DatabaseError("Field index out of range: " + std::to_string(index));
    return *d_->fields[static_cast<size_t>(index)];
}

Field* Query::findField(const std::string& name)
{
    int i = d_->findFieldIndex(name);
    return i >= 0 ? d_->fields[static_cast<size_t>(i)].get() : nullptr;
}

Field& Query::fieldByName(const std::string& name)
{
    if (Field* f = findField(name))
        return *f;
    throw DatabaseError("Field '" + name + "' not found");
}

const std::vector<std::unique_ptr<Field>>& Query::fields() const { return d_->fields; }

} // namespace kovra::db
