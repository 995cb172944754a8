#pragma once
// A field of a query's result (its value on the current record, conversions, presentation) and a
// parameter of its statement.
#include "platform/db/errors.h"
#include "platform/db/value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kovra::db {

class Query;

class KOVRA_DB_API Field {
public:
    const std::string& fieldName() const;
    FieldType dataType() const;
    int index() const;

    bool isNull() const;
    Value value() const;    // current record's value (the edit buffer while editing)
    Value oldValue() const; // value as fetched (or as last applied)
    Value newValue() const; // value being written, NULL when unchanged

    // Conversions follow the Brazilian formats whatever the machine's locale:
    // decimal comma, "dd/mm/yyyy" dates ("dd/mm/yyyy hh:nn:ss" when there is a time part).
    std::string asString() const;   // "" for NULL
    std::int64_t asInteger() const; // 0 for NULL; throws DatabaseError for text that is no number
    double asFloat() const;
    DateTime asDateTime() const;
    bool asBoolean() const;

    // Writing needs the dataset in edit or insert state (DatabaseError otherwise).
    void setValue(const Value& v);
    void setAsString(const std::string& s); // converted to the field's type; "" sets NULL
    void setAsInteger(std::int64_t v);
    void setAsFloat(double v);
    void setAsDateTime(DateTime v);
    void clear();

    // displayLabel, or the field name when there is none.
    std::string displayName() const;
    // The value as a grid shows it: displayFormat applied (number or date mask), else asString.
    std::string displayText() const;
    std::string displayTextFor(const Value& v) const; // the same for a value of another row
    bool isNumeric() const;                           // Integer or Float

    // Presentation, used by grids and data-aware controls.
    std::string displayLabel;
    std::string displayFormat; // e.g. "#,##0.000" or "dd/mm/yyyy"
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    int displayWidth = 0;
    std::function<void(Field&)> onChange;

private:
    friend class Query;
    Field(Query* owner, int index, std::string name, FieldType type);
    Query* owner_;
    int index_;
    std::string name_;
    FieldType type_;
};

class KOVRA_DB_API Param {
public:
    const std::string& name() const { return name_; }
    Value value;
    FieldType dataType = FieldType::Unknown; // a typed bind converts the value before binding
    bool isNull() const { return value.isNull(); }
    void clear() { value = Value(); }
    void setAsString(const std::string& s)
    {
        value = s;
        dataType = FieldType::String;
    }
    void setAsInteger(std::int64_t v)
    {
        value = v;
        dataType = FieldType::Integer;
    }
    void setAsFloat(double v)
    {
        value = v;
        dataType = FieldType::Float;
    }
    void setAsDateTime(DateTime v)
    {
        value = v;
        dataType = FieldType::DateTime;
    }
    explicit Param(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

} // namespace kovra::db
