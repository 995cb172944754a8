/*
 * Cuts a script into statements line by line and runs them in order on one connection. Lines
 * gather in a buffer until a closing ';' or a line holding just "/" ends the statement. Once the
 * buffer is seen to start a block, its inner semicolons no longer end it, and "/" or the end of
 * the text does.
 */
#include "platform/oracle_sql/script.h"

#include "platform/oracle_sql/oracle_text.h"
#include "platform/oracle_sql/tokenizer.h"

#include <fstream>
#include <sstream>

namespace kovra::sqlite {

using oracle::trimmed;

// Trims again after each ';' removed, so "SELECT 1 ; ;" becomes "SELECT 1" and a text of
// semicolons alone becomes empty.
std::string statementText(const std::string& sql)
{
    std::string t = trimmed(sql);
    while (!t.empty() && t.back() == ';')
        t = trimmed(t.substr(0, t.size() - 1));
    return t;
}

bool startsBlock(const std::string& text)
{
    std::vector<Token> t;
    try {
        t = significantTokens(text);
    } catch (const DatabaseError&) {
        // Text that can't be read as tokens yet, such as one with a literal still open, is no
        // block for now; splitScript asks again as lines are added.
        return false;
    }
    if (t.empty())
        return false;
    if (wordIs(t, 0, "BEGIN") || wordIs(t, 0, "DECLARE"))
        return true;
    if (!wordIs(t, 0, "CREATE"))
        return false;
    // i is the position of the word naming the object: 1 after CREATE, 3 after CREATE OR REPLACE,
    // one more after TEMP or TEMPORARY.
    std::size_t i = 1;
    if (wordIs(t, 1, "OR") && wordIs(t, 2, "REPLACE"))
        i = 3;
    if (wordIs(t, i, "TEMP") || wordIs(t, i, "TEMPORARY"))
        ++i;
    return wordIs(t, i, "TRIGGER") || wordIs(t, i, "PACKAGE") || wordIs(t, i, "PROCEDURE") ||
           wordIs(t, i, "FUNCTION") || wordIs(t, i, "TYPE");
}

std::vector<std::string> splitScript(const std::string& text)
{
    std::vector<std::string> out;
    std::string cur;
    bool inBlock = false;
    std::istringstream in(text);
    std::string line;
    auto endsStatement = [](const std::string& s) {
        // The last significant token is ';' (and the text holds no open literal or comment).
        try {
            auto t = significantTokens(s);
            return !t.empty() && t.back().kind == TokenKind::Symbol && t.back().text == ";";
        } catch (const DatabaseError&) {
            return false;
        }
    };
    auto flush = [&](bool block) {
        std::string s = trimmed(cur);
        cur.clear();
        inBlock = false;
        if (s.empty())
            return;
        // A block keeps its final ';', which belongs to its END; a plain statement loses it.
        if (!block)
            s = statementText(s);
        if (!s.empty())
            out.push_back(s);
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string tl = trimmed(line);
        if (tl == "/") {
            flush(inBlock);
            continue;
        }
        // Blank lines and "--" lines are dropped just between statements; inside one they stay as
        // written.
        if (cur.empty()) {
            if (tl.empty() || tl.rfind("--", 0) == 0)
                continue;
            inBlock = startsBlock(tl);
        }
        cur += line;
        cur += '\n';
        // The header may span lines: "CREATE OR REPLACE" alone is no block, but is one once
        // "TRIGGER T" follows. This must precede the ';' test, or the block's first ';' could cut
        // it.
        if (!inBlock && startsBlock(cur))
            inBlock = true;
        if (!inBlock && endsStatement(cur))
            flush(false);
    }
    if (!trimmed(cur).empty()) {
        if (inBlock)
            flush(true);
        else
            flush(false);
    }
    return out;
}

// The first failure ends the run, and its error keeps the code and gains the statement's first
// line, cut to 120 characters.
void runScript(db::Connection& conn, const std::string& text)
{
    // Line of each statement, for the error message.
    for (const auto& st : splitScript(text)) {
        try {
            conn.execute(st);
        } catch (const DatabaseError& e) {
            std::string head = st.substr(0, st.find('\n'));
            if (head.size() > 120)
                head = head.substr(0, 120) + "...";
            throw DatabaseError(std::string(e.what()) + " [script statement: " + head + "]", e.code());
        }
    }
}

void runScriptFile(db::Connection& conn, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DatabaseError("cannot read script " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        runScript(conn, ss.str());
    } catch (const DatabaseError& e) {
        throw DatabaseError(path + ": " + e.what(), e.code());
    }
}

} // namespace kovra::sqlite
