/*
 * Cuts a statement into tokens in one pass from left to right. The first characters at the current
 * position choose a branch, which moves the index past the token and pushes the slice it covered,
 * so tokens adjoin with no gap or overlap. Unterminated text throws instead of giving a partial
 * list. The filtered list and the word test build on this result for callers that look at syntax
 * and not at layout.
 */
#include "platform/oracle_sql/tokenizer.h"

#include "platform/db/errors.h"
#include "platform/oracle_sql/oracle_text.h"

namespace kovra::sqlite {

namespace {

// The statement's characters as Oracle reads them, whatever the process's locale: a byte past
// ASCII is part of a name.
bool space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool wordStart(unsigned char c) { return letter(c) || c == '_' || c >= 0x80; }
// Digits, '$' and '#' continue a word but cannot start one: "T$1" is one word, while "1A" is the
// number "1" and then the word "A".
bool wordChar(unsigned char c) { return letter(c) || digit(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

} // namespace

// The order of the branches matters: comments are tried before symbols, or "--" would be two minus
// signs, and N'...' before words, or its N would be split off. Every branch takes at least one
// character, so the loop ends.
std::vector<Token> tokenize(const std::string& s)
{
    std::vector<Token> out;
    const std::size_t n = s.size();
    out.reserve(n / 2 + 1); // a list of values (", 1234") is about a token in every two characters
    std::size_t i = 0;
    auto push = [&](TokenKind k, std::size_t start, std::size_t end) {
        out.push_back({k, std::string(s, start, end - start), start});
    };
    // The engines read a statement up to its first NUL: the text after one would go unread.
    if (s.find('\0') != std::string::npos)
        throw DatabaseError("ORA-00911: invalid character (NUL in the statement's text)", 911);
    while (i < n) {
        const std::size_t start = i;
        // Unsigned, because where char is signed a byte past ASCII is negative and would fail the
        // >= 0x80 tests.
        const auto c = static_cast<unsigned char>(s[i]);
        if (space(c)) {
            while (i < n && space(static_cast<unsigned char>(s[i])))
                ++i;
            push(TokenKind::Space, start, i);
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            // The line break is left for the next Space token.
            while (i < n && s[i] != '\n')
                ++i;
            push(TokenKind::Comment, start, i);
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            auto end = s.find("*/", i + 2);
            if (end == std::string::npos)
                throw DatabaseError("ORA-01742: comment not properly terminated", 1742);
            i = end + 2;
            push(TokenKind::Comment, start, i);
        } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
            i += c == '\'' ? 1 : 2;
            for (;;) {
                if (i >= n)
                    throw DatabaseError("ORA-01756: quoted string not properly terminated", 1756);
                if (s[i] == '\'') {
                    if (i + 1 < n && s[i + 1] == '\'') {
                        // A doubled quote is a quote inside the literal: 'it''s' stays one token,
                        // with both quotes kept in its text.
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(TokenKind::String, start, i);
        } else if (c == '"') {
            auto end = s.find('"', i + 1);
            if (end == std::string::npos)
                throw DatabaseError("ORA-01740: missing double quote in identifier", 1740);
            i = end + 1;
            push(TokenKind::QuotedIdent, start, i);
        } else if (wordStart(c)) {
            while (i < n && wordChar(static_cast<unsigned char>(s[i])))
                ++i;
            push(TokenKind::Word, start, i);
        } else if (digit(c) || (c == '.' && i + 1 < n && digit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < n && digit(static_cast<unsigned char>(s[i])))
                ++i;
            // A point followed by another is left alone, so the range "1..10" reads as "1", ".."
            // and "10". For ".5" the loop above takes no digit and the point is taken here.
            if (i < n && s[i] == '.' && !(i + 1 < n && s[i + 1] == '.')) {
                ++i;
                while (i < n && digit(static_cast<unsigned char>(s[i])))
                    ++i;
            }
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                // Looks ahead with j and commits only when a digit follows: "1e-3" is one number,
                // but "1else" gives "1" and then the word "else".
                std::size_t j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-'))
                    ++j;
                if (j < n && digit(static_cast<unsigned char>(s[j]))) {
                    i = j;
                    while (i < n && digit(static_cast<unsigned char>(s[i])))
                        ++i;
                }
            }
            push(TokenKind::Number, start, i);
        } else if (c == ':' && i + 1 < n && (wordChar(static_cast<unsigned char>(s[i + 1])))) {
            // Digits count here, so ":1" is a bind like ":name"; ":=" does not get here, as '=' is
            // no word character.
            ++i;
            while (i < n && wordChar(static_cast<unsigned char>(s[i])))
                ++i;
            push(TokenKind::Bind, start, i);
        } else {
            static const char* two[] = {"||", ":=", "<=", ">=", "<>", "!=", "=>", "^=", "..", "**"};
            // A character that fits nothing else becomes a one-character symbol, not an error.
            // Pairs are tried first, so "<=" is not split; "(+)" gives three symbols.
            std::size_t len = 1;
            if (i + 1 < n)
                for (const char* t : two)
                    if (s[i] == t[0] && s[i + 1] == t[1]) {
                        len = 2;
                        break;
                    }
            i += len;
            push(TokenKind::Symbol, start, i);
        }
    }
    return out;
}

// Offsets still point into the full text, so neighbours in this list may be apart in the source.
std::vector<Token> significantTokens(const std::string& text)
{
    std::vector<Token> out;
    for (auto& t : tokenize(text))
        if (t.kind != TokenKind::Space && t.kind != TokenKind::Comment)
            out.push_back(std::move(t));
    return out;
}

// An index past the end gives false, so callers can look ahead unchecked. Quoted names and
// literals do not match, even with the same letters.
bool wordIs(const std::vector<Token>& t, std::size_t i, const char* w)
{
    return i < t.size() && t[i].kind == TokenKind::Word && oracle::iequals(t[i].text, w);
}

} // namespace kovra::sqlite
