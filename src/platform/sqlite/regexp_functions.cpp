/*
 * Answers Oracle's regular expression calls with Qt's engine over UTF-16 text. Each function reads
 * its arguments by index, texts through textArg and whole numbers through countArg, takes the
 * pattern from a per-thread cache and matches from a position that starts at 1. A NULL count
 * leaves countArg as a NullArgument exception, which the functions that read counts catch and turn
 * into a NULL result. Counts out of range, unknown match letters and malformed patterns are raised
 * as DatabaseError.
 */
#include "platform/sqlite/regexp_functions.h"

#include "platform/db/errors.h"
#include "platform/oracle_sql/oracle_text.h"

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

namespace kovra::sqlite {

namespace {

using Args = std::vector<db::Value>;

// The argument as a text (NULL for NULL: Oracle's empty text).
std::optional<QString> textArg(const Args& a, std::size_t i)
{
    // A missing argument reads as NULL, so optional texts need no check of their own. Other kinds
    // are matched by their text: the number 0.5 as .5.
    if (i >= a.size() || a[i].isNull())
        return std::nullopt;
    auto t = oracle::toText(a[i]);
    if (!t || t->empty())
        return std::nullopt;
    return QString::fromStdString(*t);
}

// A whole-number argument at least `least`, or Oracle's refusal; `fallback` where it is not given.
// A NULL one makes the function's answer NULL.
struct NullArgument {};
long long countArg(const Args& a, std::size_t i, long long fallback, long long least, const char* what)
{
    if (i >= a.size())
        return fallback;
    if (a[i].isNull())
        throw NullArgument{};
    // The fraction is cut before the range check: 2.9 counts as 2, and 0.5 becomes 0, which is
    // refused where the least is 1.
    const double d = std::trunc(*oracle::toNumber(a[i]));
    // Written as a negated >= so that NaN, which fails every comparison, is refused too. The upper
    // limit keeps the later casts to int in range.
    if (!(d >= static_cast<double>(least)) || d > 2147483647.0)
        throw DatabaseError("ORA-01428: argument '" + oracle::numberText(d) + "' is out of range (" + what + ")", 1428);
    return static_cast<long long>(d);
}

// The match parameter: 'i' and 'c' (the last one given counts), 'n', 'm' and 'x'.
QRegularExpression::PatternOptions options(const Args& a, std::size_t i)
{
    QRegularExpression::PatternOptions o = QRegularExpression::NoPatternOption;
    const auto text = textArg(a, i);
    if (!text)
        return o;
    for (QChar c : *text) {
        switch (c.unicode()) {
        case 'i':
            o |= QRegularExpression::CaseInsensitiveOption;
            break;
        case 'c':
            // Takes back an earlier 'i': 'ic' is case-sensitive, 'ci' is not.
            o &= ~QRegularExpression::PatternOptions(QRegularExpression::CaseInsensitiveOption);
            break;
        case 'n':
            o |= QRegularExpression::DotMatchesEverythingOption;
            break;
        case 'm':
            o |= QRegularExpression::MultilineOption;
            break;
        case 'x':
            o |= QRegularExpression::ExtendedPatternSyntaxOption;
            break;
        default:
            throw DatabaseError(
                "ORA-01760: illegal argument for function (match parameter '" + text->toStdString() + "')", 1760);
        }
    }
    return o;
}

// The pattern compiled once per thread and form (a label's statement runs for every box); a
// pattern that is none is refused in Oracle's words.
const QRegularExpression& compiled(const QString& pattern, QRegularExpression::PatternOptions o)
{
    thread_local std::unordered_map<std::string, QRegularExpression> cache;
    // The options lead the key, so that one pattern used with and without 'i' has two entries.
    const std::string key = std::to_string(static_cast<int>(o)) + ':' + pattern.toStdString();
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // Makes \w, \d and the like follow Unicode properties, so that accented letters count as word
    // characters.
    QRegularExpression re(pattern, o | QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid()) {
        const QString why = re.errorString();
        const std::string shown = " (" + why.toStdString() + ")";
        // The Oracle error is chosen by words in the engine's message. The first test that fits
        // wins, and whatever fits none ends as ORA-12728.
        if (why.contains("parenthes", Qt::CaseInsensitive))
            throw DatabaseError("ORA-12725: unmatched parentheses in regular expression" + shown, 12725);
        if (why.contains("]") || why.contains("character class", Qt::CaseInsensitive))
            throw DatabaseError("ORA-12726: unmatched bracket in regular expression" + shown, 12726);
        if (why.contains("subpattern", Qt::CaseInsensitive) || why.contains("reference", Qt::CaseInsensitive))
            throw DatabaseError("ORA-12727: invalid back reference in regular expression" + shown, 12727);
        throw DatabaseError("ORA-12728: invalid range in regular expression" + shown, 12728);
    }
    // The whole cache goes once it holds 64 patterns, which bounds its memory. References returned
    // earlier die with it, so a caller must not keep one across another call of compiled.
    if (cache.size() >= 64)
        cache.clear();
    return cache.emplace(key, std::move(re)).first->second;
}

db::Value textResult(const QString& s)
{
    // Oracle has no empty text apart from NULL, so an empty result becomes NULL.
    if (s.isEmpty())
        return {};
    return db::Value(s.toStdString());
}

// The occurrence-th match at or after the position (1 is the text's first character).
QRegularExpressionMatch nthMatch(const QRegularExpression& re, const QString& source, long long position,
                                 long long occurrence)
{
    if (position > source.size())
        return {};
    // The search starts at an offset in the whole text instead of on a cut copy, so captured
    // positions count from its beginning: 'an' in 'banana' from position 3 is found at index 3,
    // which regexpInstr reports as 4.
    auto it = re.globalMatch(source, static_cast<qsizetype>(position - 1));
    QRegularExpressionMatch m;
    for (long long k = 0; k < occurrence; ++k) {
        if (!it.hasNext())
            return {};
        m = it.next();
    }
    return m;
}

} // namespace

db::Value regexpLike(const Args& a)
{
    const auto source = textArg(a, 0), pattern = textArg(a, 1);
    if (!source || !pattern)
        return {};
    // One match anywhere in the text is enough, unless the pattern itself is anchored. The answer
    // is 1 or 0, and NULL when the text or the pattern is NULL.
    return db::Value(static_cast<std::int64_t>(compiled(*pattern, options(a, 2)).match(*source).hasMatch() ? 1 : 0));
}

db::Value regexpReplace(const Args& a)
try {
    const auto source = textArg(a, 0), pattern = textArg(a, 1);
    if (!source)
        return {};
    // The counts are read before the pattern is tested for NULL, so a bad position is refused even
    // where the text would come back unchanged.
    const long long position = countArg(a, 3, 1, 1, "position");
    const long long occurrence = countArg(a, 4, 0, 0, "occurrence");
    if (!pattern)
        return textResult(*source);
    const QRegularExpression& re = compiled(*pattern, options(a, 5));
    // A NULL or missing replacement is the empty text: the matches are deleted.
    const QString replacement = textArg(a, 2).value_or(QString());
    if (position > source->size())
        return textResult(*source);
    // Text before the position is copied untouched. From here on, done marks how much of the
    // source is already accounted for in out.
    QString out = source->left(static_cast<qsizetype>(position - 1));
    qsizetype done = position - 1;
    long long seen = 0;
    auto it = re.globalMatch(*source, done);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Occurrence 0 replaces every match. A skipped match does not move done, so its text is
        // copied along with the next piece: 'a1b2' with '[0-9]', '#' and occurrence 2 skips '1',
        // then copies 'a1b' and adds '#', giving 'a1b#'.
        if (occurrence != 0 && ++seen != occurrence)
            continue;
        out += source->mid(done, m.capturedStart() - done);
        // \1 to \9 give the sub-expressions, \\ a backslash.
        for (qsizetype k = 0; k < replacement.size(); ++k) {
            const QChar c = replacement[k];
            if (c == '\\' && k + 1 < replacement.size()) {
                const QChar next = replacement[k + 1];
                // One digit is read, so \12 is group 1 followed by a 2. \0 and a backslash before
                // other characters are copied as written.
                if (next.isDigit() && next != '0') {
                    out += m.captured(next.digitValue());
                    ++k;
                    continue;
                }
                if (next == '\\') {
                    out += '\\';
                    ++k;
                    continue;
                }
            }
            out += c;
        }
        done = m.capturedEnd();
        if (occurrence != 0)
            break;
    }
    out += source->mid(done);
    return textResult(out);
} catch (const NullArgument&) {
    return {};
}

db::Value regexpSubstr(const Args& a)
try {
    const auto source = textArg(a, 0), pattern = textArg(a, 1);
    const long long position = countArg(a, 2, 1, 1, "position");
    const long long occurrence = countArg(a, 3, 1, 1, "occurrence");
    const long long subexpression = countArg(a, 5, 0, 0, "subexpression");
    if (!source || !pattern)
        return {};
    const QRegularExpression& re = compiled(*pattern, options(a, 4));
    if (subexpression > 9)
        throw DatabaseError("ORA-01428: argument '" + std::to_string(subexpression) + "' is out of range", 1428);
    const auto m = nthMatch(re, *source, position, occurrence);
    // A group number beyond the last one captured gives NULL, as a missing match does.
    if (!m.hasMatch() || subexpression > m.lastCapturedIndex())
        return {};
    return textResult(m.captured(static_cast<int>(subexpression)));
} catch (const NullArgument&) {
    return {};
}

db::Value regexpInstr(const Args& a)
try {
    const auto source = textArg(a, 0), pattern = textArg(a, 1);
    const long long position = countArg(a, 2, 1, 1, "position");
    const long long occurrence = countArg(a, 3, 1, 1, "occurrence");
    const long long after = countArg(a, 4, 0, 0, "return option");
    const long long subexpression = countArg(a, 6, 0, 0, "subexpression");
    if (!source || !pattern)
        return {};
    const QRegularExpression& re = compiled(*pattern, options(a, 5));
    if (after > 1)
        throw DatabaseError("ORA-01428: argument '" + std::to_string(after) + "' is out of range", 1428);
    const auto m = nthMatch(re, *source, position, occurrence);
    const int group = static_cast<int>(std::min<long long>(subexpression, 10));
    // A group that took no part in the match starts at -1; like a missing match it gives 0, not
    // NULL.
    if (!m.hasMatch() || group > m.lastCapturedIndex() || m.capturedStart(group) < 0)
        return db::Value(static_cast<std::int64_t>(0));
    // capturedEnd is already one past the match, and the 1 added turns an index into a position:
    // 'b' in 'abc' gives 2, or 3 with return option 1.
    return db::Value(static_cast<std::int64_t>((after ? m.capturedEnd(group) : m.capturedStart(group)) + 1));
} catch (const NullArgument&) {
    return {};
}

db::Value regexpCount(const Args& a)
try {
    const auto source = textArg(a, 0), pattern = textArg(a, 1);
    const long long position = countArg(a, 2, 1, 1, "position");
    if (!source || !pattern)
        return {};
    const QRegularExpression& re = compiled(*pattern, options(a, 3));
    // Past the end of the text there is nothing to count: 0, where a NULL argument gives NULL.
    if (position > source->size())
        return db::Value(static_cast<std::int64_t>(0));
    std::int64_t n = 0;
    // Matches do not overlap, since each search resumes after the previous match: 'aa' is counted
    // twice in 'aaaa'.
    for (auto it = re.globalMatch(*source, static_cast<qsizetype>(position - 1)); it.hasNext(); it.next())
        ++n;
    return db::Value(n);
} catch (const NullArgument&) {
    return {};
}

} // namespace kovra::sqlite
