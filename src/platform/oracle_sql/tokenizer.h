#pragma once
// Lexical tokens of Oracle SQL and PL/SQL text, for the dialect's rewriter. Concatenating the
// texts of all tokens gives the input back unchanged.
#include <string>
#include <vector>

namespace kovra::sqlite {

enum class TokenKind {
    Space,       // blanks and line breaks
    Comment,     // -- to end of line, or /* ... */
    Word,        // unquoted identifier or keyword (letters, digits, _, $, #)
    QuotedIdent, // "..."
    String,      // '...' with '' inside (N'...' included)
    Number,      // 12, 1.5, .5, 1e3
    Bind,        // :name or :1
    Symbol       // operators and punctuation: || := <= >= <> != => ( ) , ; . + - * / = < > etc.
};

struct Token {
    TokenKind kind = TokenKind::Space;
    std::string text;
    std::size_t offset = 0; // byte offset in the source
};

// Throws DatabaseError in Oracle's words for an unterminated literal (ORA-01756), quoted name
// (ORA-01740) or comment (ORA-01742), and for a NUL anywhere in the text (ORA-00911).
std::vector<Token> tokenize(const std::string& text);

// The tokens that are neither blanks nor comments.
std::vector<Token> significantTokens(const std::string& text);
// Whether t[i] is the word w (without regard to case).
bool wordIs(const std::vector<Token>& t, std::size_t i, const char* w);

} // namespace kovra::sqlite
