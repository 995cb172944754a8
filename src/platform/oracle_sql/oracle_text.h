#pragma once
// Oracle's rules for values, texts, numbers and dates, shared by the dialect's functions,
// the routine context and the rewriter.
#include "platform/db/value.h"
#include "platform/text/text.h"

#include <optional>
#include <string>
#include <string_view>

namespace kovra::sqlite::oracle {

// Case-insensitive comparison of ASCII names; upper and lower case of a name (Unicode aware).
using text::iequals;
using text::lower;
using text::upper;

// s without the blanks and line breaks around it.
inline std::string trimmed(std::string_view s) { return text::trim(s); }

// '10,1' or '10.1' (blanks around it allowed): digits with one decimal mark, as a session writes a
// decimal.
bool decimalText(std::string_view text);

// One of the plant's schemas (KOVRA, KOVRA_VEN, ...), any case.
bool isSchema(std::string_view word);

// Implicit conversions as Oracle does them; NULL (and '') give nullopt.
// Numbers become their shortest exact text with the session's decimal mark ("0.5" is ".5" as
// Oracle writes it, ",5" after SET_NLS_PARAMETERS).
std::optional<std::string> toText(const db::Value& v);
// Throws DatabaseError "ORA-01722: invalid number" for text that is no number by the session's
// decimal mark.
std::optional<double> toNumber(const db::Value& v);
// A number's text as SQL writes it, with '.' (literals, messages).
std::string numberText(double v);
// NUMBER holds magnitudes below 1e126; a result at or past it is ORA-01426.
inline constexpr double kNumberLimit = 1e126;

// Day numbers since 1899-12-30 <-> civil date-time.
struct Civil {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};
// A day number of a date outside years 1 to 9999 raises ORA-01841.
void checkDate(double days);
Civil toCivil(double days);
double fromCivil(const Civil& c); // throws DatabaseError for an invalid date
bool validDate(int year, int month, int day);
int daysInMonth(int year, int month);
int weekday(double days); // 1 = Sunday ... 7 = Saturday

// A session's NLS settings: the decimal and group marks of D and G, the language of month and
// day names, and the mask of a date turned into text or read from one without a mask of its own
// (NLS_DATE_FORMAT: 'DATE: ' || D, TO_CHAR(D), D = '14/04/2024', a text into a DATE column).
enum class DateLanguage { Portuguese, English };
inline constexpr const char* kDefaultDateFormat = "DD/MM/YYYY";
struct Nls {
    char decimal = '.', group = ',';
    DateLanguage language = DateLanguage::Portuguese;
    std::string dateFormat = kDefaultDateFormat;
};
// The language an NLS_DATE_LANGUAGE value names; ORA-12705 for one this engine does not know.
DateLanguage dateLanguage(std::string_view name);
// NLS_NUMERIC_CHARACTERS's value ("',.'" or ",.") into nls; ORA-12705 when it is not two
// distinct marks.
void numericCharacters(std::string_view value, Nls& nls);

// TO_CHAR / TO_DATE / TO_NUMBER with a format mask; nls is the optional NLS argument text (over
// the session's settings).
std::string formatNumber(double v, std::string_view mask, std::string_view nls = {}, const Nls& session = {});
std::string formatDate(double days, std::string_view mask, DateLanguage language = DateLanguage::Portuguese);
// The language of an NLS argument of TO_CHAR ("NLS_DATE_LANGUAGE = AMERICAN"), or fallback.
DateLanguage argumentLanguage(std::string_view nls, DateLanguage fallback);
double parseDate(std::string_view text, std::string_view mask);
// A text read as a date without a mask of its own: by the session's NLS_DATE_FORMAT, else as the
// plant's texts write dates (dd/mm/yyyy with or without the time, or the ISO form).
double sessionDate(std::string_view text, const Nls& session);
// Without a mask, the text as SQL writes a number (a decimal point; sessionNumber reads a session's).
double parseNumber(std::string_view text, std::string_view mask = {}, std::string_view nls = {},
                   const Nls& session = {});

// The decimal mark of the session whose statement runs on this thread (its NLS_NUMERIC_CHARACTERS,
// '.' outside any statement): every number turned into text, and every text read as a number,
// where no mask says how ('P: ' || 1.5, TO_CHAR(1.5), TO_NUMBER('1,5'), '1,5' + 1) use it. A
// scope is set around each statement a session runs; it sees the session's settings as they
// change (SET_NLS_PARAMETERS inside a block) and gives the previous session back when it ends.
class SessionMarks {
public:
    explicit SessionMarks(const Nls& session);
    ~SessionMarks();
    SessionMarks(const SessionMarks&) = delete;
    SessionMarks& operator=(const SessionMarks&) = delete;

private:
    const Nls* previous_;
};
char sessionDecimal();
// numberText with the session's decimal mark.
std::string sessionNumberText(double v);
// A text read as a number with the session's decimal mark only (no group marks: TO_NUMBER('1.5')
// is ORA-01722 for a session of ',.', TO_NUMBER('1,5') for one of '.,').
double sessionNumber(std::string_view text);

// ROUND and TRUNC of numbers to n decimals (half away from zero on the decimal value).
double roundNumber(double v, int decimals);
double truncNumber(double v, int decimals);
// ROUND and TRUNC of dates with a format ("DD" when empty).
double truncDate(double days, std::string_view fmt);
double roundDate(double days, std::string_view fmt);
// The day of the week (1 = Sunday) a name or its abbreviation gives in the language (what follows
// the abbreviation is not read: "TERÇA" is "TER"); ORA-01846 when it names none.
int weekdayNamed(std::string_view name, DateLanguage language);
// NEXT_DAY: the first day after days that is the named day of the week, at the same time of day.
double nextDay(double days, std::string_view name, DateLanguage language);
// MONTHS_BETWEEN: whole months when the days of the month are equal or both the last, else with
// the rest in months of 31 days, the time of day included.
double monthsBetween(double later, double earlier);

// "dd/mm/yyyy hh:nn:ss" as the host prints date-times.
std::string brazilianDateTime(double days);

} // namespace kovra::sqlite::oracle
