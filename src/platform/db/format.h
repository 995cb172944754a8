#pragma once
// Number and value texts in the Brazilian formats (decimal comma, "." as thousands separator in
// masks), whatever the machine's locale; and name comparison without regard to case.
#include "platform/db/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace kovra::db {

// Shortest text with up to 15 significant digits, decimal comma, no thousands separator: "12,5".
KOVRA_DB_API std::string formatFloat(double v);
// Delphi-style number masks: "0", "#", "." (decimal point, shown as ","), "," (thousands
// separator, shown as "."), "E+00" exponents, quoted literal text, up to three sections
// "positive;negative;zero". "#,##0.000" gives "1.234,500".
KOVRA_DB_API std::string formatFloatMask(double v, std::string_view mask);
// Accepts "12,5", "12.5", "1.234,5" (a "." before a "," separates thousands), a sign and blanks
// around. Nothing for text that is not a number.
KOVRA_DB_API std::optional<double> parseFloat(std::string_view text);
KOVRA_DB_API std::optional<std::int64_t> parseInteger(std::string_view text);

// Text of a value: integers plain, floats as formatFloat, date-times as formatDateTimeShort
// (formatDate for dateOnly), NULL as "".
KOVRA_DB_API std::string valueToString(const Value& v, bool dateOnly = false);

// Upper-case form of a name for comparisons without regard to case (accented letters included).
KOVRA_DB_API std::string foldName(std::string_view name);
KOVRA_DB_API bool sameName(std::string_view a, std::string_view b);

} // namespace kovra::db
