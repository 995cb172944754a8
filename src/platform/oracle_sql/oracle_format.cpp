/*
 * Converts dates and numbers to text and back under Oracle-style masks, and rounds, truncates and
 * compares dates. A date is a double: whole days from a fixed day 0, with the time of day as the
 * fraction. Writing goes from toCivil through the mask's elements to text, and reading fills a
 * Civil from the text and ends in fromCivil, so both directions share the range checks and the
 * element table. Numbers go through decimalCut, which rounds on decimal digits instead of binary
 * ones, before formatNumber lays them into the mask's slots. Session settings come in as an Nls
 * argument, and input that is refused raises a DatabaseError carrying an Oracle error number.
 */
#include "platform/oracle_sql/oracle_text.h"

#include "platform/db/clock.h"
#include "platform/db/datetime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kovra::sqlite::oracle {

namespace {

using db::civilFromDays;
using db::daysFromCivil;

// daysFromCivil counts from its own origin, so the code subtracts this to get a day number and
// adds it back before civilFromDays. Both directions must use the same value or every date shifts.
const long long kEpoch = daysFromCivil(1899, 12, 30); // day 0

} // namespace

// The order of the tests matters: daysInMonth indexes a table by month, so the month is known to
// be 1 to 12 before it is called.
bool validDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

// Needs a month of at least 1, because month - 1 is the table index.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 and 2024 have 29 days in February, 1900 has 28 because it divides
    // by 100 but not by 400. Other years fall through to the table's 28.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[(month - 1) % 12];
}

// Guards the range that the conversions can represent, as a half-open interval: day -693593
// (01/01/0001) is accepted, and 2958466 (01/01/10000) is the first value refused. Any time on
// 31/12/9999 is below that bound.
void checkDate(double days)
{
    // Days of 01/01/0001 and of 01/01/10000.
    static const double first = static_cast<double>(daysFromCivil(1, 1, 1) - kEpoch);
    static const double past = static_cast<double>(daysFromCivil(10000, 1, 1) - kEpoch);
    // Written as a negated "in range" test so that NaN is refused too: comparisons with NaN are
    // false, and a test for "below first or past the end" would let it through.
    if (!(days >= first && days < past))
        throw DatabaseError("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
}

// Splits a day number into calendar and clock fields by way of whole seconds. Fractions of a
// second are rounded, not cut, so a time that binary storage left slightly short, such as
// 11:59:59.9999, comes out as 12:00:00.
Civil toCivil(double days)
{
    // Comes before llround, whose result is unspecified for NaN or a value too large for long
    // long.
    checkDate(days);
    // Round to the second first so that 0.99999999 of a day does not print as 23:59:60.
    long long secs = std::llround(days * 86400.0);
    // Floor division by hand, since C++ division truncates towards zero. For secs = -1 it gives
    // day -1, and rest becomes 86399, which is 23:59:59 on 29/12/1899. Plain division would give
    // day 0 and a negative time.
    long long day = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    long long rest = secs - day * 86400;
    Civil c;
    civilFromDays(day + kEpoch, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

// The inverse of toCivil. The time is added to the day even when the day is negative: 29/12/1899
// 18:00 is -1 + 0.75 = -0.25, which toCivil splits back into day -1 and 64800 seconds.
double fromCivil(const Civil& c)
{
    if (!validDate(c.year, c.month, c.day))
        throw DatabaseError("ORA-01839: date not valid for month specified");
    // The three time fields share one error, so a minute or a second out of range is also reported
    // under the hour's number.
    if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59)
        throw DatabaseError("ORA-01850: hour must be between 0 and 23");
    long long day = daysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) - kEpoch;
    return static_cast<double>(day) + (c.hour * 3600 + c.minute * 60 + c.second) / 86400.0;
}

// Numbers the days 1 for Sunday to 7 for Saturday. The day name tables and truncDate's week start
// depend on this numbering.
int weekday(double days)
{
    // The small addition, under a tenth of a millisecond, keeps a midnight that arithmetic left
    // just below the whole number from falling on the previous day.
    long long d = static_cast<long long>(std::floor(days + 1e-9));
    // 1899-12-30 was a Saturday (7).
    long long w = ((d % 7) + 7) % 7; // 0 = Saturday
    // The remainder was made non-negative above, so days before day 0 work as well: d = -1 gives
    // 6, a Friday, and d = 1 gives 1, a Sunday.
    return static_cast<int>(w == 0 ? 7 : w);
}

// Fixed form that takes no mask or language. toCivil refuses years outside 1 to 9999, so the text
// is 19 characters long and fits the buffer.
std::string brazilianDateTime(double days)
{
    Civil c = toCivil(days);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", c.day, c.month, c.year, c.hour, c.minute, c.second);
    return buf;
}

// ---------------------------------------------------------------------------------------------
// Decimal rounding: on the value's shortest decimal form (15 significant digits), so that 2.675
// rounds to 2.68 as Oracle's decimal NUMBER does.

namespace {

// Digits and decimal exponent of |v|: v = 0.d1d2d3... x 10^exp10.
void decimalDigits(double v, std::string& digits, int& exp10)
{
    // One digit before the point and 14 after make 15 significant digits, few enough to hide
    // binary noise. The double nearest to 2.675 lies slightly below it but prints as
    // 2.67500000000000e+00, so digits becomes "2675".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // d.dddddddddddddde[+-]XX
    digits.clear();
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digits += *p;
    // printf puts the point after the first digit, while exp10 counts from a point before it,
    // hence the one added: 2.675 prints e+00 and gets exp10 1, and 0.05 prints e-02 and gets -1.
    int e = *p == 'e' ? std::atoi(p + 1) : 0;
    exp10 = e + 1;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // Zero prints with exponent 0, which would leave exp10 at 1; this gives it one fixed form.
    if (digits == "0")
        exp10 = 0;
}

double fromDigits(const std::string& digits, int exp10, bool negative)
{
    // Going through text lets strtod pick the double nearest to the decimal value; scaling by
    // powers of ten could add an error of its own. "268" with exp10 1 becomes "0.268e1", which is
    // 2.68.
    std::string s =
        (negative ? "-0." : "0.") + (digits.empty() ? std::string("0") : digits) + "e" + std::to_string(exp10);
    return std::strtod(s.c_str(), nullptr);
}

// Keeps `keep` digits of digits (exp10 adjusted on carry), rounding half up on the digits or
// truncating.
void cutDigits(std::string& digits, int& exp10, int keep, bool round)
{
    if (keep < 0) {
        digits = "0";
        exp10 = 0;
        return;
    }
    // Nothing lies beyond the kept digits, so the value is already exact at this precision. The
    // test also makes the read of digits[keep] below valid.
    if (static_cast<int>(digits.size()) <= keep)
        return;
    // The first dropped digit alone decides, which is half up on the magnitude. It has to be read
    // before resize removes it.
    bool up = round && digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        // Carries the one leftwards through any nines. Keeping 2 digits of "995" leaves "99", both
        // turn to 0 and i ends at -1.
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
            } else {
                ++digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        // The carry ran off the left end, so the number gained a digit: "00" becomes "100" and
        // exp10 grows by one. Stripping zeros then leaves "1", so 0.995 cut to two decimals is
        // 0.1e1, or 1.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++exp10;
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    // No digit was kept and no carry came in, so the result takes the same form of zero that
    // decimalDigits gives.
    if (digits.empty()) {
        digits = "0";
        exp10 = 0;
    }
}

double decimalCut(double v, int decimals, bool round)
{
    // NaN and infinity print as words rather than digits, so they are handed back before
    // decimalDigits sees them.
    if (v == 0 || std::isnan(v) || std::isinf(v))
        return v;
    std::string digits;
    int exp10 = 0;
    decimalDigits(v, digits, exp10);
    // The number of significant digits that survive: those before the point plus the decimals
    // asked for. 2.675 to 2 decimals keeps 1 + 2 = 3 digits, turning "2675" into "268".
    int keep = exp10 + decimals;
    // With a negative keep, even the first digit is more than one place below the last kept one,
    // so it cannot round up: 0.004 to one decimal has exp10 -2 and keep -1. A keep of zero still
    // can, as the next step shows.
    if (keep < 0 || (keep == 0 && !round))
        return 0.0;
    if (keep == 0) {
        // Only the first digit decides: 0.5 -> 1 unit of 10^-decimals.
        if (digits[0] >= '5')
            return fromDigits("1", exp10 + 1, v < 0);
        return 0.0;
    }
    cutDigits(digits, exp10, keep, round);
    return fromDigits(digits, exp10, v < 0);
}

// Integer and fraction digit strings of |v| rounded to fracDigits decimals.
void fixedDigits(double v, int fracDigits, std::string& intPart, std::string& fracPart)
{
    // Rounds before splitting, so that a carry reaches the integer part: 9.996 with two decimals
    // becomes 10 and yields "10" and "00", not "9" and "100".
    double r = std::fabs(decimalCut(v, fracDigits, true));
    std::string digits;
    int exp10 = 0;
    decimalDigits(r, digits, exp10);
    if (r == 0) {
        intPart = "0";
        fracPart.assign(static_cast<std::size_t>(fracDigits), '0');
        return;
    }
    // The value is below 1, and -exp10 zeros stand between the point and the first digit: 0.05 has
    // digits "5" and exp10 -1, giving "05".
    if (exp10 <= 0) {
        intPart = "0";
        std::string f = std::string(static_cast<std::size_t>(-exp10), '0') + digits;
        f.resize(static_cast<std::size_t>(fracDigits), '0');
        fracPart = f;
        return;
    }
    // A whole number whose trailing zeros decimalDigits stripped gets them back: 1200 arrives as
    // "12" with exp10 4.
    if (static_cast<int>(digits.size()) <= exp10) {
        intPart = digits + std::string(static_cast<std::size_t>(exp10) - digits.size(), '0');
        fracPart.assign(static_cast<std::size_t>(fracDigits), '0');
        return;
    }
    // The point falls inside the digits: 12.5 is "125" with exp10 2, so "12" and "5", and the
    // fraction is then filled to "50" for two decimals.
    intPart = digits.substr(0, static_cast<std::size_t>(exp10));
    fracPart = digits.substr(static_cast<std::size_t>(exp10));
    fracPart.resize(static_cast<std::size_t>(fracDigits), '0');
}

using text::upperAscii;

// NLS_NUMERIC_CHARACTERS = 'dg' in an NLS argument: decimal and group characters.
void nlsCharacters(std::string_view nls, char& decimal, char& group, const Nls& session)
{
    // Session values go in first, so an empty argument, or one that sets the currency alone,
    // leaves them standing.
    decimal = session.decimal;
    group = session.group;
    if (nls.empty())
        return;
    std::string u = upperAscii(nls);
    auto pos = u.find("NLS_NUMERIC_CHARACTERS");
    if (pos == std::string::npos && u.find("NLS_CURRENCY") != std::string::npos)
        return; // the currency alone (L)
    if (pos == std::string::npos)
        throw DatabaseError("ORA-12702: invalid NLS parameter string used in SQL function");
    // The search starts at the parameter's name, so a quoted value belonging to an earlier
    // parameter is passed over. Both characters after the quote must exist before they are read.
    auto q = u.find('\'', pos);
    if (q == std::string::npos || q + 2 >= u.size())
        throw DatabaseError("ORA-12702: invalid NLS parameter string used in SQL function");
    // Positions found in the upper-case copy index the original text, which relies on upperAscii
    // keeping the length. For NLS_NUMERIC_CHARACTERS = ',.' the decimal is the comma and the group
    // the point.
    decimal = nls[q + 1];
    group = nls[q + 2];
}

// The local currency symbol of L: an NLS argument's NLS_CURRENCY, else the default territory's.
std::string currencySymbol(std::string_view nls)
{
    const std::string u = upperAscii(nls);
    const auto pos = u.find("NLS_CURRENCY");
    if (pos == std::string::npos)
        return "$";
    const auto open = u.find('\'', pos);
    // A missing opening quote also leaves close at npos, so the single test below covers both an
    // absent and an unterminated value. An empty pair of quotes gives an empty symbol.
    const auto close = open == std::string::npos ? open : u.find('\'', open + 1);
    if (close == std::string::npos)
        throw DatabaseError("ORA-12702: invalid NLS parameter string used in SQL function");
    return std::string(nls.substr(open + 1, close - open - 1));
}

// Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx. padRight
// needs this, because a letter such as Ç takes two bytes but one column.
std::size_t utf8Length(std::string_view s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The month tables are indexed by month - 1 and the day tables by weekday() - 1, so the day tables
// have to start on Sunday. Names are stored in upper case, which styled relies on when it returns
// one unchanged.
const char* const kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                               "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMonthsShort[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const kDays[] = {"DOMINGO",      "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                             "QUINTA-FEIRA", "SEXTA-FEIRA",   "SÁBADO"};
const char* const kDaysShort[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};
const char* const kMonthsEn[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const kMonthsShortEn[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const kDaysEn[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
const char* const kDaysShortEn[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// Capitalisation of a name as the mask element is written: "MONTH", "Month" or "month".
std::string styled(const std::string& name, std::string_view element)
{
    // The first two letters of the element decide: "MONTH" gives "MARCH", "Month" gives "March"
    // and "month" gives "march". The element must not be empty, and matchElement's non-empty
    // result meets that.
    bool firstUpper = std::isupper(static_cast<unsigned char>(element[0]));
    bool secondUpper = element.size() > 1 && std::isupper(static_cast<unsigned char>(element[1]));
    if (firstUpper && secondUpper)
        return name;
    std::string low = lower(name);
    if (!firstUpper)
        return low;
    // First character upper, rest lower (the first character is ASCII in every name here).
    low[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(low[0])));
    return low;
}

// Width is in characters, not bytes; a longer text is returned whole rather than cut.
std::string padRight(std::string s, std::size_t width)
{
    std::size_t len = utf8Length(s);
    if (len < width)
        s.append(width - len, ' ');
    return s;
}

// The width counts digits only, with the sign put in front afterwards. Under FM the padding is
// dropped, so month 3 is "3" instead of "03".
std::string zeroPad(long long v, int width, bool fm)
{
    std::string s = std::to_string(v < 0 ? -v : v);
    if (!fm && static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

// Date format elements, longest first.
const char* const kDateElements[] = {"SSSSS", "MONTH", "HH24", "HH12", "YYYY", "RRRR", "IYYY", "A.M.",
                                     "P.M.",  "DDD",   "DAY",  "MON",  "YYY",  "FM",   "YY",   "RR",
                                     "MM",    "DD",    "DY",   "HH",   "MI",   "SS",   "AM",   "PM",
                                     "WW",    "IW",    "Q",    "W",    "D",    "Y",    "J"};

// Finds the element starting at i, ignoring case, or returns an empty view if there is none. The
// first table entry that fits wins, so longer names must stay ahead of their own beginnings: with
// "MON" before "MONTH", the mask "MONTH" would leave a stray "TH".
std::string_view matchElement(std::string_view mask, std::size_t i)
{
    for (const char* e : kDateElements) {
        std::size_t n = std::strlen(e);
        if (i + n <= mask.size()) {
            bool ok = true;
            for (std::size_t k = 0; k < n; ++k)
                if (std::toupper(static_cast<unsigned char>(mask[i + k])) != e[k]) {
                    ok = false;
                    break;
                }
            // The slice comes from the mask and not from the table, so its letter case survives
            // for styled.
            if (ok)
                return mask.substr(i, n);
        }
    }
    return {};
}

// Used in both directions: formatDate copies these characters to the output, and parseDate treats
// them as optional separators.
bool isDatePunct(char c)
{
    return c == '/' || c == '-' || c == ':' || c == '.' || c == ',' || c == ';' || c == ' ' || c == '_';
}

} // namespace

// Both share the decimal path and differ in the last digit: 2.679 to two decimals is 2.68 rounded
// and 2.67 truncated.
double roundNumber(double v, int decimals) { return decimalCut(v, decimals, true); }
double truncNumber(double v, int decimals) { return decimalCut(v, decimals, false); }

DateLanguage dateLanguage(std::string_view name)
{
    std::string n = upperAscii(trimmed(name));
    // Takes the name with or without quotes. The length test keeps a single lone quote from
    // counting as both the opening and the closing one.
    if (n.size() >= 2 && n.front() == '\'' && n.back() == '\'')
        n = trimmed(n.substr(1, n.size() - 2));
    if (n == "BRAZILIAN PORTUGUESE" || n == "PORTUGUESE")
        return DateLanguage::Portuguese;
    if (n == "AMERICAN" || n == "ENGLISH")
        return DateLanguage::English;
    throw DatabaseError("ORA-12705: Cannot access NLS data files or invalid environment specified: "
                        "unknown NLS_DATE_LANGUAGE " +
                        std::string(name));
}

void numericCharacters(std::string_view value, Nls& nls)
{
    std::string v = trimmed(value);
    // Four characters with a quote at each end are the quoted form of the two; anything else must
    // already be exactly two long.
    if (v.size() == 4 && v.front() == '\'' && v.back() == '\'')
        v = v.substr(1, 2);
    // The length is tested first, since the other tests read v[0] and v[1]. Equal characters,
    // digits and signs are refused because a number written with them could not be read back
    // unambiguously.
    if (v.size() != 2 || v[0] == v[1] || std::isdigit(static_cast<unsigned char>(v[0])) ||
        std::isdigit(static_cast<unsigned char>(v[1])) || v[0] == '+' || v[0] == '-' || v[1] == '+' || v[1] == '-')
        throw DatabaseError("ORA-12705: Cannot access NLS data files or invalid environment specified: "
                            "NLS_NUMERIC_CHARACTERS " +
                            std::string(value));
    // Assigned after all the checks, so a refused value leaves the session's characters as they
    // were.
    nls.decimal = v[0];
    nls.group = v[1];
}

DateLanguage argumentLanguage(std::string_view nls, DateLanguage fallback)
{
    if (trimmed(nls).empty())
        return fallback;
    std::string u = upperAscii(nls);
    auto pos = u.find("NLS_DATE_LANGUAGE");
    // What follows the equals sign goes to dateLanguage, which removes blanks and quotes itself.
    auto eq = pos == std::string::npos ? std::string::npos : u.find('=', pos);
    if (eq == std::string::npos)
        throw DatabaseError("ORA-12702: invalid NLS parameter string used in SQL function");
    // An unknown language inside a function's argument is reported as a bad parameter string, not
    // with the error that dateLanguage raises for a session setting.
    try {
        return dateLanguage(std::string_view(nls).substr(eq + 1));
    } catch (const DatabaseError&) {
        throw DatabaseError("ORA-12702: invalid NLS parameter string used in SQL function");
    }
}

// Works in stages: strip the modifiers from both ends of the mask, split the rest at the point,
// round the value to the fraction's length, fill the integer slots, then place the sign and
// currency. The modifiers must be gone before the split, which refuses letters other than G and D.
std::string formatNumber(double v, std::string_view maskIn, std::string_view nls, const Nls& session)
{
    if (maskIn.empty())
        return numberText(v);
    char decimalChar = '.', groupChar = ',';
    nlsCharacters(nls, decimalChar, groupChar, session);
    std::string mask = upperAscii(maskIn);
    bool fm = false, signLead = false, signTrail = false, miTrail = false;
    if (mask.rfind("FM", 0) == 0) {
        fm = true;
        mask.erase(0, 2);
    }
    if (!mask.empty() && mask.front() == 'S') {
        signLead = true;
        mask.erase(0, 1);
    }
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, "MI") == 0) {
        miTrail = true;
        mask.erase(mask.size() - 2);
    } else if (!mask.empty() && mask.back() == 'S') {
        signTrail = true;
        mask.pop_back();
    }
    // FM is looked for again because it may follow a leading S, as in "SFM999".
    if (mask.rfind("FM", 0) == 0) {
        fm = true;
        mask.erase(0, 2);
    }
    // PR: a negative value in angle brackets, a positive one between blanks. L: the local
    // currency symbol, before or after the number.
    bool pr = false;
    if (!signLead && !signTrail && !miTrail && mask.size() >= 2 && mask.compare(mask.size() - 2, 2, "PR") == 0) {
        pr = true;
        mask.erase(mask.size() - 2);
    }
    // The symbol is taken out of the mask here and joined to the number at the end, so it does not
    // count in the width used for overflow.
    std::string currencyLead, currencyTrail;
    if (!mask.empty() && mask.front() == 'L') {
        currencyLead = currencySymbol(nls);
        mask.erase(0, 1);
    } else if (!mask.empty() && mask.back() == 'L') {
        currencyTrail = currencySymbol(nls);
        mask.pop_back();
    }
    // Integer elements, decimal point, fraction elements.
    std::string intMask, fracMask;
    // Group separators are accepted before the point but not after it, and a second point is
    // refused: both then reach the invalid model error.
    bool seenPoint = false;
    for (char c : mask) {
        if (c == '9' || c == '0' || ((c == 'G' || c == ',') && !seenPoint)) {
            (seenPoint ? fracMask : intMask) += c;
        } else if ((c == 'D' || c == '.') && !seenPoint) {
            seenPoint = true;
            intMask += c == 'D' ? 'D' : '.'; // kept as the point marker, removed below
        } else {
            throw DatabaseError("ORA-01481: invalid number format model: " + std::string(maskIn));
        }
    }
    char pointChar = 0;
    if (seenPoint) {
        // D prints the decimal character in force, while a point in the mask prints as a point.
        // The marker is the last character of intMask, because whatever follows the point goes to
        // fracMask.
        pointChar = intMask.back() == 'D' ? decimalChar : '.';
        intMask.pop_back();
    }
    const std::size_t width = mask.size() + 1; // one position for the sign
    // A number that does not fit is shown as # signs across the full width: "999" gives four,
    // three slots and the sign.
    auto overflow = [&] { return std::string(width, '#'); };
    if (std::isnan(v) || std::isinf(v))
        return overflow();

    int fracDigits = static_cast<int>(fracMask.size());
    std::string intDigits, fracPart;
    fixedDigits(v, fracDigits, intDigits, fracPart);
    // Judged on the rounded digits, so that -0.4 under "999" prints as 0 and not as -0.
    bool negative = v < 0 && (intDigits != "0" || fracPart.find_first_not_of('0') != std::string::npos);
    // An integer part of zero counts as having no digits. Whether a zero shows is then up to the
    // mask: 0.5 prints ".5" under "9.9" and "0.5" under "0.9".
    if (intDigits == "0")
        intDigits.clear();

    int intSlots =
        static_cast<int>(std::count_if(intMask.begin(), intMask.end(), [](char c) { return c == '9' || c == '0'; }));
    // Compares the digits after rounding: 999.6 under "999" has become 1000, four digits for three
    // slots, and overflows.
    if (static_cast<int>(intDigits.size()) > intSlots)
        return overflow();
    // Leading zeros are printed from the leftmost '0' of the integer part.
    int forcedFrom = intSlots; // slot index (from the left) from which zeros show
    {
        // Slots count digit positions alone, leaving separators out. In "9,990" the zero is slot
        // 3, so just the last position is forced; without a zero in the mask, forcedFrom stays at
        // intSlots and none is.
        int slot = 0;
        for (char c : intMask) {
            if (c == '9' || c == '0') {
                if (c == '0') {
                    forcedFrom = slot;
                    break;
                }
                ++slot;
            }
        }
    }
    // A zero integer part shows one "0" when the mask has no fraction and no forced zero.
    if (intDigits.empty() && forcedFrom == intSlots && fracDigits == 0 && intSlots > 0)
        forcedFrom = intSlots - 1;

    // Integer part, built right to left; a group separator shows only when a significant digit
    // stands to its left.
    std::string body;
    {
        // Cells are gathered first because a separator cannot be decided on the way from right to
        // left: it depends on what stands to its left. Forced zeros count as significant, filler
        // blanks do not.
        struct Cell {
            char c;
            bool separator;
            bool significant;
        };
        std::vector<Cell> cells;
        int slot = intSlots - 1;
        int digitIdx = static_cast<int>(intDigits.size()) - 1;
        // Digits are used up from the last one, so the number lands right-aligned in the slots;
        // what is left over becomes zeros or blanks.
        for (int i = static_cast<int>(intMask.size()) - 1; i >= 0; --i) {
            char m = intMask[static_cast<std::size_t>(i)];
            if (m == '9' || m == '0') {
                if (digitIdx >= 0)
                    cells.push_back({intDigits[static_cast<std::size_t>(digitIdx--)], false, true});
                else if (slot >= forcedFrom)
                    cells.push_back({'0', false, true});
                else
                    cells.push_back({' ', false, false});
                --slot;
            } else {
                cells.push_back({m == 'G' ? groupChar : ',', true, false});
            }
        }
        std::reverse(cells.begin(), cells.end());
        // Second pass, left to right: 12 under "9,999" has no digit before the comma and prints a
        // blank there, while 1234 prints "1,234". The blank keeps the width the same for both.
        bool anyLeft = false;
        for (const auto& cell : cells) {
            if (cell.separator) {
                body += anyLeft ? cell.c : ' ';
            } else {
                anyLeft = anyLeft || cell.significant;
                body += cell.c;
            }
        }
    }
    std::string frac;
    if (seenPoint)
        frac += pointChar;
    frac += fracPart;
    if (fm && fracDigits > 0) {
        // FM drops trailing zeros of the fraction's '9' positions (a '0' position keeps its zero).
        std::size_t keep = frac.size();
        // Stops at the first digit that is not a droppable zero. Under "FM990.99", 1.50 becomes
        // "1.5", and 2 becomes "2." because the point itself is kept.
        for (int i = fracDigits - 1; i >= 0; --i) {
            if (fracMask[static_cast<std::size_t>(i)] == '9' && fracPart[static_cast<std::size_t>(i)] == '0')
                keep = static_cast<std::size_t>(i) + (seenPoint ? 1 : 0);
            else
                break;
        }
        frac.resize(keep);
    }
    // Place the sign right before the first printed character of the number.
    std::size_t firstNonBlank = body.find_first_not_of(' ');
    // Splits the filler blanks from the digits so that the sign and the currency symbol can go
    // between them. With no integer digit printed, as for 0.5 under "9.9", the body is all blanks
    // and digits is empty.
    std::string lead = firstNonBlank == std::string::npos ? body : body.substr(0, firstNonBlank);
    std::string digits = firstNonBlank == std::string::npos ? std::string() : body.substr(firstNonBlank);
    digits = currencyLead + digits;
    // Appended after the FM trimming, which counts positions from the start of the fraction and
    // would otherwise cut into the symbol.
    frac += currencyTrail;
    std::string out;
    if (pr)
        out = lead + (negative ? "<" : " ") + digits + frac + (negative ? ">" : " ");
    else if (signLead)
        out = lead + (negative ? "-" : "+") + digits + frac;
    else if (signTrail)
        out = lead + digits + frac + (negative ? "-" : "+");
    else if (miTrail)
        out = lead + digits + frac + (negative ? "-" : " ");
    else if (negative)
        out = " " + lead + "-" + digits + frac; // the minus takes the sign's position
    else
        out = " " + lead + digits + frac;
    // The branch for a plain minus adds both the sign's blank and the minus. -12 under "999" is
    // built as two blanks and "-12", five characters for a width of four, so one leading blank
    // goes and columns stay aligned.
    if (negative && !pr && !signLead && !signTrail && !miTrail &&
        out.size() > width + currencyLead.size() + currencyTrail.size())
        out.erase(0, 1);
    // FM also removes the outer blanks that stand for a positive sign under MI and PR, so it runs
    // last.
    if (fm) {
        auto b = out.find_first_not_of(' ');
        out = b == std::string::npos ? std::string() : out.substr(b);
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
    }
    return out;
}

// Walks the mask once from left to right and appends each element's text. Quoted text is copied as
// it is, punctuation stands for itself, and any other character that starts no element is refused.
std::string formatDate(double days, std::string_view mask, DateLanguage language)
{
    const bool en = language == DateLanguage::English;
    const char* const* months = en ? kMonthsEn : kMonths;
    const char* const* monthsShort = en ? kMonthsShortEn : kMonthsShort;
    const char* const* dayNames = en ? kDaysEn : kDays;
    const char* const* daysShort = en ? kDaysShortEn : kDaysShort;
    if (mask.empty())
        mask = "DD/MM/YYYY";
    Civil c = toCivil(days);
    // Each FM in the mask flips this, so it affects just the elements after it: "FMDD/FMMM" for 4
    // March gives "4/03".
    bool fm = false;
    std::string out;
    for (std::size_t i = 0; i < mask.size();) {
        char ch = mask[i];
        if (ch == '"') {
            auto end = mask.find('"', i + 1);
            if (end == std::string_view::npos)
                throw DatabaseError("ORA-01861: literal does not match format string");
            out.append(mask.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::string_view el = matchElement(mask, i);
        if (el.empty()) {
            if (isDatePunct(ch)) {
                out += ch;
                ++i;
                continue;
            }
            throw DatabaseError("ORA-01821: date format not recognized: " + std::string(mask));
        }
        i += el.size();
        std::string e = upperAscii(el);
        // Hour 0 and hour 12 both show as 12 on the twelve-hour clock; 13 shows as 1.
        int hour12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
        if (e == "FM")
            fm = !fm;
        else if (e == "YYYY" || e == "RRRR")
            out += zeroPad(c.year, 4, fm);
        else if (e == "YYY")
            out += zeroPad(c.year % 1000, 3, fm);
        else if (e == "YY" || e == "RR")
            out += zeroPad(c.year % 100, 2, fm);
        else if (e == "Y")
            out += std::to_string(c.year % 10);
        else if (e == "MM")
            out += zeroPad(c.month, 2, fm);
        else if (e == "MONTH") {
            // Passes el rather than the upper-case e, since the letter case of the mask decides
            // how the name is written. Nine columns hold the longest month name in both languages.
            std::string n = styled(months[c.month - 1], el);
            out += fm ? n : padRight(n, 9);
        } else if (e == "MON")
            out += styled(monthsShort[c.month - 1], el);
        else if (e == "DD")
            out += zeroPad(c.day, 2, fm);
        else if (e == "DDD") {
            // The day of the year counts from 1: 1 February is 31 days after 1 January and prints
            // 032.
            Civil jan{c.year, 1, 1};
            out += zeroPad(static_cast<long long>(std::floor(days) - fromCivil(jan)) + 1, 3, fm);
        } else if (e == "D")
            out += std::to_string(weekday(days));
        else if (e == "DAY") {
            std::string n = styled(dayNames[weekday(days) - 1], el);
            // Padding follows the longest name of the language: WEDNESDAY has 9 letters and
            // SEGUNDA-FEIRA has 13 characters.
            out += fm ? n : padRight(n, en ? 9 : 13);
        } else if (e == "DY")
            out += styled(daysShort[weekday(days) - 1], el);
        else if (e == "HH24")
            out += zeroPad(c.hour, 2, fm);
        else if (e == "HH" || e == "HH12")
            out += zeroPad(hour12, 2, fm);
        else if (e == "MI")
            out += zeroPad(c.minute, 2, fm);
        else if (e == "SS")
            out += zeroPad(c.second, 2, fm);
        else if (e == "SSSSS")
            out += zeroPad(c.hour * 3600 + c.minute * 60 + c.second, 5, fm);
        else if (e == "AM" || e == "PM")
            out += c.hour < 12 ? "AM" : "PM";
        else if (e == "A.M." || e == "P.M.")
            out += c.hour < 12 ? "A.M." : "P.M.";
        else if (e == "Q")
            out += std::to_string((c.month - 1) / 3 + 1);
        else if (e == "WW") {
            // Weeks here run in sevens from 1 January whatever its weekday: days 1 to 7 are week 1
            // and day 8 starts week 2. IW below follows another rule.
            Civil jan{c.year, 1, 1};
            out += zeroPad(static_cast<long long>(std::floor(days) - fromCivil(jan)) / 7 + 1, 2, fm);
        } else if (e == "W")
            out += std::to_string((c.day - 1) / 7 + 1); // week of the month: days 1 to 7 are its first
        else if (e == "J")
            out += std::to_string(static_cast<long long>(std::floor(days)) + 2415019);
        else if (e == "IW" || e == "IYYY") {
            // ISO 8601: weeks start on Monday, and a week belongs to the year of its Thursday.
            const double day = std::floor(days);
            const int fromMonday = (weekday(days) + 5) % 7; // Monday 0 ... Sunday 6
            // The Thursday settles both the year and the week. Friday 1 January 2021 has
            // fromMonday 4, so its Thursday is 31 December 2020: the ISO year is 2020 and the week
            // is 365 / 7 + 1 = 53.
            const double thursday = day - fromMonday + 3;
            const int isoYear = toCivil(thursday).year;
            if (e == "IYYY")
                out += zeroPad(isoYear, 4, fm);
            else
                out += zeroPad(static_cast<long long>(thursday - fromCivil(Civil{isoYear, 1, 1})) / 7 + 1, 2, fm);
        }
    }
    return out;
}

double parseDate(std::string_view text, std::string_view mask)
{
    std::string t(text);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.pop_back();
    std::size_t lead = 0;
    while (lead < t.size() && std::isspace(static_cast<unsigned char>(t[lead])))
        ++lead;
    t.erase(0, lead);
    if (mask.empty()) {
        // Brazilian form with or without the time, or the ISO form.
        for (const char* m : {"DD/MM/YYYY HH24:MI:SS", "DD/MM/YYYY", "YYYY-MM-DD HH24:MI:SS", "YYYY-MM-DD"}) {
            try {
                return parseDate(t, m);
            } catch (const DatabaseError&) {
            }
        }
        throw DatabaseError("ORA-01861: literal does not match format string: " + t);
    }
    const std::string bad = "ORA-01861: literal does not match format string: " + t;
    // Starting values for what the mask or the text leaves out: day 1 at midnight. Year 0 is not
    // valid and is replaced after the loop when no year was read.
    Civil c{0, 1, 1, 0, 0, 0};
    bool haveYear = false, haveMonth = false, pm = false, twelve = false;
    std::size_t p = 0;
    // Takes up to maxDigits digits and accepts fewer, so "5/3/2024" reads under DD/MM/YYYY. The
    // limit also splits text without separators: "25122024" under DDMMYYYY gives 25, 12 and 2024.
    auto readInt = [&](int maxDigits) {
        std::size_t start = p;
        while (p < t.size() && p - start < static_cast<std::size_t>(maxDigits) &&
               std::isdigit(static_cast<unsigned char>(t[p])))
            ++p;
        if (p == start)
            throw DatabaseError(bad);
        return std::atoi(t.substr(start, p - start).c_str());
    };
    // Matches a name at the current position, ignoring case, and returns its place counted from 1,
    // which is the month number.
    auto readName = [&](const char* const* names, int count) {
        std::string rest = upper(t.substr(p));
        for (int k = 0; k < count; ++k) {
            std::string n = names[k];
            if (rest.rfind(n, 0) == 0) {
                // Advance over the same number of bytes in the original text.
                p += n.size();
                return k + 1;
            }
        }
        throw DatabaseError(bad);
    };
    for (std::size_t i = 0; i < mask.size();) {
        char ch = mask[i];
        if (ch == '"') {
            auto end = mask.find('"', i + 1);
            if (end == std::string_view::npos)
                throw DatabaseError(bad);
            std::string_view lit = mask.substr(i + 1, end - i - 1);
            // The position never runs past the end of the text, so compare does not throw for its
            // start. Quoted text in the mask must match exactly, letter case included.
            if (t.compare(p, lit.size(), lit) != 0)
                throw DatabaseError(bad);
            p += lit.size();
            i = end + 1;
            continue;
        }
        std::string_view el = matchElement(mask, i);
        if (el.empty()) {
            if (!isDatePunct(ch))
                throw DatabaseError("ORA-01821: date format not recognized: " + std::string(mask));
            // Punctuation in the mask matches any punctuation (or none) in the text.
            if (p < t.size() && isDatePunct(t[p]))
                ++p;
            // The mask moves on whether or not the text had a separator here, so "DD/MM/YYYY" also
            // reads "25122024".
            ++i;
            continue;
        }
        i += el.size();
        std::string e = upperAscii(el);
        // Nothing to do when reading, since readInt takes short numbers anyway.
        if (e == "FM")
            continue;
        if (p >= t.size())
            break; // Oracle lets the text end early; the rest keeps its default
        if (e == "YYYY" || e == "RRRR") {
            c.year = readInt(4);
            haveYear = true;
        } else if (e == "YY" || e == "RR") {
            int y = readInt(2);
            // YY stays in the 2000s, so 99 is 2099. RR splits at 50: 49 is 2049 and 50 is 1950.
            c.year = e == "YY" ? 2000 + y : (y < 50 ? 2000 + y : 1900 + y);
            haveYear = true;
        } else if (e == "MM" || e == "MONTH" || e == "MON") {
            // Month names are read from the Portuguese tables; no language is passed in here.
            c.month = e == "MM" ? readInt(2) : (e == "MON" ? readName(kMonthsShort, 12) : readName(kMonths, 12));
            haveMonth = true;
        } else if (e == "DD") {
            c.day = readInt(2);
            // Gives an impossible day its own error. A day that is wrong for its month, such as 31
            // April, passes here and is refused by fromCivil once the month is known.
            if (c.day < 1 || c.day > 31)
                throw DatabaseError("ORA-01847: day of month must be between 1 and last day of month", 1847);
        } else if (e == "HH24")
            c.hour = readInt(2);
        else if (e == "HH" || e == "HH12") {
            c.hour = readInt(2);
            // The conversion waits until after the loop, because the AM or PM mark usually comes
            // later in the text than the hour.
            twelve = true;
        } else if (e == "MI")
            c.minute = readInt(2);
        else if (e == "SS")
            c.second = readInt(2);
        else if (e == "AM" || e == "PM") {
            // Either element accepts either mark; it is the text that decides, not which of the
            // two the mask names.
            std::string w = upper(t.substr(p, 2));
            if (w != "AM" && w != "PM")
                throw DatabaseError(bad);
            pm = w == "PM";
            p += 2;
        } else
            throw DatabaseError("ORA-01821: date format not recognized: " + std::string(mask));
    }
    // Text may end before the mask does, but the mask may not end before the text: anything left
    // over is an error.
    if (p < t.size())
        throw DatabaseError(bad);
    if (!haveYear) {
        // Oracle's defaults: the current year, and the current month when the mask has none.
        Civil now = toCivil(db::clockNow());
        c.year = now.year;
        if (!haveMonth)
            c.month = now.month;
    }
    if (twelve) {
        if (c.hour < 1 || c.hour > 12)
            throw DatabaseError("ORA-01849: hour must be between 1 and 12");
        // 12 becomes 0 before the half-day is added, so 12 AM is 0, 12 PM is 12 and 3 PM is 15.
        // Without a mark the hour counts as morning.
        c.hour = c.hour % 12 + (pm ? 12 : 0);
    }
    // Tested ahead of fromCivil, which would report a bad month as a day that does not fit the
    // month.
    if (c.month < 1 || c.month > 12)
        throw DatabaseError("ORA-01843: not a valid month");
    return fromCivil(c);
}

double sessionDate(std::string_view text, const Nls& session)
{
    // A session format of its own gets the first try. Text that does not fit it falls back to the
    // built-in forms, and it is the error of that second attempt that the caller sees.
    if (session.dateFormat != kDefaultDateFormat) {
        try {
            return parseDate(text, session.dateFormat);
        } catch (const DatabaseError&) {
        }
    }
    return parseDate(text, "");
}

double parseNumber(std::string_view text, std::string_view mask, std::string_view nls, const Nls& session)
{
    std::string s = kovra::text::trim(text);
    const std::string bad = "ORA-01722: invalid number";
    if (s.empty())
        throw DatabaseError(bad);
    char decimalChar = '.', groupChar = ',';
    // The mask serves just to tell which characters are the decimal and the group; the text is not
    // matched against its digit positions.
    if (!mask.empty()) {
        nlsCharacters(nls, decimalChar, groupChar, session);
        std::string m = upperAscii(mask);
        bool usesD = m.find('D') != std::string::npos;
        bool usesG = m.find('G') != std::string::npos;
        char dec = usesD ? decimalChar : '.';
        char grp = usesG ? groupChar : ',';
        std::string clean;
        // With a comma as decimal and a point as group, "1.234,5" under "9G999D9" loses the point
        // and turns the comma into one, giving "1234.5".
        for (char c : s) {
            if (c == grp)
                continue;
            clean += c == dec ? '.' : c;
        }
        s = clean;
    }
    // Validate: [+-] digits [. digits] [e [+-] digits]
    std::size_t i = 0;
    // The form is checked by hand because strtod is more lenient: it accepts "inf", "nan" and
    // hexadecimal, and stops quietly at the first character it cannot use.
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Counts digits on both sides of the point together, so ".5" and "5." are numbers and a lone
    // "." is not.
    std::size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i, ++digits;
    }
    if (digits == 0)
        throw DatabaseError(bad);
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t ed = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i, ++ed;
        if (ed == 0)
            throw DatabaseError(bad);
    }
    // Requires the whole text to be used, so "12abc" is refused instead of being read as 12.
    if (i != s.size())
        throw DatabaseError(bad);
    return std::strtod(s.c_str(), nullptr);
}

double truncDate(double days, std::string_view fmtIn)
{
    checkDate(days);
    std::string fmt = upperAscii(fmtIn);
    // These formats drop the time without going through the calendar. The small addition is the
    // same guard against a midnight stored slightly low as in weekday.
    if (fmt.empty() || fmt == "DD" || fmt == "DDD" || fmt == "J")
        return std::floor(days + 1e-9);
    Civil c = toCivil(days);
    if (fmt == "MM" || fmt == "MON" || fmt == "MONTH" || fmt == "RM")
        return fromCivil({c.year, c.month, 1});
    if (fmt == "YYYY" || fmt == "YYY" || fmt == "YY" || fmt == "Y" || fmt == "YEAR" || fmt == "SYYYY" ||
        fmt == "RRRR" || fmt == "RR")
        return fromCivil({c.year, 1, 1});
    // Integer division maps a month to its quarter's first: month 8 gives 7 / 3 * 3 + 1 = 7.
    if (fmt == "Q")
        return fromCivil({c.year, (c.month - 1) / 3 * 3 + 1, 1});
    if (fmt == "HH" || fmt == "HH12" || fmt == "HH24")
        return fromCivil({c.year, c.month, c.day, c.hour});
    if (fmt == "MI")
        return fromCivil({c.year, c.month, c.day, c.hour, c.minute});
    // Weeks start on Sunday, weekday 1, so a Wednesday (4) goes back three days.
    if (fmt == "D" || fmt == "DY" || fmt == "DAY") {
        double d = std::floor(days + 1e-9);
        return d - (weekday(d) - 1);
    }
    throw DatabaseError("ORA-01898: too many precision specifiers: " + std::string(fmtIn));
}

double roundDate(double days, std::string_view fmtIn)
{
    checkDate(days);
    std::string fmt = upperAscii(fmtIn);
    // Half a day is added before cutting, so noon and later go to the next day.
    if (fmt.empty() || fmt == "DD" || fmt == "DDD" || fmt == "J")
        return std::floor(days + 0.5);
    Civil c = toCivil(days);
    if (fmt == "MM" || fmt == "MON" || fmt == "MONTH") {
        // Rounds up on the 16th day.
        if (c.day >= 16)
            return c.month == 12 ? fromCivil({c.year + 1, 1, 1}) : fromCivil({c.year, c.month + 1, 1});
        return fromCivil({c.year, c.month, 1});
    }
    if (fmt == "YYYY" || fmt == "YYY" || fmt == "YY" || fmt == "Y" || fmt == "YEAR") {
        // July is the first month of the second half, so 1 July rounds up to the next year and 30
        // June rounds down.
        if (c.month >= 7)
            return fromCivil({c.year + 1, 1, 1});
        return fromCivil({c.year, 1, 1});
    }
    if (fmt == "Q") {
        // Rounds up on the sixteenth day of the quarter's second month.
        const int first = (c.month - 1) / 3 * 3 + 1;
        // In the second quarter first is 4: 15 May goes back to 1 April and 16 May on to 1 July.
        // The last quarter starts in month 10 and rounds up into January of the next year.
        if (c.month > first + 1 || (c.month == first + 1 && c.day >= 16))
            return first == 10 ? fromCivil({c.year + 1, 1, 1}) : fromCivil({c.year, first + 3, 1});
        return fromCivil({c.year, first, 1});
    }
    // Adding half of the unit and then truncating rounds it: 1/48 of a day is 30 minutes, so 10:30
    // becomes 11:00. For MI below, 1/2880 of a day is 30 seconds.
    if (fmt == "HH" || fmt == "HH12" || fmt == "HH24")
        return truncDate(days + 1.0 / 48, fmt);
    if (fmt == "MI")
        return truncDate(days + 1.0 / 2880, fmt);
    return truncDate(days, fmt);
}

// Compares the start of the name with the short names, so "SEG" and "SEGUNDA-FEIRA" both give 2.
// The result uses the same numbering as weekday(), which lets nextDay subtract the two.
int weekdayNamed(std::string_view name, DateLanguage language)
{
    const char* const* shortNames = language == DateLanguage::English ? kDaysShortEn : kDaysShort;
    const std::string u = upper(std::string(trimmed(name)));
    for (int k = 0; k < 7; ++k)
        if (u.rfind(shortNames[k], 0) == 0)
            return k + 1;
    throw DatabaseError("ORA-01846: not a valid day of the week", 1846);
}

double nextDay(double days, std::string_view name, DateLanguage language)
{
    checkDate(days);
    // Adding 7 before the remainder keeps the distance from going negative: from Wednesday (4) to
    // Monday (2) is (2 - 4 + 7) % 7 = 5 days.
    const int ahead = (weekdayNamed(name, language) - weekday(days) + 7) % 7;
    // The result is strictly later, so asking for the weekday the date already has moves a full
    // week. The time of day is carried over.
    const double next = days + (ahead == 0 ? 7 : ahead);
    // Checked again because the step of up to seven days can leave the year 9999.
    checkDate(next);
    return next;
}

double monthsBetween(double later, double earlier)
{
    const Civil a = toCivil(later), b = toCivil(earlier);
    const double months = (a.year - b.year) * 12.0 + (a.month - b.month);
    // Equal days, or two month ends, count as whole months and the time of day is ignored: 31
    // March against 28 February 2023 is exactly 1.
    if (a.day == b.day || (a.day == daysInMonth(a.year, a.month) && b.day == daysInMonth(b.year, b.month)))
        return months;
    // The rest in months of 31 days, the time of day included.
    const double timeA = (a.hour * 3600 + a.minute * 60 + a.second) / 86400.0;
    const double timeB = (b.hour * 3600 + b.minute * 60 + b.second) / 86400.0;
    // 15 March against 1 January, both at midnight, is 2 + 14 / 31, about 2.45. The day difference
    // may be negative and then reduces the months: 1 March against 15 January is 2 - 14 / 31,
    // about 1.55.
    return months + ((a.day - b.day) + (timeA - timeB)) / 31.0;
}

} // namespace kovra::sqlite::oracle
