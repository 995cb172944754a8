/*
 * Checks, stores, compares and prints decimal numbers and date-times. Decimal keeps its text as
 * given once isValid accepts it, and works out the canonical form anew whenever it is asked for.
 * Date-time text goes through parse, which reads fixed-width fields from left to right with one
 * shared position, and then through the constructor, where validate checks the ranges.
 * Constructors and destructors of both classes also keep the live-object count in balance.
 */
#include "platform/soap/xsd_values.h"

#include "platform/soap/remotable.h"

#include <cstdio>
#include <stdexcept>

namespace kovra::soap {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

void validate(int year, int month, int day, int hour, int minute, int second, int ms, std::optional<int> offset)
{
    // The month is tested before daysInMonth, which uses it as an array index. Hour 24 and second
    // 60 are refused, and an offset may reach 840 minutes either way.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999 ||
        (offset && (*offset < -14 * 60 || *offset > 14 * 60)))
        throw std::invalid_argument("date or time out of range");
}

// Reads exactly n digits at pos.
bool readDigits(std::string_view s, std::size_t& pos, std::size_t n, int& out)
{
    // On failure neither pos nor out changes.
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!isDigit(s[pos + i]))
            return false;
        v = v * 10 + (s[pos + i] - '0');
    }
    pos += n;
    out = v;
    return true;
}

bool expect(std::string_view s, std::size_t& pos, char c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

// ---- Decimal

Decimal::Decimal() : text_("0") { detail::countCreated(); }

Decimal::Decimal(std::string_view text) : text_(text)
{
    if (!isValid(text))
        throw std::invalid_argument("not a decimal number: \"" + std::string(text) + "\"");
    // Counted only after the check: a constructor that throws gets no matching destructor call.
    detail::countCreated();
}

// A declared copy constructor suppresses the implicit move, so moving a Decimal also copies and
// counts.
Decimal::Decimal(const Decimal& other) : text_(other.text_) { detail::countCreated(); }

Decimal& Decimal::operator=(const Decimal& other) = default;

Decimal::~Decimal() { detail::countDestroyed(); }

bool Decimal::isValid(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (isDigit(s[i]))
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "", "+" and "."
    // do not.
    return digits > 0;
}

std::string Decimal::canonical() const
{
    std::string_view s = text_;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    std::string_view intPart = s, fracPart;
    if (auto dot = s.find('.'); dot != std::string_view::npos) {
        intPart = s.substr(0, dot);
        fracPart = s.substr(dot + 1);
    }
    // "+0.250" leaves an empty integer part and the fraction "25"; the zero is put back below,
    // giving "0.25".
    while (!intPart.empty() && intPart.front() == '0')
        intPart.remove_prefix(1);
    while (!fracPart.empty() && fracPart.back() == '0')
        fracPart.remove_suffix(1);
    // Returning before the sign is written turns "-0.00" into "0", so it equals zero without a
    // sign.
    if (intPart.empty() && fracPart.empty())
        return "0";
    std::string out;
    if (negative)
        out += '-';
    out += intPart.empty() ? std::string_view("0") : intPart;
    if (!fracPart.empty()) {
        out += '.';
        out += fracPart;
    }
    return out;
}

// ---- DateTime

DateTime::DateTime() { detail::countCreated(); }

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   std::optional<int> utcOffsetMinutes)
    : year_(year), month_(month), day_(day), hour_(hour), minute_(minute), second_(second), millisecond_(millisecond),
      offset_(utcOffsetMinutes)
{
    validate(year, month, day, hour, minute, second, millisecond, utcOffsetMinutes);
    detail::countCreated();
}

DateTime::DateTime(const DateTime& other)
    : year_(other.year_), month_(other.month_), day_(other.day_), hour_(other.hour_), minute_(other.minute_),
      second_(other.second_), millisecond_(other.millisecond_), offset_(other.offset_)
{
    detail::countCreated();
}

DateTime& DateTime::operator=(const DateTime& other) = default;

DateTime::~DateTime() { detail::countDestroyed(); }

bool DateTime::operator==(const DateTime& o) const
{
    // Compares fields, not instants: 12:00Z and 14:00+02:00 differ, and so do no offset and an
    // offset of zero.
    return year_ == o.year_ && month_ == o.month_ && day_ == o.day_ && hour_ == o.hour_ && minute_ == o.minute_ &&
           second_ == o.second_ && millisecond_ == o.millisecond_ && offset_ == o.offset_;
}

DateTime DateTime::parse(std::string_view s)
{
    auto bad = [&]() { return std::invalid_argument("not a date and time: \"" + std::string(s) + "\""); };
    std::size_t pos = 0;
    int y, mo, d, h, mi, sec, ms = 0;
    if (!readDigits(s, pos, 4, y) || !expect(s, pos, '-') || !readDigits(s, pos, 2, mo) || !expect(s, pos, '-') ||
        !readDigits(s, pos, 2, d) || !expect(s, pos, 'T') || !readDigits(s, pos, 2, h) || !expect(s, pos, ':') ||
        !readDigits(s, pos, 2, mi) || !expect(s, pos, ':') || !readDigits(s, pos, 2, sec))
        throw bad();
    if (expect(s, pos, '.')) {
        // Kept to the millisecond; further digits (.NET writes seven) are dropped.
        std::size_t n = 0;
        // n counts the dropped digits too, so only short fractions are padded below: ".5" reads 5
        // and becomes 500, ".1234567" stays 123.
        for (; pos < s.size() && isDigit(s[pos]); ++pos, ++n)
            if (n < 3)
                ms = ms * 10 + (s[pos] - '0');
        if (n == 0)
            throw bad();
        for (std::size_t k = n; k < 3; ++k)
            ms *= 10;
    }
    std::optional<int> offset;
    if (expect(s, pos, 'Z')) {
        offset = 0;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        int sign = s[pos] == '-' ? -1 : 1;
        ++pos;
        int oh, om;
        // Minutes are limited here because the sum would hide them: "+01:75" would otherwise pass
        // as 135 minutes.
        if (!readDigits(s, pos, 2, oh) || !expect(s, pos, ':') || !readDigits(s, pos, 2, om) || om > 59)
            throw bad();
        // The sign covers both parts: "-03:30" gives -210.
        offset = sign * (oh * 60 + om);
    }
    if (pos != s.size())
        throw bad();
    // Range errors from the constructor, such as month 13, are reported again with the whole input
    // text.
    try {
        return DateTime(y, mo, d, h, mi, sec, ms, offset);
    } catch (const std::invalid_argument&) {
        throw bad();
    }
}

std::string DateTime::text() const
{
    char buf[64];
    int n =
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year_, month_, day_, hour_, minute_, second_);
    std::string out(buf, static_cast<std::size_t>(n));
    if (millisecond_) {
        std::snprintf(buf, sizeof buf, ".%03d", millisecond_);
        out += buf;
    }
    if (offset_) {
        if (*offset_ == 0) {
            out += 'Z';
        } else {
            // Splitting the absolute value keeps the minus out of the parts: -210 gives 3 and 30,
            // printed as "-03:30".
            int a = *offset_ < 0 ? -*offset_ : *offset_;
            std::snprintf(buf, sizeof buf, "%c%02d:%02d", *offset_ < 0 ? '-' : '+', a / 60, a % 60);
            out += buf;
        }
    }
    return out;
}

} // namespace kovra::soap
