/*
 * Turns day numbers into calendar fields and back, and prints and reads them as text.
 * decodeDateTime and makeDateTime are the two central conversions, resting on civilFromDays and
 * daysFromCivil for the date and on a count of milliseconds for the time. The formatters decode
 * first and then print the fields; parseDateTime scans text into fields, checks them and encodes
 * them. Nothing here keeps state between calls.
 */
#include "platform/db/datetime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace kovra::db {

// Counts in years that begin in March, so that a leap day falls at the year's end and shifts no
// later month. For 1970-01-01 the year becomes 1969: era 4, year 369 of it, day 306 of that year,
// which is 584388 + 135080 = 719468 days, and the last subtraction makes it 0.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is moved down first: year -1 gives era -1
    // and year 399 within it, which keeps yoe in 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March counts as month 0 and February as 11; (153 * month + 2) / 5 gives the days before it:
    // 0, 31, 61 and so on.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the era's last day, 146096, this gives
    // 145999 / 365 = 399; without it the result would be 400, a year outside the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the March year before them, so they get one year
    // back.
    y = static_cast<int>(yy + (m <= 2));
}

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// 1899-12-30 counted from 1970-01-01.
const std::int64_t kEpochOffset = daysFromCivil(1899, 12, 30);

std::string two(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string four(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%04d", v);
    return b;
}

// A cursor over the text. A failed ch or digits leaves the position where it was, so a caller can
// try another form from there.
struct Scanner {
    std::string_view s;
    size_t i = 0;
    bool end() const { return i >= s.size(); }
    // Stops after maxLen digits and leaves the rest unread: "123" with a limit of 2 gives 12, and
    // the 3 then fails whatever is expected next. The limit also keeps v from overflowing.
    bool digits(int minLen, int maxLen, int& out, int* len = nullptr)
    {
        size_t start = i;
        int v = 0;
        while (!end() && std::isdigit(static_cast<unsigned char>(s[i])) && static_cast<int>(i - start) < maxLen)
            v = v * 10 + (s[i++] - '0');
        int n = static_cast<int>(i - start);
        if (n < minLen) {
            i = start;
            return false;
        }
        if (len)
            *len = n;
        out = v;
        return true;
    }
    bool ch(char c)
    {
        if (!end() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    void blanks()
    {
        while (!end() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
    }
};

// Seconds are optional, and a fraction is accepted only after them. The position is not restored
// on failure.
bool parseTime(Scanner& sc, int& h, int& n, int& s, int& ms)
{
    h = n = s = ms = 0;
    if (!sc.digits(1, 2, h) || !sc.ch(':') || !sc.digits(2, 2, n))
        return false;
    if (sc.ch(':')) {
        if (!sc.digits(2, 2, s))
            return false;
        if (sc.ch('.') || sc.ch(',')) {
            int len = 0;
            if (!sc.digits(1, 3, ms, &len))
                return false;
            // Scales the fraction to milliseconds by its length: ".5" becomes 500 and ".05"
            // becomes 50.
            while (len++ < 3)
                ms *= 10;
        }
    }
    return h < 24 && n < 60 && s < 60;
}

} // namespace

bool isValidDate(int year, int month, int day)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes kDays.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= max;
}

double encodeDate(int year, int month, int day)
{
    return static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                               kEpochOffset);
}

DateTime makeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    // The fields are not checked: an hour of 24 simply carries into the next day. The time is
    // added even to a negative day number, so 06:00 on 1899-12-29 is -0.75.
    double t = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec;
    return DateTime{encodeDate(year, month, day) + t / static_cast<double>(kMsPerDay)};
}

DateTime makeDateTime(const DateParts& p)
{
    return makeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec);
}

DateParts decodeDateTime(DateTime d)
{
    // Rounding the whole value before it is split lets a time just short of midnight carry into
    // the next day, instead of showing 1000 milliseconds.
    auto total = static_cast<std::int64_t>(std::llround(d.days * static_cast<double>(kMsPerDay)));
    // Rounds down for negative values too, so that ms stays within 0 to 86399999: -0.75 gives day
    // -1 and 06:00.
    std::int64_t day = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
    std::int64_t ms = total - day * kMsPerDay;
    DateParts p;
    civilFromDays(day + kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

bool hasTimePart(DateTime d)
{
    DateParts p = decodeDateTime(d);
    return p.hour || p.minute || p.second || p.msec;
}

DateTime dateOnly(DateTime d)
{
    // Decoding rounds first, so a value less than half a millisecond before midnight gives the
    // following day.
    DateParts p = decodeDateTime(d);
    return DateTime{encodeDate(p.year, p.month, p.day)};
}

std::string formatDate(DateTime d)
{
    DateParts p = decodeDateTime(d);
    return two(p.day) + "/" + two(p.month) + "/" + four(p.year);
}

std::string formatDateTime(DateTime d)
{
    DateParts p = decodeDateTime(d);
    return two(p.day) + "/" + two(p.month) + "/" + four(p.year) + " " + two(p.hour) + ":" + two(p.minute) + ":" +
           two(p.second);
}

std::string formatDateTimeShort(DateTime d) { return hasTimePart(d) ? formatDateTime(d) : formatDate(d); }

std::string formatDateTimeMask(DateTime d, std::string_view mask)
{
    DateParts p = decodeDateTime(d);
    std::string out;
    // Tells minutes from months for the letter m. Separators and quoted text leave it set, so in
    // "dd/mm hh:mm" the first mm is the month and the second the minutes; any other field letter
    // clears it.
    bool afterHour = false;
    size_t i = 0;
    // Length of the run of one letter from i, in either case; c must be lower case.
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < mask.size() && std::tolower(static_cast<unsigned char>(mask[i + n])) == c)
            ++n;
        return n;
    };
    while (i < mask.size()) {
        char c = mask[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"' || c == '\'') {
            size_t close = mask.find(c, i + 1);
            // A quote left open copies the rest of the mask.
            if (close == std::string_view::npos)
                close = mask.size();
            out.append(mask.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        size_t n = 0;
        switch (lc) {
        case 'd':
            n = run('d');
            out += n >= 2 ? two(p.day) : std::to_string(p.day);
            afterHour = false;
            break;
        case 'm':
            n = run('m');
            if (afterHour)
                out += n >= 2 ? two(p.minute) : std::to_string(p.minute);
            else
                out += n >= 2 ? two(p.month) : std::to_string(p.month);
            afterHour = false;
            break;
        case 'y':
            n = run('y');
            out += n >= 3 ? four(p.year) : two(p.year % 100);
            afterHour = false;
            break;
        case 'h':
            n = run('h');
            out += n >= 2 ? two(p.hour) : std::to_string(p.hour);
            afterHour = true;
            break;
        case 'n':
            n = run('n');
            out += n >= 2 ? two(p.minute) : std::to_string(p.minute);
            afterHour = false;
            break;
        case 's':
            n = run('s');
            out += n >= 2 ? two(p.second) : std::to_string(p.second);
            afterHour = false;
            break;
        case 'z': {
            n = run('z');
            char b[8];
            std::snprintf(b, sizeof b, n >= 3 ? "%03d" : "%d", p.msec);
            out += b;
            afterHour = false;
            break;
        }
        default:
            n = 1;
            out += c;
            break;
        }
        i += n;
    }
    return out;
}

// The length of the first number and the separator after it choose the form: four digits and "-"
// for ISO, one or two and "/" for day first, anything else is read again as a time.
std::optional<DateTime> parseDateTime(std::string_view text)
{
    Scanner sc{text};
    sc.blanks();
    size_t start = sc.i;
    int a = 0, b = 0, c = 0, lenA = 0, lenC = 0;
    int h = 0, n = 0, s = 0, ms = 0;
    bool haveDate = false;
    int y = 1899, mo = 12, d = 30;

    if (sc.digits(1, 4, a, &lenA)) {
        if (lenA == 4 && sc.ch('-')) {
            // ISO
            if (!sc.digits(1, 2, b) || !sc.ch('-') || !sc.digits(1, 2, c))
                return std::nullopt;
            y = a;
            mo = b;
            d = c;
            haveDate = true;
            if (!sc.end() && (text[sc.i] == 'T' || text[sc.i] == ' ')) {
                size_t save = sc.i;
                ++sc.i;
                sc.blanks();
                // Nothing follows the separator, so it is handed back: a blank is skipped below,
                // while a lone "T" remains and makes the text invalid.
                if (sc.end())
                    sc.i = save;
                else if (!parseTime(sc, h, n, s, ms))
                    return std::nullopt;
            }
        } else if (lenA <= 2 && sc.ch('/')) {
            if (!sc.digits(1, 2, b) || !sc.ch('/') || !sc.digits(1, 4, c, &lenC))
                return std::nullopt;
            d = a;
            mo = b;
            // Short years pivot at 50: 49 is 2049 and 50 is 1950. Three digits are refused.
            if (lenC <= 2)
                y = c < 50 ? 2000 + c : 1900 + c;
            else if (lenC == 4)
                y = c;
            else
                return std::nullopt;
            haveDate = true;
            size_t save = sc.i;
            sc.blanks();
            // A time is read only after at least one blank; text joined directly to the year is
            // left over and refused below.
            if (!sc.end() && sc.i > save) {
                if (!parseTime(sc, h, n, s, ms))
                    return std::nullopt;
            }
        } else {
            sc.i = start;
            if (!parseTime(sc, h, n, s, ms))
                return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    sc.blanks();
    if (!sc.end())
        return std::nullopt;
    if (haveDate && !isValidDate(y, mo, d))
        return std::nullopt;
    // A time alone is a plain fraction of day 0: "12:00" gives 0.5.
    if (!haveDate)
        return DateTime{(((h * 60.0 + n) * 60.0 + s) * 1000.0 + ms) / static_cast<double>(kMsPerDay)};
    return makeDateTime(y, mo, d, h, n, s, ms);
}

} // namespace kovra::db
