/*
 * Splits and inspects SQL by walking its characters once, without building a syntax tree. A shared
 * scanner steps over quoted text and comments and hands the remaining positions to a callback,
 * which finds parameters or tells whether anything is left to run. Grouping lines into statements
 * works on whole lines instead, by their first word, and uses the blank test to keep leading
 * comments with the statement they precede.
 */
#include "platform/db/sql_text.h"

#include "platform/db/format.h"
#include "platform/text/text.h"

#include <cctype>

namespace kovra::db {

namespace {

bool identChar(char c)
{
    // The cast keeps isalnum defined for negative chars. Bytes from 0x80 up count as letters, so a
    // UTF-8 accented name is not cut in the middle.
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

// Calls onCode(i) for every character outside literals and comments (onCode returns where to
// go on); a literal or comment left open runs to the end.
template <typename F>
void scan(std::string_view s, F&& onCode, bool* sawLiteral = nullptr)
{
    // The callback must return an index beyond the one it was given, or the loop never ends.
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\'' || c == '"') {
            if (sawLiteral)
                *sawLiteral = true;
            size_t j = i + 1;
            while (j < s.size()) {
                if (s[j] == c) {
                    // A doubled quote is an escaped one: 'it''s' stays a single literal.
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            size_t nl = s.find('\n', i);
            i = nl == std::string_view::npos ? s.size() : nl + 1;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
            continue;
        }
        i = onCode(i);
    }
}

std::string firstWord(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
        ++i;
    size_t j = i;
    while (j < line.size() && std::isalpha(static_cast<unsigned char>(line[j])))
        ++j;
    return foldName(line.substr(i, j - i));
}

std::string trimmedUpper(std::string_view line) { return foldName(text::trimView(line)); }

} // namespace

std::vector<std::string> sqlParamNames(std::string_view sql)
{
    std::vector<std::string> names;
    scan(sql, [&](size_t i) -> size_t {
        if (sql[i] != ':')
            return i + 1;
        // Both characters are skipped, otherwise the second colon of "a::int" would start a
        // parameter named "int".
        if (i + 1 < sql.size() && (sql[i + 1] == '=' || sql[i + 1] == ':'))
            return i + 2;
        size_t j = i + 1;
        while (j < sql.size() && identChar(sql[j]))
            ++j;
        if (j == i + 1)
            return j;
        std::string name(sql.substr(i + 1, j - i - 1));
        bool seen = false;
        for (const auto& n : names)
            if (sameName(n, name)) {
                seen = true;
                break;
            }
        if (!seen)
            names.push_back(std::move(name));
        return j;
    });
    return names;
}

bool sqlIsBlank(std::string_view sql)
{
    // The scanner never shows literals to the callback, so a text holding only 'x' would pass for
    // blank without this flag. Semicolons count as blank too.
    bool blank = true, literal = false;
    scan(
        sql,
        [&](size_t i) -> size_t {
            if (!std::isspace(static_cast<unsigned char>(sql[i])) && sql[i] != ';')
                blank = false;
            return i + 1;
        },
        &literal);
    return blank && !literal;
}

std::vector<std::string> sqlStatements(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    std::string cur;
    bool block = false;
    for (const auto& line : lines) {
        std::string w = firstWord(line);
        bool starts = w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "MERGE" || w == "CALL" || w == "BEGIN" ||
                      w == "DECLARE";
        // Text that is blank so far is not cut off: a "-- note" line followed by an INSERT line
        // becomes one statement. Inside a block no first word starts a new statement.
        if (!block && starts && !sqlIsBlank(cur)) {
            out.push_back(cur);
            cur.clear();
        }
        if (!cur.empty())
            cur += '\n';
        cur += line;
        if (!block && (w == "BEGIN" || w == "DECLARE"))
            block = true;
        // Tested after the block is opened, so "BEGIN p; END;" on one line opens and closes at
        // once.
        if (block) {
            std::string t = trimmedUpper(line);
            // The character before "END;" must not belong to a name: "x := 1; END;" closes the
            // block, "BACKEND;" does not, and "END IF;" does not match at all.
            if (t == "END;" || t == "END" ||
                (t.size() >= 4 && t.compare(t.size() - 4, 4, "END;") == 0 &&
                 (t.size() == 4 || !identChar(t[t.size() - 5])))) {
                out.push_back(cur);
                cur.clear();
                block = false;
            }
        }
    }
    // The last statement has no successor to push it out; a block still open at the end is kept
    // here as well.
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

} // namespace kovra::db
