#pragma once
// The runtime's value objects for xs:decimal and xs:dateTime, and the variant of xs:anyType.
#include "platform/soap/soap_api.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kovra::soap {

// An exact decimal number kept as its decimal text (never converted to floating point).
class KOVRA_SOAP_API Decimal final {
public:
    Decimal();                               // 0
    explicit Decimal(std::string_view text); // xs:decimal text; std::invalid_argument if malformed
    template <std::integral I>
    requires(!std::same_as<I, bool>) explicit Decimal(I value) : Decimal(std::string_view(std::to_string(value))) {}
    // A binary floating-point number has no exact decimal text: build decimals from text or integers.
    template <std::floating_point F>
    Decimal(F) = delete;
    Decimal(const Decimal& other);
    Decimal& operator=(const Decimal& other);
    ~Decimal();

    static bool isValid(std::string_view text);

    const std::string& text() const { return text_; }
    // The shortest text of the same number: no "+", no leading zeros, no trailing fraction zeros,
    // no "-0" ("-007.50" -> "-7.5").
    std::string canonical() const;
    // Same number, whatever the spelling.
    bool operator==(const Decimal& other) const { return canonical() == other.canonical(); }

private:
    std::string text_;
};

// A date and time of day with milliseconds, with an optional offset from UTC.
class KOVRA_SOAP_API DateTime final {
public:
    DateTime(); // 1899-12-30T00:00:00, the day zero of the system's date numbers
    // std::invalid_argument on a field out of range (month 13, 30 February, hour 24 ...).
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             std::optional<int> utcOffsetMinutes = std::nullopt);
    DateTime(const DateTime& other);
    DateTime& operator=(const DateTime& other);
    ~DateTime();

    // xs:dateTime text: "2024-03-05T14:07:09", optional fraction (kept to the millisecond),
    // optional "Z" or "+hh:mm"/"-hh:mm". std::invalid_argument if malformed.
    static DateTime parse(std::string_view text);
    std::string text() const;

    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return day_; }
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    int second() const { return second_; }
    int millisecond() const { return millisecond_; }
    std::optional<int> utcOffsetMinutes() const { return offset_; }

    bool operator==(const DateTime& other) const;

private:
    int year_ = 1899, month_ = 12, day_ = 30, hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
    std::optional<int> offset_;
};

// Any simple value, or none (xs:anyType).
using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

} // namespace kovra::soap
