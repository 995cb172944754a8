/*
 * Converts values between SQL types by Oracle's implicit rules, with the decimal mark taken from a
 * per-thread pointer to the running session's settings. A SessionMarks scope sets that pointer,
 * and without one the mark is '.'. Numbers going to text are built with '.' and then re-marked;
 * text going to numbers has its mark turned back into '.' before parsing. toNumber falls back on
 * toText, so both directions share one mark.
 */
#include "platform/oracle_sql/oracle_text.h"

#include "platform/db/errors.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace kovra::sqlite::oracle {

bool decimalText(std::string_view text)
{
    const std::string t = trimmed(text);
    std::size_t k = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    int marks = 0, digits = 0;
    for (; k < t.size(); ++k) {
        if (t[k] >= '0' && t[k] <= '9')
            ++digits;
        else if (t[k] == '.' || t[k] == ',')
            ++marks;
        else
            return false;
    }
    // The mark may lead or trail, so ",5" and "5." pass, while "15", "." and "1.234,5" fail.
    return marks == 1 && digits > 0;
}

bool isSchema(std::string_view w)
{
    static const char* schemas[] = {"KOVRA",     "KOVRA_VEN", "KOVRA_PCP", "KOVRA_MAT", "KOVRA_FIS",
                                    "KOVRA_FIN", "KOVRA_PEC", "KOVRA_FRO", "KOVRA_RH",  "KOVRA_PDV"};
    for (const char* s : schemas)
        if (iequals(w, s))
            return true;
    return false;
}

std::string numberText(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return v > 0 ? "~" : (v < 0 ? "-~" : "NaN");
    // Also catches negative zero, which would otherwise get a minus sign.
    if (v == 0)
        return "0";
    // Oracle's TM9: the value's digits (15 significant here) in fixed notation, without a zero
    // before the decimal point; scientific notation only past 64 characters.
    char buf[64];
    // Formatting the absolute value keeps the sign out of the digits; it is put back at the
    // return.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v)); // d.dddddddddddddde[+-]XX
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digits += *p;
    // The loop stopped on the 'e', so p + 1 is the signed exponent.
    const int exp10 = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // 1234.5 gives digits "12345" and point 4, so "1234.5"; 0.05 gives "5" and point -1, so ".05";
    // 1500 gives "15" and point 4, so "1500".
    const int point = exp10 + 1; // digits before the decimal point
    std::string out;
    if (point <= 0)
        out = "." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    else if (point >= static_cast<int>(digits.size()))
        out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    else
        out = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    if (out.size() > 64)
        out = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : std::string()) + "E" +
              (exp10 < 0 ? "-" : "+") + std::to_string(std::abs(exp10));
    return (v < 0 ? "-" : "") + out;
}

namespace {
thread_local const Nls* currentSession = nullptr;
} // namespace

// Keeps a pointer, not a copy, so session must outlive the scope. Nested scopes must end in
// reverse order on the same thread for the restore to be right.
SessionMarks::SessionMarks(const Nls& session) : previous_(currentSession) { currentSession = &session; }
SessionMarks::~SessionMarks() { currentSession = previous_; }

char sessionDecimal() { return currentSession ? currentSession->decimal : '.'; }

std::string sessionNumberText(double v)
{
    std::string t = numberText(v);
    if (const char mark = sessionDecimal(); mark != '.')
        if (auto p = t.find('.'); p != std::string::npos)
            t[p] = mark;
    return t;
}

double sessionNumber(std::string_view text)
{
    const char mark = sessionDecimal();
    if (mark == '.')
        return parseNumber(text);
    // Under ',' a '.' must be refused before the replacement, or "1.5" would pass as a number just
    // like "1,5".
    std::string s(text);
    if (s.find('.') != std::string::npos)
        throw DatabaseError("ORA-01722: invalid number");
    std::replace(s.begin(), s.end(), mark, '.');
    return parseNumber(s);
}

std::optional<std::string> toText(const db::Value& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.isInteger())
        return std::to_string(std::get<std::int64_t>(v.storage()));
    if (v.isFloat())
        return sessionNumberText(std::get<double>(v.storage()));
    if (v.isText()) {
        const auto& s = std::get<std::string>(v.storage());
        // Oracle treats an empty string as NULL.
        if (s.empty())
            return std::nullopt;
        return s;
    }
    if (v.isDateTime())
        return formatDate(std::get<db::DateTime>(v.storage()).days, "DD/MM/YYYY HH24:MI:SS");
    return std::get<db::Blob>(v.storage()).bytes;
}

std::optional<double> toNumber(const db::Value& v)
{
    if (v.isNull())
        return std::nullopt;
    if (auto n = v.number())
        return n;
    auto t = toText(v);
    if (!t)
        return std::nullopt;
    return sessionNumber(*t);
}

} // namespace kovra::sqlite::oracle
