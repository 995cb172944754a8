/*
 * Walks one level of the statement with a stack of open CASEs, so that nested ones are judged
 * apart, and calls itself for each parenthesised group. The nodes of a result are gathered by note
 * and judged by finish once the next WHEN, THEN, ELSE or END shows where the result stops.
 */
#include "platform/oracle_sql/result_types.h"

#include "platform/db/errors.h"

#include <vector>

namespace kovra::sqlite::rewrite {

namespace {

// One CASE being read: the kinds of literal results seen, and the result being read now.
struct Frame {
    bool number = false, text = false;
    bool inResult = false;
    int count = 0;               // significant nodes of the current result
    const Node* first = nullptr; // its first two nodes
    const Node* second = nullptr;
};

// The flags outlive a result and the rest is reset: in CASE WHEN A THEN -1 ELSE 'x' END, ELSE
// closes a result of two nodes and sets number, then END sets text and the mix is refused.
void finish(Frame& f)
{
    if (f.inResult && f.first) {
        const Node& a = *f.first;
        if (f.count == 1 && !a.group && a.tok.kind == TokenKind::Number)
            f.number = true;
        else if (f.count == 1 && !a.group && a.tok.kind == TokenKind::String && a.tok.text != "''")
            f.text = true;
        else if (f.count == 2 && (isSym(a, "-") || isSym(a, "+")) && !f.second->group &&
                 f.second->tok.kind == TokenKind::Number)
            f.number = true;
    }
    if (f.number && f.text)
        throw DatabaseError("ORA-00932: inconsistent datatypes: expected NUMBER got CHAR");
    f.inResult = false;
    f.count = 0;
    f.first = f.second = nullptr;
}

void note(std::vector<Frame>& open, const Node& n)
{
    if (open.empty() || !open.back().inResult)
        return;
    Frame& f = open.back();
    if (f.count == 0)
        f.first = &n;
    else if (f.count == 1)
        f.second = &n;
    ++f.count;
}

} // namespace

void checkCaseResults(const List& l)
{
    std::vector<Frame> open;
    for (const Node& n : l) {
        if (!significant(n))
            continue;
        if (n.group) {
            checkCaseResults(n.kids);
            note(open, n);
        } else if (isWord(n, "CASE")) {
            // Noted before the push, so a nested CASE counts as one node of the outer result and
            // its own nodes go to its own frame.
            note(open, n);
            open.emplace_back();
        } else if (open.empty()) {
            continue;
        } else if (isWord(n, "THEN") || isWord(n, "ELSE")) {
            finish(open.back());
            open.back().inResult = true;
        } else if (isWord(n, "WHEN")) {
            finish(open.back());
        } else if (isWord(n, "END")) {
            finish(open.back());
            open.pop_back();
        } else {
            note(open, n);
        }
    }
}

} // namespace kovra::sqlite::rewrite
