#include "platform/db/format.h"

#include "platform/db/datetime.h"
#include "platform/text/text.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kovra::db {

std::string formatFloat(double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s(buf);
    if (s == "-0")
        s = "0";
    auto e = s.find('e');
    if (e != std::string::npos) {
        // 1e+20 -> 1E20, 1.5e-07 -> 1,5E-7
        std::string mant = s.substr(0, e);
        int exp = std::atoi(s.c_str() + e + 1);
        s = mant + "E" + std::to_string(exp);
    }
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

namespace {

using text::trimView;

// Splits a mask into its sections at ';' outside quotes.
std::vector<std::string> sections(std::string_view mask)
{
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : mask) {
        if (quote) {
            if (c == quote)
                quote = 0;
            out.back() += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            out.back() += c;
        } else if (c == ';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// |a| in fixed notation with `decimals` decimals ("1234.50"), rounded half away from zero on its
// decimal form of 15 significant digits: 2.675 is "2.68" as written, although the nearest binary
// value lies just below it.
std::string fixedText(double a, int decimals)
{
    a = std::fabs(a);
    char buf[512];
    if (!std::isfinite(a) || a == 0.0) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, a);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.14e", a); // d.dddddddddddddde[+-]XX
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digits += *p;
    int intCount = std::atoi(p + 1) + 1; // digits before the decimal point
    if (intCount < 1) {
        digits.insert(0, static_cast<size_t>(1 - intCount), '0');
        intCount = 1;
    }
    const size_t keep = static_cast<size_t>(intCount) + static_cast<size_t>(decimals);
    if (digits.size() > keep) {
        bool up = digits[keep] >= '5';
        digits.resize(keep);
        for (size_t i = keep; up && i-- > 0;) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                up = false;
            }
        }
        if (up) {
            digits.insert(digits.begin(), '1');
            ++intCount;
        }
    }
    digits.resize(static_cast<size_t>(intCount) + static_cast<size_t>(decimals), '0');
    std::string out = digits.substr(0, static_cast<size_t>(intCount));
    out.erase(0, std::min(out.find_first_not_of('0'), out.size() - 1));
    if (decimals > 0)
        out += "." + digits.substr(static_cast<size_t>(intCount));
    return out;
}

std::string applySection(double v, const std::string& sec)
{
    // Read the placeholders.
    int intZeros = 0, intDigits = 0, fracZeros = 0, fracHashes = 0;
    bool thousands = false, point = false, sci = false, sciPlus = false;
    int expZeros = 0;
    char quote = 0;
    for (size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (sci)
            continue;
        if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
            sci = true;
            sciPlus = sec[i + 1] == '+';
            for (size_t j = i + 2; j < sec.size() && sec[j] == '0'; ++j)
                ++expZeros;
            continue;
        }
        if (c == '0' || c == '#') {
            if (point) {
                ++fracHashes;
                if (c == '0')
                    fracZeros = fracHashes; // decimals up to the last '0' are always shown
            } else {
                ++intDigits;
                if (c == '0')
                    ++intZeros;
            }
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            if (!point)
                thousands = true;
        }
    }
    int decimals = fracHashes;
    double a = std::fabs(v);
    int exponent = 0;
    if (sci && a != 0.0) {
        exponent = static_cast<int>(std::floor(std::log10(a)));
        int intPlaces = std::max(1, intDigits);
        exponent -= intPlaces - 1;
        a /= std::pow(10.0, exponent);
    }
    std::string num = fixedText(a, decimals);
    std::string ip = num, fp;
    if (auto dot = num.find('.'); dot != std::string::npos) {
        ip = num.substr(0, dot);
        fp = num.substr(dot + 1);
    }
    // Optional decimals: drop trailing zeros beyond the required ones.
    while (static_cast<int>(fp.size()) > fracZeros && !fp.empty() && fp.back() == '0')
        fp.pop_back();
    if (ip == "0" && intZeros == 0)
        ip.clear();
    while (static_cast<int>(ip.size()) < intZeros)
        ip.insert(ip.begin(), '0');
    if (thousands && ip.size() > 3) {
        std::string g;
        int n = static_cast<int>(ip.size());
        for (int i = 0; i < n; ++i) {
            g += ip[static_cast<size_t>(i)];
            int left = n - i - 1;
            if (left > 0 && left % 3 == 0)
                g += '.';
        }
        ip = g;
    }
    std::string number = ip;
    if (!fp.empty())
        number += "," + fp;
    if (sci) {
        std::string e = std::to_string(std::abs(exponent));
        while (static_cast<int>(e.size()) < expZeros)
            e.insert(e.begin(), '0');
        number += "E";
        if (exponent < 0)
            number += "-";
        else if (sciPlus)
            number += "+";
        number += e;
    }
    if (number.empty())
        number = "0";

    // Put the number where the first placeholder is, copy the literals.
    std::string out;
    bool placed = false;
    quote = 0;
    bool inSci = false;
    for (size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (inSci) {
            if (c == '0' || c == '+' || c == '-')
                continue;
            inSci = false;
        }
        if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
            inSci = true;
            continue;
        }
        if (c == '0' || c == '#' || c == '.' || c == ',') {
            if (!placed) {
                out += number;
                placed = true;
            }
            continue;
        }
        out += c;
    }
    // A section without placeholders is literal text only.
    return out;
}

bool isZeroAfterRounding(double v, const std::string& sec)
{
    size_t point = sec.find('.');
    int decimals = 0;
    if (point != std::string::npos)
        for (size_t i = point + 1; i < sec.size() && (sec[i] == '0' || sec[i] == '#'); ++i)
            ++decimals;
    std::string text = fixedText(v, decimals);
    return text.find_first_not_of("0.") == std::string::npos;
}

} // namespace

std::string formatFloatMask(double v, std::string_view mask)
{
    if (mask.empty())
        return formatFloat(v);
    auto secs = sections(mask);
    const std::string& pos = secs[0];
    if (secs.size() >= 3 && !secs[2].empty() && isZeroAfterRounding(v, pos))
        return applySection(0.0, secs[2]);
    if (v < 0 && secs.size() >= 2 && !secs[1].empty())
        return applySection(v, secs[1]);
    std::string s = applySection(v, pos);
    if (v < 0 && !isZeroAfterRounding(v, pos))
        s.insert(s.begin(), '-');
    return s;
}

std::optional<double> parseFloat(std::string_view text)
{
    std::string_view t = trimView(text);
    if (t.empty())
        return std::nullopt;
    std::string s(t);
    auto comma = s.find(',');
    auto dot = s.find('.');
    // Dots before a comma, or more than one dot, separate thousands: groups of three digits.
    auto dropThousands = [&](size_t end) {
        size_t last = std::string::npos;
        for (size_t i = 0; i < end; ++i)
            if (s[i] == '.') {
                size_t start = (s[0] == '-' || s[0] == '+') ? 1 : 0;
                if (last == std::string::npos ? (i <= start || i - start > 3) : i - last != 4)
                    return false;
                last = i;
            }
        if (last != std::string::npos && end - last != 4)
            return false;
        s.erase(std::remove(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(end), '.'),
                s.begin() + static_cast<std::ptrdiff_t>(end));
        return true;
    };
    if (comma == std::string::npos && dot != std::string::npos && s.find('.', dot + 1) != std::string::npos) {
        if (!dropThousands(s.size()))
            return std::nullopt;
        dot = std::string::npos;
    }
    if (comma != std::string::npos && dot != std::string::npos) {
        if (dot > comma)
            return std::nullopt; // "1,234.5" is not a Brazilian number
        if (!dropThousands(comma))
            return std::nullopt;
        comma = s.find(',');
    }
    if (comma != std::string::npos) {
        if (s.find(',', comma + 1) != std::string::npos)
            return std::nullopt;
        s[comma] = '.';
    }
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    const char* begin = s.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    if (end == begin || *end != '\0')
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    std::string s(trimView(text));
    if (s.empty())
        return std::nullopt;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size())
        return std::nullopt;
    for (size_t j = i; j < s.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(s[j])))
            return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno == ERANGE)
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::string valueToString(const Value& v, bool dateOnlyText)
{
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return std::to_string(x);
            else if constexpr (std::is_same_v<T, double>)
                return formatFloat(x);
            else if constexpr (std::is_same_v<T, std::string>)
                return x;
            else if constexpr (std::is_same_v<T, DateTime>)
                return dateOnlyText ? formatDate(x) : formatDateTimeShort(x);
            else
                return x.bytes;
        },
        v.storage());
}

std::string foldName(std::string_view name) { return text::upper(name); }

bool sameName(std::string_view a, std::string_view b)
{
    if (text::iequals(a, b))
        return true;
    // Two ASCII names differ here (their folds are what iequals compared); only a name with other
    // letters needs the full fold, which can make a non-ASCII letter ASCII.
    if (text::isAscii(a) && text::isAscii(b))
        return false;
    return foldName(a) == foldName(b);
}

} // namespace kovra::db
