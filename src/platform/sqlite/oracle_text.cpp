/*
 * Turns stored values into the text and numbers of Oracle's implicit conversions. toText and
 * toNumber branch on the kind a value is stored as, and toNumber reads a text through toText, so
 * that NULL and the empty text both end as no value. A date is a number of days: toNumber gives it
 * as it is, and toText has formatDate write it. The rest are helpers for names, blanks and the
 * local clock.
 */
#include "platform/sqlite/oracle_text.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace kovra::sqlite::oracle {

bool iequals(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string upper(std::string_view s)
{
    // Bytewise toupper is enough for ASCII; a letter such as ç takes several bytes in UTF-8 and is
    // left to QString.
    bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string out(s);
        for (auto& c : out)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    }
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

std::string lower(std::string_view s)
{
    bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string out(s);
        for (auto& c : out)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

std::string trimmed(std::string_view s)
{
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

bool isSchema(std::string_view w)
{
    static const char* schemas[] = {"KOVRA", "KOVRA_VEN", "KOVRA_PCP", "KOVRA_MAT", "KOVRA_FIS",
                                    "KOVRA_FIN", "KOVRA_PEC", "KOVRA_FRO", "KOVRA_RH", "KOVRA_PDV"};
    for (const char* s : schemas)
        if (iequals(w, s))
            return true;
    return false;
}

std::string numberText(double v)
{
    // NaN fails both comparisons, so it alone reaches the last text.
    if (std::isnan(v) || std::isinf(v))
        return v > 0 ? "~" : (v < 0 ? "-~" : "NaN");
    char buf[64];
    // Fifteen digits drop the binary noise: 0.1 + 0.2 ends as .3.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s(buf);
    if (s.find('e') != std::string::npos || s.find('E') != std::string::npos)
        return s;
    // The zero before the point goes, also after a sign: 0.5 gives .5 and -0.5 gives -.5, while a
    // plain 0 stays.
    if (s.rfind("0.", 0) == 0)
        s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
        s.erase(1, 1);
    return s;
}

std::optional<std::string> toText(const db::Value& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.isInteger())
        return std::to_string(std::get<std::int64_t>(v.storage()));
    if (v.isFloat())
        return numberText(std::get<double>(v.storage()));
    if (v.isText()) {
        const auto& s = std::get<std::string>(v.storage());
        if (s.empty())
            return std::nullopt;
        return s;
    }
    if (v.isDateTime())
        return formatDate(std::get<db::DateTime>(v.storage()).days, "DD/MM/YYYY HH24:MI:SS");
    // Blobs are what is left here; std::get throws for another kind.
    return std::get<db::Blob>(v.storage()).bytes;
}

std::optional<double> toNumber(const db::Value& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.isInteger())
        return static_cast<double>(std::get<std::int64_t>(v.storage()));
    if (v.isFloat())
        return std::get<double>(v.storage());
    if (v.isDateTime())
        return std::get<db::DateTime>(v.storage()).days;
    auto t = toText(v);
    if (!t)
        return std::nullopt;
    return parseNumber(*t);
}

double localNow()
{
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0.
    Civil c{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return fromCivil(c);
}

} // namespace kovra::sqlite::oracle
