/*
 * Compares database values and converts them to a wanted field type. Comparison comes in two
 * strengths: a strict one for stored values, where only integers and floats mix, and a looser one
 * that also matches dates with numbers and parses text against either. Conversion either yields a
 * value, passes through kinds it has no rule for, or throws when text cannot be parsed.
 */
#include "platform/db/value_coercion.h"

#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/sql_text.h"

#include <algorithm>
#include <cmath>

namespace kovra::db::detail {

bool isNumber(const Value& v) { return v.isInteger() || v.isFloat(); }

// Gives 0.0 for NULL, text and blobs, so callers check the kind first; a date-time gives its day
// number.
double numberOf(const Value& v) { return v.number().value_or(0.0); }

const std::string& textOf(const Value& v)
{
    // Static because a reference is returned and must stay valid after the call.
    static const std::string empty;
    return v.isText() ? std::get<std::string>(v.storage()) : empty;
}

bool sameStored(const Value& a, const Value& b)
{
    // Integer 2 equals float 2.0, but a date-time never equals a number here, unlike in sameValue.
    return isNumber(a) && isNumber(b) ? numberOf(a) == numberOf(b) : a == b;
}

bool sameRow(std::span<const Value> a, std::span<const Value> b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameStored);
}

bool sameValue(const Value& a, const Value& b)
{
    // Two NULLs match each other, unlike in an SQL comparison.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool an = isNumber(a) || a.isDateTime(), bn = isNumber(b) || b.isDateTime();
    if (an && bn)
        return numberOf(a) == numberOf(b);
    if (a.isText() && b.isText())
        return textOf(a) == textOf(b);
    if (a.isText() && bn) {
        // Text that does not parse gives no number and so matches nothing. Two texts never get
        // this far, so "1" and "1.0" differ.
        auto f = parseFloat(textOf(a));
        return f && *f == numberOf(b);
    }
    if (b.isText() && an) {
        auto f = parseFloat(textOf(b));
        return f && *f == numberOf(a);
    }
    return a == b;
}

FieldType inferType(const ValueStore& rows, size_t col)
{
    FieldType t = FieldType::Unknown;
    for (size_t i = 0; i < rows.rows(); ++i) {
        const Value& v = rows.row(i)[col];
        if (v.isNull())
            continue;
        if (v.isFloat())
            return FieldType::Float;
        // An integer does not settle the type, since a later row may hold a fraction: 1, 2, 2.5
        // gives Float. A column of NULLs stays Unknown.
        if (v.isInteger())
            t = FieldType::Integer;
        else if (v.isText())
            return FieldType::String;
        else if (v.isDateTime())
            return FieldType::DateTime;
        else if (v.isBlob())
            return FieldType::Blob;
    }
    return t;
}

// Being noreturn, it lets the branches of coerce end in a call to it without a return value.
[[noreturn]] void notConvertible(const std::string& text, const char* what)
{
    throw DatabaseError("'" + text + "' is not a valid " + what);
}

Value coerce(const Value& v, FieldType type)
{
    if (v.isNull())
        return v;
    // Empty text becomes NULL for every target type, String included, as in Oracle.
    if (v.isText() && textOf(v).empty())
        return Value();
    switch (type) {
    case FieldType::Integer:
        if (v.isText()) {
            if (auto i = parseInteger(textOf(v)))
                return Value(*i);
            // Text with a fraction is not rounded: a parsed 7.0 becomes integer 7, while 7.5 stays
            // a float.
            if (auto f = parseFloat(textOf(v)))
                return std::floor(*f) == *f ? Value(static_cast<std::int64_t>(*f)) : Value(*f);
            notConvertible(textOf(v), "integer value");
        }
        if (v.isFloat()) {
            double f = std::get<double>(v.storage());
            // The limit lies just below the largest 64-bit integer, about 9.22e18, so the cast
            // cannot overflow; larger or fractional numbers stay floats.
            if (std::floor(f) == f && std::fabs(f) < 9.2e18)
                return Value(static_cast<std::int64_t>(f));
        }
        return v;
    case FieldType::Float:
        if (v.isText()) {
            if (auto f = parseFloat(textOf(v)))
                return Value(*f);
            notConvertible(textOf(v), "floating point value");
        }
        if (v.isDateTime())
            return Value(std::get<DateTime>(v.storage()).days);
        return v;
    case FieldType::Date:
    case FieldType::DateTime: {
        DateTime d;
        if (v.isText()) {
            auto p = parseDateTime(textOf(v));
            if (!p)
                notConvertible(textOf(v), type == FieldType::Date ? "date" : "date and time");
            d = *p;
        } else if (isNumber(v)) {
            // A number is read as a day count: 1.5 is noon on 1899-12-31.
            d = DateTime{numberOf(v)};
        } else if (v.isDateTime()) {
            d = std::get<DateTime>(v.storage());
        } else {
            return v;
        }
        return type == FieldType::Date ? Value(dateOnly(d)) : Value(d);
    }
    case FieldType::String:
    case FieldType::Memo:
        if (v.isText() || v.isBlob())
            return v;
        return Value(valueToString(v));
    case FieldType::Boolean:
        if (v.isText()) {
            std::string t = foldName(textOf(v));
            // Portuguese and English words are both accepted. Text outside these lists throws, so
            // "2" fails although the number 2 is true.
            if (t == "TRUE" || t == "T" || t == "S" || t == "SIM" || t == "Y" || t == "YES" || t == "1")
                return Value(true);
            if (t == "FALSE" || t == "F" || t == "N" || t == "NAO" || t == "NÃO" || t == "NO" || t == "0")
                return Value(false);
            notConvertible(textOf(v), "boolean value");
        }
        if (isNumber(v))
            return Value(numberOf(v) != 0.0);
        return v;
    // Unknown and Blob targets take the value as it is.
    default:
        return v;
    }
}

} // namespace kovra::db::detail
