#pragma once
// Date-time helpers over the day-number representation (days since 1899-12-30, fraction =
// time of day) and the Brazilian text formats "dd/mm/yyyy" and "dd/mm/yyyy hh:nn:ss".
#include "platform/db/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kovra::db {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// Days from 1970-01-01 of a proleptic Gregorian date, and the date of such a day count
// (H. Hinnant's algorithms); no range check.
KOVRA_DB_API std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d);
KOVRA_DB_API void civilFromDays(std::int64_t z, int& y, int& m, int& d);

// Day number of a calendar date (no range check beyond what the calendar allows).
KOVRA_DB_API double encodeDate(int year, int month, int day);
KOVRA_DB_API DateTime makeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                   int msec = 0);
KOVRA_DB_API DateTime makeDateTime(const DateParts& p);
// Splits a day number; the time is rounded to the millisecond.
KOVRA_DB_API DateParts decodeDateTime(DateTime d);
KOVRA_DB_API bool isValidDate(int year, int month, int day);
KOVRA_DB_API bool hasTimePart(DateTime d); // a time of day other than 00:00:00.000
KOVRA_DB_API DateTime dateOnly(DateTime d);

// "dd/mm/yyyy"
KOVRA_DB_API std::string formatDate(DateTime d);
// "dd/mm/yyyy hh:nn:ss"
KOVRA_DB_API std::string formatDateTime(DateTime d);
// "dd/mm/yyyy", or "dd/mm/yyyy hh:nn:ss" when there is a time part.
KOVRA_DB_API std::string formatDateTimeShort(DateTime d);
// Delphi-style masks: d dd m mm yy yyyy h hh n nn s ss z zzz; "m"/"mm" right after an hour
// means minutes; text in quotes and any other character is copied.
KOVRA_DB_API std::string formatDateTimeMask(DateTime d, std::string_view mask);

// Parses "dd/mm/yyyy", "dd/mm/yy", "dd/mm/yyyy hh:nn[:ss]", "hh:nn[:ss]" (a time alone) and the
// ISO forms "yyyy-mm-dd[ hh:nn:ss]" / "yyyy-mm-ddThh:nn:ss". Blanks around are ignored.
// Returns nothing for text that is not a valid date or time.
KOVRA_DB_API std::optional<DateTime> parseDateTime(std::string_view text);

} // namespace kovra::db
