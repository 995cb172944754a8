// Functions with Oracle's semantics, registered on every handle of the Oracle dialect.
#include "platform/oracle_sql/column_sizes.h"
#include "platform/oracle_sql/oracle_text.h"
#include "platform/sqlite/dialect_state.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/oracle_number.h"
#include "platform/sqlite/regexp_functions.h"
#include "platform/sqlite/sequences.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kovra::sqlite {

db::Value fromSqlite(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return db::Value(static_cast<std::int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return db::Value(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        return db::Blob{std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)))};
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        std::string s(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
        if (s.empty())
            return {};
        return db::Value(std::move(s));
    }
    }
}

void toSqlite(sqlite3_context* ctx, const db::Value& v)
{
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                sqlite3_result_null(ctx);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                sqlite3_result_int64(ctx, x);
            else if constexpr (std::is_same_v<T, double>)
                sqlite3_result_double(ctx, x);
            else if constexpr (std::is_same_v<T, std::string>) {
                if (x.empty())
                    sqlite3_result_null(ctx);
                else
                    sqlite3_result_text(ctx, x.data(), static_cast<int>(x.size()), SQLITE_TRANSIENT);
            } else if constexpr (std::is_same_v<T, db::DateTime>)
                sqlite3_result_double(ctx, x.days);
            else if constexpr (std::is_same_v<T, db::Blob>)
                sqlite3_result_blob(ctx, x.bytes.data(), static_cast<int>(x.bytes.size()), SQLITE_TRANSIENT);
        },
        v.storage());
}

namespace {

using Args = std::vector<db::Value>;
using Fn = db::Value (*)(SqliteConnection& conn, const Args& a);

bool isNumeric(const db::Value& v) { return v.isInteger() || v.isFloat() || v.isDateTime(); }

// A whole number comes back as an integer so that it prints without a fraction.
db::Value number(double v)
{
    if (!std::isfinite(v) || std::fabs(v) >= oracle::kNumberLimit)
        throw DatabaseError("ORA-01426: numeric overflow");
    if (v == std::floor(v) && std::fabs(v) < 9.0e15)
        return db::Value(static_cast<std::int64_t>(v));
    return db::Value(v);
}

QString qtext(const db::Value& v)
{
    auto t = oracle::toText(v);
    return t ? QString::fromStdString(*t) : QString();
}

db::Value textResult(const QString& s)
{
    if (s.isEmpty())
        return {};
    return db::Value(s.toStdString());
}

int intArg(const db::Value& v)
{
    double d = *oracle::toNumber(v);
    if (d > 1e9)
        return 1000000000;
    if (d < -1e9)
        return -1000000000;
    return static_cast<int>(std::trunc(d));
}

db::Value fnNvl(SqliteConnection&, const Args& a) { return a[0].isNull() ? a[1] : a[0]; }
db::Value fnNvl2(SqliteConnection&, const Args& a) { return a[0].isNull() ? a[2] : a[1]; }

// Comparison as DECODE, GREATEST and LEAST do it: numbers when the reference value is a number,
// texts otherwise. -2 when either side is NULL.
int compareAs(const db::Value& reference, const db::Value& a, const db::Value& b)
{
    if (a.isNull() || b.isNull())
        return -2;
    if (isNumeric(reference)) {
        double x = *oracle::toNumber(a), y = *oracle::toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    std::string x = *oracle::toText(a), y = *oracle::toText(b);
    int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// DECODE's result has the type of its first result: a number where that is a number (a text that
// is no number is ORA-01722), a text where that is a text.
db::Value decodeResult(const db::Value& first, const db::Value& chosen)
{
    if (chosen.isNull() || first.isNull())
        return chosen;
    if (isNumeric(first) && chosen.isText())
        return number(oracle::sessionNumber(std::get<std::string>(chosen.storage())));
    if (first.isText() && isNumeric(chosen))
        return db::Value(*oracle::toText(chosen));
    return chosen;
}

db::Value fnDecode(SqliteConnection&, const Args& a)
{
    if (a.size() < 3)
        throw DatabaseError("ORA-00938: not enough arguments for function DECODE");
    const db::Value& expr = a[0];
    std::size_t i = 1;
    for (; i + 1 < a.size(); i += 2) {
        const db::Value& search = a[i];
        if (expr.isNull() && search.isNull())
            return a[i + 1];
        if (expr.isNull() || search.isNull())
            continue;
        if (compareAs(a[1].isNull() ? expr : a[1], expr, search) == 0)
            return decodeResult(a[2], a[i + 1]);
    }
    return i < a.size() ? decodeResult(a[2], a[i]) : db::Value();
}

// TRUNC/ROUND(x, '2') take a number of decimals given as text; other texts are date formats.
bool isDateFormat(const db::Value& v)
{
    if (!v.isText())
        return false;
    try {
        oracle::parseNumber(std::get<std::string>(v.storage()));
        return false;
    } catch (const DatabaseError&) {
        return true;
    }
}

// TRUNC and ROUND of a date (with a format) or of a number (to a number of decimals).
db::Value truncOrRound(const Args& a, bool round)
{
    if (a[0].isNull())
        return {};
    if (a.size() > 1 && isDateFormat(a[1])) {
        double days = *oracle::toNumber(a[0]);
        std::string fmt = *oracle::toText(a[1]);
        return number(round ? oracle::roundDate(days, fmt) : oracle::truncDate(days, fmt));
    }
    if (a.size() > 1 && a[1].isNull())
        return {};
    int n = a.size() > 1 ? intArg(a[1]) : 0;
    double v = *oracle::toNumber(a[0]);
    return number(round ? oracle::roundNumber(v, n) : oracle::truncNumber(v, n));
}

db::Value fnTrunc(SqliteConnection&, const Args& a) { return truncOrRound(a, false); }
db::Value fnRound(SqliteConnection&, const Args& a) { return truncOrRound(a, true); }

// A number mask is made only of number format elements.
bool isNumberMask(const std::string& mask)
{
    bool digit = false;
    for (char c : mask) {
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u == '9' || u == '0')
            digit = true;
        else if (!std::strchr("GD,.SFMIPRL", u))
            return false;
    }
    return digit;
}

// A date as TO_CHAR writes it with a date mask. A statement writes the same few dates (a
// shipping list's departure, a lot's expiry) with the same masks row after row, so the last texts
// made are kept per thread: the text depends on nothing but the date and the mask.
db::Value dateText(double days, const std::string& mask, oracle::DateLanguage language)
{
    struct Kept {
        std::uint64_t days = 0; // the date's bits: equal bits, equal date
        std::string mask;
        oracle::DateLanguage language;
        db::Value text;
        bool used = false;
    };
    thread_local std::array<Kept, 4> kept;
    thread_local std::size_t next = 0;
    std::uint64_t bits;
    std::memcpy(&bits, &days, sizeof bits);
    for (const auto& k : kept)
        if (k.used && k.days == bits && k.language == language && k.mask == mask)
            return k.text;
    db::Value text = textResult(QString::fromStdString(oracle::formatDate(days, mask, language)));
    Kept& k = kept[next];
    next = (next + 1) % kept.size();
    k = Kept{bits, mask, language, text, true};
    return text;
}

db::Value fnToChar(SqliteConnection& conn, const Args& a)
{
    if (a[0].isNull())
        return {};
    if (a.size() == 1 || a[1].isNull()) {
        if (a.size() > 1)
            return {};
        return db::Value(*oracle::toText(a[0]));
    }
    std::string mask = *oracle::toText(a[1]);
    std::string nls = a.size() > 2 ? oracle::toText(a[2]).value_or("") : "";
    if (isNumberMask(mask)) {
        double v = *oracle::toNumber(a[0]);
        return textResult(QString::fromStdString(oracle::formatNumber(v, mask, nls, dialectState(conn).nls)));
    }
    double days = a[0].isText() ? oracle::parseDate(*oracle::toText(a[0]), "") : *oracle::toNumber(a[0]);
    return dateText(days, mask, oracle::argumentLanguage(nls, dialectState(conn).nls.language));
}

db::Value fnToDate(SqliteConnection& conn, const Args& a)
{
    if (a[0].isNull())
        return {};
    if (isNumeric(a[0]))
        return a[0];
    std::string mask = a.size() > 1 ? oracle::toText(a[1]).value_or("") : "";
    if (mask.empty())
        return db::Value(oracle::sessionDate(*oracle::toText(a[0]), dialectState(conn).nls));
    return db::Value(oracle::parseDate(*oracle::toText(a[0]), mask));
}

// ORA_ONE(value, rows): the value of a scalar subquery, which the engine takes from its first row;
// Oracle refuses one that gives more than one row.
db::Value fnOne(SqliteConnection&, const Args& a)
{
    if (a[1].isInteger() && std::get<std::int64_t>(a[1].storage()) > 1)
        throw DatabaseError("ORA-01427: single-row subquery returns more than one row", 1427);
    return a[0];
}

// A date where Oracle turns it into text by itself ('VAL: ' || D, TO_CHAR(D)): written by the
// session's NLS_DATE_FORMAT. A text stays itself.
db::Value fnDateText(SqliteConnection& conn, const Args& a)
{
    if (a[0].isNull() || !isNumeric(a[0]))
        return a[0];
    const auto& nls = dialectState(conn).nls;
    return dateText(*oracle::toNumber(a[0]), nls.dateFormat, nls.language);
}

// ORA_DATETEXT_IF(flag, value): the value as ORA_DATETEXT writes it when the flag says it is a
// date (a bind that holds one), else the value as it is.
db::Value fnDateTextIf(SqliteConnection& conn, const Args& a)
{
    if (a[0].isInteger() && std::get<std::int64_t>(a[0].storage()) == 1)
        return fnDateText(conn, Args(a.begin() + 1, a.end()));
    return a[1];
}

// A text of up to 18 digits (with a sign and blanks around) as the exact integer it writes.
std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string_view::npos)
        return std::nullopt;
    text = text.substr(b, e - b + 1);
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

db::Value fnToNumber(SqliteConnection& conn, const Args& a)
{
    if (a[0].isNull())
        return {};
    if (isNumeric(a[0]))
        return a[0].isDateTime() ? number(*oracle::toNumber(a[0])) : a[0];
    std::string mask = a.size() > 1 ? oracle::toText(a[1]).value_or("") : "";
    std::string nls = a.size() > 2 ? oracle::toText(a[2]).value_or("") : "";
    const std::string text = *oracle::toText(a[0]);
    if (mask.empty())
        if (auto whole = wholeNumber(text))
            return db::Value(*whole);
    if (mask.empty())
        return number(oracle::sessionNumber(text));
    return number(oracle::parseNumber(text, mask, nls, dialectState(conn).nls));
}

db::Value pad(const Args& a, bool left)
{
    if (a[0].isNull() || a[1].isNull() || (a.size() > 2 && a[2].isNull()))
        return {};
    // A text of SQL holds at most 4,000 bytes: the result is cut there, as Oracle cuts it.
    constexpr int kMaxBytes = 4000;
    int n = std::min(intArg(a[1]), kMaxBytes);
    if (n <= 0)
        return {};
    QString s = qtext(a[0]);
    QString fill = a.size() > 2 ? qtext(a[2]) : QStringLiteral(" ");
    if (s.size() >= n)
        return textResult(s.left(n));
    QString padding;
    while (padding.size() < n - s.size())
        padding += fill;
    padding.truncate(n - s.size());
    std::string out = (left ? padding + s : s + padding).toStdString();
    if (out.size() > kMaxBytes) {
        std::size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut; // not inside a character
        out.resize(cut);
    }
    return db::Value(std::move(out));
}

db::Value fnLpad(SqliteConnection&, const Args& a) { return pad(a, true); }
db::Value fnRpad(SqliteConnection&, const Args& a) { return pad(a, false); }

db::Value fnSubstr(SqliteConnection&, const Args& a)
{
    for (const auto& v : a)
        if (v.isNull())
            return {};
    QString s = qtext(a[0]);
    int len = static_cast<int>(s.size());
    int pos = intArg(a[1]);
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = len + pos + 1;
    if (pos < 1 || pos > len)
        return {};
    int count = len - pos + 1;
    if (a.size() > 2) {
        double c = *oracle::toNumber(a[2]);
        if (c < 1)
            return {};
        count = std::min(count, static_cast<int>(std::min(c, 1e9)));
    }
    return textResult(s.mid(pos - 1, count));
}

db::Value fnInstr(SqliteConnection&, const Args& a)
{
    for (const auto& v : a)
        if (v.isNull())
            return {};
    QString s = qtext(a[0]), sub = qtext(a[1]);
    int pos = a.size() > 2 ? intArg(a[2]) : 1;
    int occ = a.size() > 3 ? intArg(a[3]) : 1;
    if (occ <= 0)
        throw DatabaseError("ORA-01428: argument '" + std::to_string(occ) + "' is out of range");
    if (pos == 0)
        return db::Value(std::int64_t{0});
    int len = static_cast<int>(s.size());
    if (pos > 0) {
        int from = pos - 1;
        for (int k = 0; k < occ; ++k) {
            int found = static_cast<int>(s.indexOf(sub, from));
            if (found < 0)
                return db::Value(std::int64_t{0});
            if (k == occ - 1)
                return db::Value(static_cast<std::int64_t>(found + 1));
            from = found + 1;
        }
    } else {
        int from = len + pos; // 0-based start of the backward search
        for (int k = 0; k < occ; ++k) {
            if (from < 0)
                return db::Value(std::int64_t{0});
            int found = static_cast<int>(s.lastIndexOf(sub, from));
            if (found < 0)
                return db::Value(std::int64_t{0});
            if (k == occ - 1)
                return db::Value(static_cast<std::int64_t>(found + 1));
            from = found - 1;
        }
    }
    return db::Value(std::int64_t{0});
}

db::Value trim(const Args& a, bool leading, bool trailing)
{
    if (a[0].isNull() || (a.size() > 1 && a[1].isNull()))
        return {};
    QString s = qtext(a[0]);
    QString set = a.size() > 1 ? qtext(a[1]) : QStringLiteral(" ");
    qsizetype b = 0, e = s.size();
    if (leading)
        while (b < e && set.contains(s[b]))
            ++b;
    if (trailing)
        while (e > b && set.contains(s[e - 1]))
            --e;
    return textResult(s.mid(b, e - b));
}

db::Value fnTrim(SqliteConnection&, const Args& a) { return trim(a, true, true); }
db::Value fnLtrim(SqliteConnection&, const Args& a) { return trim(a, true, false); }
db::Value fnRtrim(SqliteConnection&, const Args& a) { return trim(a, false, true); }

db::Value fnReplace(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    QString s = qtext(a[0]);
    if (a[1].isNull())
        return textResult(s);
    QString repl = a.size() > 2 ? qtext(a[2]) : QString();
    return textResult(s.replace(qtext(a[1]), repl));
}

// TRANSLATE(text, from, to): each character of from found in text becomes the character at its
// place in to, or goes where to is shorter; a NULL argument (an empty text) gives NULL.
db::Value fnTranslate(SqliteConnection&, const Args& a)
{
    if (a[0].isNull() || a[1].isNull() || a[2].isNull())
        return {};
    const std::u32string from = qtext(a[1]).toStdU32String(), to = qtext(a[2]).toStdU32String();
    std::u32string out;
    for (char32_t c : qtext(a[0]).toStdU32String()) {
        const auto at = from.find(c); // the first place decides, as in Oracle
        if (at == std::u32string::npos)
            out += c;
        else if (at < to.size())
            out += to[at];
    }
    return textResult(QString::fromStdU32String(out));
}

db::Value fnRegexpLike(SqliteConnection&, const Args& a) { return regexpLike(a); }
db::Value fnRegexpReplace(SqliteConnection&, const Args& a) { return regexpReplace(a); }
db::Value fnRegexpSubstr(SqliteConnection&, const Args& a) { return regexpSubstr(a); }
db::Value fnRegexpInstr(SqliteConnection&, const Args& a) { return regexpInstr(a); }
db::Value fnRegexpCount(SqliteConnection&, const Args& a) { return regexpCount(a); }

// BITAND: the bits two whole numbers have in common.
db::Value fnBitand(SqliteConnection&, const Args& a)
{
    if (a[0].isNull() || a[1].isNull())
        return {};
    const auto whole = [](const db::Value& v) {
        const double d = std::trunc(*oracle::toNumber(v));
        if (std::fabs(d) >= 9.2e18)
            throw DatabaseError("ORA-01426: numeric overflow", 1426);
        return static_cast<std::int64_t>(d);
    };
    return db::Value(whole(a[0]) & whole(a[1]));
}

db::Value fnLength(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    if (a[0].isBlob())
        return db::Value(static_cast<std::int64_t>(std::get<db::Blob>(a[0].storage()).bytes.size()));
    return db::Value(static_cast<std::int64_t>(qtext(a[0]).size()));
}

db::Value fnUpper(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    return db::Value(oracle::upper(*oracle::toText(a[0])));
}

db::Value fnLower(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    return db::Value(oracle::lower(*oracle::toText(a[0])));
}

// INITCAP: the first letter of each word in capitals, the others in small letters; words are
// separated by anything that is neither a letter nor a digit.
db::Value fnInitcap(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    QString s = qtext(a[0]);
    bool inWord = false;
    for (auto& ch : s) {
        ch = inWord ? ch.toLower() : ch.toUpper();
        inWord = ch.isLetterOrNumber();
    }
    return textResult(s);
}

// LIKE as Oracle does it: case-sensitive, '%' any run of characters, '_' one character.
// Iterative matching with one backtrack point, so that no pattern takes more than
// (pattern length x text length) steps.
bool likeMatch(const std::u32string& pattern, const std::u32string& s, char32_t esc)
{
    enum Kind { Literal, One, Any };
    struct Item {
        Kind kind;
        char32_t c;
    };
    std::vector<Item> p;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char32_t c = pattern[i];
        if (esc && c == esc) {
            if (i + 1 >= pattern.size())
                throw DatabaseError("ORA-01424: missing or illegal character following the escape character");
            p.push_back({Literal, pattern[++i]});
        } else if (c == U'%') {
            if (p.empty() || p.back().kind != Any)
                p.push_back({Any, 0});
        } else if (c == U'_') {
            p.push_back({One, 0});
        } else {
            p.push_back({Literal, c});
        }
    }
    std::size_t pi = 0, si = 0, starP = std::string::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi].kind == Any) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && (p[pi].kind == One || p[pi].c == s[si])) {
            ++pi;
            ++si;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == Any)
        ++pi;
    return pi == p.size();
}

db::Value fnLike(SqliteConnection&, const Args& a)
{
    // The engine calls like(pattern, text[, escape]).
    if (a[0].isNull() || a[1].isNull() || (a.size() > 2 && a[2].isNull()))
        return {};
    std::u32string p = qtext(a[0]).toStdU32String(), s = qtext(a[1]).toStdU32String();
    char32_t esc = 0;
    if (a.size() > 2) {
        std::u32string e = qtext(a[2]).toStdU32String();
        if (e.size() != 1)
            throw DatabaseError("ORA-01425: escape character must be character string of length 1");
        esc = e[0];
    }
    return db::Value(likeMatch(p, s, esc));
}

db::Value extreme(const Args& a, int sign)
{
    for (const auto& v : a)
        if (v.isNull())
            return {};
    std::size_t best = 0;
    for (std::size_t i = 1; i < a.size(); ++i)
        if (compareAs(a[0], a[i], a[best]) == sign)
            best = i;
    if (isNumeric(a[0]) && !isNumeric(a[best]))
        return number(*oracle::toNumber(a[best]));
    if (!isNumeric(a[0]) && isNumeric(a[best]))
        return db::Value(*oracle::toText(a[best]));
    return a[best];
}

db::Value fnGreatest(SqliteConnection&, const Args& a) { return extreme(a, 1); }
db::Value fnLeast(SqliteConnection&, const Args& a) { return extreme(a, -1); }

db::Value fnMod(SqliteConnection&, const Args& a)
{
    if (a[0].isNull() || a[1].isNull())
        return {};
    if (a[0].isInteger() && a[1].isInteger()) {
        auto m = std::get<std::int64_t>(a[0].storage()), n = std::get<std::int64_t>(a[1].storage());
        if (n == 0)
            return db::Value(m);
        if (n == -1)
            return db::Value(std::int64_t{0});
        return db::Value(m % n);
    }
    double m = *oracle::toNumber(a[0]), n = *oracle::toNumber(a[1]);
    if (n == 0)
        return number(m);
    // On the decimal values: MOD(0.3, 0.1) is 0.
    const int places = std::max(oracle::decimalsOf(m), oracle::decimalsOf(n));
    const double scale = std::pow(10.0, places);
    if (places <= 18 && std::fabs(m) * scale < 9e15 && std::fabs(n) * scale < 9e15) {
        const auto x = static_cast<std::int64_t>(std::llround(m * scale));
        const auto y = static_cast<std::int64_t>(std::llround(n * scale));
        if (y != 0)
            return number(static_cast<double>(x % y) / scale);
    }
    return number(oracle::decimal15(m - n * std::trunc(oracle::decimal15(m / n))));
}

// ABS of a text reads it by the session's decimal mark ('-2,5' is 2,5, not SQLite's 2).
db::Value fnAbs(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    if (a[0].isInteger() && std::get<std::int64_t>(a[0].storage()) != std::numeric_limits<std::int64_t>::min())
        return db::Value(std::abs(std::get<std::int64_t>(a[0].storage())));
    return number(std::fabs(*oracle::toNumber(a[0])));
}
db::Value fnCeil(SqliteConnection&, const Args& a)
{
    return a[0].isNull() ? db::Value() : number(std::ceil(oracle::decimal15(*oracle::toNumber(a[0]))));
}
db::Value fnFloor(SqliteConnection&, const Args& a)
{
    return a[0].isNull() ? db::Value() : number(std::floor(oracle::decimal15(*oracle::toNumber(a[0]))));
}
db::Value fnSign(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    double v = *oracle::toNumber(a[0]);
    return db::Value(static_cast<std::int64_t>(v > 0 ? 1 : (v < 0 ? -1 : 0)));
}
db::Value fnPower(SqliteConnection&, const Args& a)
{
    if (a[0].isNull() || a[1].isNull())
        return {};
    return number(std::pow(*oracle::toNumber(a[0]), *oracle::toNumber(a[1])));
}

db::Value fnChr(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    int code = intArg(a[0]);
    if (code < 0 || code > 0x10FFFF)
        throw DatabaseError("ORA-01428: argument '" + std::to_string(code) + "' is out of range");
    char32_t c = static_cast<char32_t>(code);
    return textResult(QString::fromUcs4(&c, 1));
}

db::Value fnAscii(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    std::u32string s = qtext(a[0]).toStdU32String();
    return s.empty() ? db::Value() : db::Value(static_cast<std::int64_t>(s[0]));
}

db::Value fnAddMonths(SqliteConnection&, const Args& a)
{
    if (a[0].isNull() || a[1].isNull())
        return {};
    double days = *oracle::toNumber(a[0]);
    int n = intArg(a[1]);
    oracle::Civil c = oracle::toCivil(days);
    bool lastDay = c.day == oracle::daysInMonth(c.year, c.month);
    const long long m = static_cast<long long>(c.year) * 12 + (c.month - 1) + n;
    if (m < 12 || m >= 10000LL * 12)
        throw DatabaseError("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    c.year = static_cast<int>(m / 12);
    c.month = static_cast<int>(m % 12) + 1;
    int dim = oracle::daysInMonth(c.year, c.month);
    if (lastDay || c.day > dim)
        c.day = dim;
    return db::Value(oracle::fromCivil(c));
}

// EXTRACT(field FROM date), as the rewriter writes it: ORA_EXTRACT('FIELD', date). A DATE has
// no time fields for EXTRACT (Oracle: ORA-30076).
db::Value fnExtract(SqliteConnection&, const Args& a)
{
    const std::string field = oracle::toText(a[0]).value_or("");
    if (field == "HOUR" || field == "MINUTE" || field == "SECOND")
        throw DatabaseError("ORA-30076: invalid extract field for extract source");
    if (a[1].isNull())
        return {};
    const double days = a[1].isText() ? oracle::parseDate(*oracle::toText(a[1]), "") : *oracle::toNumber(a[1]);
    const oracle::Civil c = oracle::toCivil(days);
    return db::Value(static_cast<std::int64_t>(field == "YEAR" ? c.year : (field == "MONTH" ? c.month : c.day)));
}

db::Value fnLastDay(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    oracle::Civil c = oracle::toCivil(*oracle::toNumber(a[0]));
    c.day = oracle::daysInMonth(c.year, c.month);
    return db::Value(oracle::fromCivil(c));
}

db::Value fnMonthsBetween(SqliteConnection&, const Args& a)
{
    if (a[0].isNull() || a[1].isNull())
        return {};
    return number(oracle::decimal15(oracle::monthsBetween(*oracle::toNumber(a[0]), *oracle::toNumber(a[1]))));
}

// LN and SQRT outside their domain are refused, as Oracle refuses them (the engine's give NULL).
db::Value fnLn(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    const double v = *oracle::toNumber(a[0]);
    if (v <= 0)
        throw DatabaseError("ORA-01428: argument '" + oracle::numberText(v) + "' is out of range", 1428);
    return number(oracle::decimal15(std::log(v)));
}
db::Value fnSqrt(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    const double v = *oracle::toNumber(a[0]);
    if (v < 0)
        throw DatabaseError("ORA-01428: argument '" + oracle::numberText(v) + "' is out of range", 1428);
    return number(oracle::decimal15(std::sqrt(v)));
}

// NEXT_DAY(date, name): the name in the session's date language.
db::Value fnNextDay(SqliteConnection& conn, const Args& a)
{
    if (a[0].isNull() || a[1].isNull())
        return {};
    return db::Value(
        oracle::nextDay(*oracle::toNumber(a[0]), oracle::toText(a[1]).value_or(""), dialectState(conn).nls.language));
}

db::Value fnSysdate(SqliteConnection& conn, const Args&)
{
    auto& st = dialectState(conn);
    return db::Value(st.statementTime != 0 ? st.statementTime : st.dialect->now());
}

db::Value fnUser(SqliteConnection& conn, const Args&) { return db::Value(dialectState(conn).user); }

db::Value fnConcat(SqliteConnection&, const Args& a)
{
    std::string out;
    for (const auto& v : a)
        if (auto t = oracle::toText(v))
            out += *t;
    if (out.empty())
        return {};
    return db::Value(std::move(out));
}

db::Value fnDiv(SqliteConnection&, const Args& a)
{
    for (const auto& v : a)
        if (v.isNull())
            return {};
    double r = *oracle::toNumber(a[0]);
    for (std::size_t i = 1; i < a.size(); ++i) {
        double d = *oracle::toNumber(a[i]);
        if (d == 0)
            throw DatabaseError("ORA-01476: divisor is equal to zero");
        r = oracle::quotient(r / d);
    }
    return number(r);
}

// ORA_DAYS(d1, d2): the days from d2 to d1, as whole seconds over 86,400 (a date's day number
// holds its time of day only to about a millionth of a second).
db::Value fnDays(SqliteConnection&, const Args& a)
{
    const auto to = oracle::toNumber(a[0]), from = oracle::toNumber(a[1]);
    if (!to || !from)
        return {};
    const double seconds = std::round((*to - *from) * 86400.0);
    return number(oracle::quotient(seconds / 86400.0));
}

db::Value fnCall(SqliteConnection& conn, const Args& a)
{
    std::string name = *oracle::toText(a[0]);
    auto& st = dialectState(conn);
    const FunctionFn* fn = st.dialect->routines().findFunction(name);
    if (!fn)
        throw DatabaseError("ORA-00904: " + name + ": invalid identifier");
    RoutineContext ctx(conn, name, Args(a.begin() + 1, a.end()), {}, {});
    // A function runs inside the statement that calls it: its COMMIT cannot end the caller's
    // transaction (a no-op), its ROLLBACK is refused.
    st.frames.push_back(BlockFrame{});
    struct Pop {
        DialectState& st;
        ~Pop() { st.frames.pop_back(); }
    } pop{st};
    return (*fn)(ctx);
}

std::string sequenceName(SqliteConnection& conn, const std::string& written)
{
    auto name = resolveSequence(conn, written);
    if (!name)
        throw DatabaseError("ORA-02289: sequence does not exist: " + written);
    return *name;
}

db::Value fnNextval(SqliteConnection& conn, const Args& a)
{
    // Stepping a sequence writes: refused as any write while the handle is read-only.
    if (conn.readOnly())
        throw DatabaseError("ORA-01456: may not perform insert/delete/update operation inside a READ ONLY "
                            "transaction (a sequence's NEXTVAL)");
    std::string name = sequenceName(conn, *oracle::toText(a[0]));
    auto& st = dialectState(conn);
    std::int64_t v = st.sequences->next(name);
    st.currval[name] = v;
    return db::Value(v);
}

db::Value fnCurrval(SqliteConnection& conn, const Args& a)
{
    std::string name = sequenceName(conn, *oracle::toText(a[0]));
    auto& st = dialectState(conn);
    auto it = st.currval.find(name);
    if (it == st.currval.end())
        throw DatabaseError("ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session");
    return db::Value(it->second);
}

db::Value fnCharToRowid(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    double v = *oracle::toNumber(a[0]);
    if (!(std::fabs(v) < 9.2e18))
        throw DatabaseError("ORA-01410: invalid ROWID");
    return db::Value(static_cast<std::int64_t>(v));
}

db::Value fnRowidToChar(SqliteConnection&, const Args& a)
{
    if (a[0].isNull())
        return {};
    return db::Value(*oracle::toText(a[0]));
}

// ORA_FIT(value, kind, size, scale, column): the column's name NULL for a CAST, which names none.
db::Value fnFit(SqliteConnection& conn, const Args& a)
{
    const auto kind = oracle::toText(a[1]);
    if (!kind)
        throw DatabaseError("ORA_FIT takes the kind of the column");
    return fitColumn(a[0], *kind, intArg(a[2]), intArg(a[3]), oracle::toText(a[4]).value_or(""),
                     dialectState(conn).nls);
}

struct Registration {
    SqliteConnection* conn;
    Fn fn;
};

void call(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* reg = static_cast<Registration*>(sqlite3_user_data(ctx));
    // The argument lists are kept per nesting level (a routine's statements call functions too),
    // so that a call, one per row and column, allocates no list.
    thread_local std::deque<Args> lists; // references stay valid as it grows
    thread_local std::size_t depth = 0;
    if (lists.size() <= depth)
        lists.resize(depth + 1);
    struct Level {
        std::size_t& depth;
        ~Level() { --depth; }
    } level{++depth};
    Args& args = lists[depth - 1];
    try {
        args.clear();
        for (int i = 0; i < argc; ++i)
            args.push_back(fromSqlite(argv[i]));
        toSqlite(ctx, reg->fn(*reg->conn, args));
    } catch (const std::exception& e) {
        // Kept so that the statement's caller gets the routine's own error (its type and code).
        dialectState(*reg->conn).pending = std::current_exception();
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// A package function called from SQL (ORA_CALL('NAME', args...)): the function is found by its
// name once per statement (the name is a constant of the statement, kept with it by the engine)
// and again only when the registry changed.
struct ResolvedCall {
    std::uint64_t version;
    const FunctionFn* fn;
    std::string name;
};

void callRoutine(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* reg = static_cast<Registration*>(sqlite3_user_data(ctx));
    try {
        auto& st = dialectState(*reg->conn);
        const RoutineRegistry& routines = st.dialect->routines();
        const std::uint64_t version = routines.version();
        const FunctionFn* fn = nullptr;
        std::string name;
        if (const auto* kept = static_cast<const ResolvedCall*>(sqlite3_get_auxdata(ctx, 0));
            kept && kept->version == version) {
            fn = kept->fn;
            name = kept->name;
        } else {
            name = oracle::toText(fromSqlite(argv[0])).value_or("");
            fn = routines.findFunction(name);
            if (!fn)
                throw DatabaseError("ORA-00904: " + name + ": invalid identifier");
            // The engine keeps it while the argument stays the same (it may drop it at once).
            sqlite3_set_auxdata(ctx, 0, new ResolvedCall{version, fn, name},
                                [](void* p) { delete static_cast<ResolvedCall*>(p); });
        }
        Args args;
        args.reserve(static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
        for (int i = 1; i < argc; ++i)
            args.push_back(fromSqlite(argv[i]));
        RoutineContext rc(*reg->conn, name, std::move(args), {}, {});
        // A function runs inside the statement that calls it: its COMMIT cannot end the caller's
        // transaction (a no-op), its ROLLBACK is refused.
        st.frames.push_back(BlockFrame{});
        struct Pop {
            DialectState& st;
            ~Pop() { st.frames.pop_back(); }
        } pop{st};
        toSqlite(ctx, (*fn)(rc));
    } catch (const std::exception& e) {
        // Kept so that the statement's caller gets the routine's own error (its type and code).
        dialectState(*reg->conn).pending = std::current_exception();
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The characters of a text as LENGTH counts them (UTF-16 units, as QString does), read from the
// engine's UTF-8 bytes; -1 when they are not well-formed UTF-8 (then the general path decides).
long long utf16Length(const unsigned char* p, int n)
{
    long long units = 0;
    for (int i = 0; i < n;) {
        const unsigned char c = p[i];
        int extra = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c < 0x80) {
            ++i;
            ++units;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return -1;
        }
        if (n - i <= extra)
            return -1;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return -1;
        for (int k = 2; k <= extra; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return -1;
        i += extra + 1;
        units += extra == 3 ? 2 : 1;
    }
    return units;
}

// LENGTH of a text or a blob without a copy of it: the size triggers call it for every text
// column of every row written. Numbers (counted on their Oracle text) and malformed text take
// the general path.
void lengthOf(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_BLOB:
        sqlite3_result_int64(ctx, sqlite3_value_bytes(v));
        return;
    case SQLITE_TEXT: {
        const unsigned char* p = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        const long long units = p ? utf16Length(p, n) : -1;
        if (units == 0)
            sqlite3_result_null(ctx); // '' is NULL
        else if (units > 0)
            sqlite3_result_int64(ctx, units);
        else
            call(ctx, argc, argv);
        return;
    }
    default:
        call(ctx, argc, argv);
    }
}

// Whether an engine value is NULL as Oracle sees it ('' is NULL).
bool nullValue(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_NULL || (t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

// NVL without a copy of its arguments: the first that is not NULL, as the engine holds it.
void nvlDirect(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = nullValue(argv[0]) ? argv[1] : argv[0];
    if (nullValue(v))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, v);
}

// || over the engine's values: texts appended from the engine's own bytes, numbers written as
// Oracle writes them, NULL as ''.
void concatDirect(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    thread_local std::string out;
    out.clear();
    for (int i = 0; i < argc; ++i) {
        sqlite3_value* v = argv[i];
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER: {
            char buf[24];
            const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(sqlite3_value_int64(v)));
            out.append(buf, static_cast<std::size_t>(n));
            break;
        }
        case SQLITE_FLOAT:
            out += oracle::sessionNumberText(sqlite3_value_double(v));
            break;
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
            if (p)
                out.append(p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
            break;
        }
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            if (p)
                out.append(p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
        }
        }
    }
    if (out.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// LISTAGG as the rewriter writes it: ORA_LISTAGG(value, separator, key, 'A'|'D', ...). The rows'
// texts are kept with their keys and joined in the keys' order when the group ends (NULL keys
// last ascending, first descending, as Oracle orders them); past 4,000 bytes, ORA-01489.
struct ListaggState {
    struct Row {
        std::vector<db::Value> keys;
        std::string text;
    };
    std::vector<Row> rows;
    std::vector<bool> descending;
    std::string separator;
};

ListaggState** listaggState(sqlite3_context* ctx, bool create)
{
    const int size = create ? sizeof(ListaggState*) : 0; // NOLINT(bugprone-sizeof-expression): a pointer slot
    return static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, size));
}

int compareKeys(const db::Value& a, const db::Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? 1 : -1); // NULL after any value
    if (isNumeric(a) && isNumeric(b)) {
        const double x = *oracle::toNumber(a), y = *oracle::toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const std::string x = oracle::toText(a).value_or(""), y = oracle::toText(b).value_or("");
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* reg = static_cast<Registration*>(sqlite3_user_data(ctx));
    try {
        ListaggState** slot = listaggState(ctx, true);
        if (!slot)
            return sqlite3_result_error_nomem(ctx);
        if (!*slot) {
            *slot = new ListaggState;
            if (argc > 1)
                (*slot)->separator = oracle::toText(fromSqlite(argv[1])).value_or("");
            for (int k = 3; k < argc; k += 2)
                (*slot)->descending.push_back(oracle::toText(fromSqlite(argv[k])).value_or("A") == "D");
        }
        auto text = oracle::toText(fromSqlite(argv[0]));
        if (!text)
            return; // NULL values are left out
        ListaggState::Row row;
        for (int k = 2; k < argc; k += 2)
            row.keys.push_back(fromSqlite(argv[k]));
        row.text = std::move(*text);
        (*slot)->rows.push_back(std::move(row));
    } catch (const std::exception& e) {
        dialectState(*reg->conn).pending = std::current_exception();
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void listaggFinal(sqlite3_context* ctx)
{
    auto* reg = static_cast<Registration*>(sqlite3_user_data(ctx));
    ListaggState** slot = listaggState(ctx, false);
    std::unique_ptr<ListaggState> st(slot ? *slot : nullptr);
    if (!st || st->rows.empty())
        return sqlite3_result_null(ctx);
    try {
        std::stable_sort(st->rows.begin(), st->rows.end(), [&](const auto& x, const auto& y) {
            for (std::size_t k = 0; k < x.keys.size() && k < st->descending.size(); ++k) {
                int c = compareKeys(x.keys[k], y.keys[k]);
                if (c != 0)
                    return st->descending[k] ? c > 0 : c < 0;
            }
            return false;
        });
        std::string out;
        for (std::size_t k = 0; k < st->rows.size(); ++k) {
            if (k > 0)
                out += st->separator;
            out += st->rows[k].text;
            if (out.size() > 4000)
                throw DatabaseError("ORA-01489: result of string concatenation is too long");
        }
        sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    } catch (const std::exception& e) {
        dialectState(*reg->conn).pending = std::current_exception();
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void destroy(void* p) { delete static_cast<Registration*>(p); }

} // namespace

void registerOracleFunctions(SqliteConnection& conn)
{
    struct Def {
        const char* name;
        int minArgs, maxArgs; // maxArgs -1: any number
        Fn fn;
        bool deterministic;
        void (*direct)(sqlite3_context*, int, sqlite3_value**) = nullptr; // instead of call
    };
    static const Def defs[] = {
        {"NVL", 2, 2, fnNvl, true, nvlDirect},
        {"NVL2", 3, 3, fnNvl2, true},
        {"DECODE", -1, -1, fnDecode, true},
        {"TRUNC", 1, 2, fnTrunc, true},
        {"ROUND", 1, 2, fnRound, true},
        {"TO_CHAR", 1, 3, fnToChar, true},
        {"TO_DATE", 1, 3, fnToDate, true},
        {"ORA_DATETEXT", 1, 1, fnDateText, true},
        {"ORA_DATETEXT_IF", 2, 2, fnDateTextIf, true},
        {"ORA_ONE", 2, 2, fnOne, true},
        {"TO_NUMBER", 1, 3, fnToNumber, true},
        {"LPAD", 2, 3, fnLpad, true},
        {"RPAD", 2, 3, fnRpad, true},
        {"SUBSTR", 2, 3, fnSubstr, true},
        {"INSTR", 2, 4, fnInstr, true},
        {"TRIM", 1, 2, fnTrim, true},
        {"LTRIM", 1, 2, fnLtrim, true},
        {"RTRIM", 1, 2, fnRtrim, true},
        {"REPLACE", 2, 3, fnReplace, true},
        {"TRANSLATE", 3, 3, fnTranslate, true},
        {"BITAND", 2, 2, fnBitand, true},
        {"REGEXP_LIKE", 2, 3, fnRegexpLike, true},
        {"REGEXP_REPLACE", 2, 6, fnRegexpReplace, true},
        {"REGEXP_SUBSTR", 2, 6, fnRegexpSubstr, true},
        {"REGEXP_INSTR", 2, 7, fnRegexpInstr, true},
        {"REGEXP_COUNT", 2, 4, fnRegexpCount, true},
        {"LENGTH", 1, 1, fnLength, true, lengthOf},
        {"UPPER", 1, 1, fnUpper, true},
        {"LOWER", 1, 1, fnLower, true},
        {"INITCAP", 1, 1, fnInitcap, true},
        {"LIKE", 2, 3, fnLike, true},
        {"GREATEST", -1, -1, fnGreatest, true},
        {"LEAST", -1, -1, fnLeast, true},
        {"MOD", 2, 2, fnMod, true},
        {"ABS", 1, 1, fnAbs, true},
        {"CEIL", 1, 1, fnCeil, true},
        {"FLOOR", 1, 1, fnFloor, true},
        {"SIGN", 1, 1, fnSign, true},
        {"POWER", 2, 2, fnPower, true},
        {"CHR", 1, 1, fnChr, true},
        {"ASCII", 1, 1, fnAscii, true},
        {"ADD_MONTHS", 2, 2, fnAddMonths, true},
        {"LAST_DAY", 1, 1, fnLastDay, true},
        {"MONTHS_BETWEEN", 2, 2, fnMonthsBetween, true},
        {"NEXT_DAY", 2, 2, fnNextDay, false},
        {"LN", 1, 1, fnLn, true},
        {"SQRT", 1, 1, fnSqrt, true},
        {"ORA_EXTRACT", 2, 2, fnExtract, true},
        {"SYSDATE", 0, 0, fnSysdate, false},
        {"ORA_USER", 0, 0, fnUser, false},
        {"ORA_CONCAT", -1, -1, fnConcat, true, concatDirect},
        {"ORA_DIV", -1, -1, fnDiv, true},
        {"ORA_DAYS", 2, 2, fnDays, true},
        {"ORA_CALL", -1, -1, fnCall, false, callRoutine},
        {"ORA_NEXTVAL", 1, 1, fnNextval, false},
        {"ORA_CURRVAL", 1, 1, fnCurrval, false},
        {"CHARTOROWID", 1, 1, fnCharToRowid, true},
        {"ROWIDTOCHAR", 1, 1, fnRowidToChar, true},
        {"ORA_FIT", 5, 5, fnFit, true},
    };
    if (sqlite3_create_function_v2(conn.handle(), "ORA_LISTAGG", -1, SQLITE_UTF8, new Registration{&conn, nullptr},
                                   nullptr, &listaggStep, &listaggFinal, &destroy) != SQLITE_OK)
        throw DatabaseError("cannot register function ORA_LISTAGG");
    for (const auto& d : defs) {
        auto add = [&](int nargs) {
            int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
            auto* reg = new Registration{&conn, d.fn};
            if (sqlite3_create_function_v2(conn.handle(), d.name, nargs, flags, reg, d.direct ? d.direct : &call,
                                           nullptr, nullptr, &destroy) != SQLITE_OK)
                throw DatabaseError(std::string("cannot register function ") + d.name);
        };
        if (d.minArgs < 0)
            add(-1);
        else
            for (int n = d.minArgs; n <= d.maxArgs; ++n)
                add(n);
    }
}

} // namespace kovra::sqlite
