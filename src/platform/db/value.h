#pragma once
// One database value: NULL, integer, float, text, date-time or blob.
// Date-times are day numbers since 1899-12-30 (fraction = time of day), as the original's
// date-time type, so that date arithmetic in days works as in Oracle.
#include "platform/db/errors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kovra::db {

enum class FieldType { Unknown, String, Integer, Float, Date, DateTime, Memo, Blob, Boolean };

struct DateTime {
    double days = 0.0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct Blob {
    std::string bytes;
    friend bool operator==(const Blob&, const Blob&) = default;
};

class KOVRA_DB_API Value {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string, DateTime, Blob>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(std::int64_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(std::int64_t{v ? 1 : 0}) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(DateTime d) : v_(d) {}
    Value(Blob b) : v_(std::move(b)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isFloat() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isDateTime() const { return std::holds_alternative<DateTime>(v_); }
    bool isBlob() const { return std::holds_alternative<Blob>(v_); }
    const Storage& storage() const { return v_; }

    // The value as a number when it is one (integer, float, or a date-time's day number);
    // nothing for NULL, text and blobs.
    std::optional<double> number() const
    {
        if (const auto* i = std::get_if<std::int64_t>(&v_))
            return static_cast<double>(*i);
        if (const auto* f = std::get_if<double>(&v_))
            return *f;
        if (const auto* d = std::get_if<DateTime>(&v_))
            return d->days;
        return std::nullopt;
    }

    friend bool operator==(const Value&, const Value&) = default;

private:
    Storage v_;
};

// Named parameter values, names without the leading colon, matched without regard to case.
using Params = std::vector<std::pair<std::string, Value>>;

} // namespace kovra::db
