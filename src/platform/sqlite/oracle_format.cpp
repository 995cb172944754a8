/*
 * Converts between calendar fields and day numbers whose whole part counts days from 1899-12-30
 * and whose fraction is the time of day. fromCivil checks the fields and then counts days, while
 * toCivil rounds to whole seconds and splits them again; both go through a day count based on 1970
 * that kEpoch shifts. The text, rounding and truncation helpers work on the same day numbers or on
 * plain doubles.
 */
#include "platform/sqlite/oracle_text.h"

#include <cmath>
#include <cstdlib>

namespace kovra::sqlite::oracle {

namespace {

// Days from 1970-01-01 for a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day falls at the end and January and February
    // belong to the year before.
    y -= m <= 2;
    // Division in C++ truncates toward zero; the shift by 399 makes negative years round down,
    // which keeps yoe within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: April is month 1 here, and (153 * 1 + 2) / 5 gives the 31 days of March
    // before it.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day count before dividing by 365, the reverse of the sum for
    // doe above.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Day 306 of the March year gives mp = 10, hence January, and the next line moves the year on
    // by one.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

const long long kEpoch = daysFromCivil(1899, 12, 30); // day 0

} // namespace

bool validDate(int year, int month, int day)
{
    // The month is tested before daysInMonth is called, which indexes a table and needs a month of
    // at least 1.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[(month - 1) % 12];
}

Civil toCivil(double days)
{
    // Round to the second first so that 0.99999999 of a day does not print as 23:59:60.
    long long secs = std::llround(days * 86400.0);
    // Rounds down for times before day 0, so rest stays within 0 to 86399: -1 second is day -1 at
    // 23:59:59.
    long long day = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    long long rest = secs - day * 86400;
    Civil c;
    civilFromDays(day + kEpoch, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

double fromCivil(const Civil& c)
{
    if (!validDate(c.year, c.month, c.day))
        throw DatabaseError("ORA-01839: date not valid for month specified");
    if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59)
        throw DatabaseError("ORA-01850: hour must be between 0 and 23");
    long long day = daysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) - kEpoch;
    // The time is added even to negative days: 1899-12-29 18:00 is -1 + 0.75 = -0.25, which
    // toCivil splits back the same way.
    return static_cast<double>(day) + (c.hour * 3600 + c.minute * 60 + c.second) / 86400.0;
}

int weekday(double days)
{
    // The small addition keeps a value a rounding error below midnight on the day it stands for.
    long long d = static_cast<long long>(std::floor(days + 1e-9));
    // 1899-12-30 was a Saturday (7).
    long long w = ((d % 7) + 7) % 7; // 0 = Saturday
    return static_cast<int>(w == 0 ? 7 : w);
}

std::string brazilianDateTime(double days)
{
    Civil c = toCivil(days);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour, c.minute, c.second);
    return buf;
}

std::string formatNumber(double v, std::string_view, std::string_view) { return numberText(v); }
std::string formatDate(double days, std::string_view) { return brazilianDateTime(days); }
double parseDate(std::string_view, std::string_view) { throw DatabaseError("TO_DATE: not available yet"); }
double parseNumber(std::string_view text, std::string_view, std::string_view)
{
    std::string s(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Text left over after the number is an error, so "12x" is refused rather than read as 12.
    if (s.empty() || *end)
        throw DatabaseError("ORA-01722: invalid number");
    return v;
}
// Negative decimals round left of the point: 1234 with -2 becomes 12.34, then 12, then 1200.
double roundNumber(double v, int decimals) { double p = std::pow(10.0, decimals); return std::round(v * p) / p; }
double truncNumber(double v, int decimals) { double p = std::pow(10.0, decimals); return std::trunc(v * p) / p; }
double truncDate(double days, std::string_view) { return std::floor(days); }
double roundDate(double days, std::string_view) { return std::floor(days + 0.5); }

} // namespace kovra::sqlite::oracle
