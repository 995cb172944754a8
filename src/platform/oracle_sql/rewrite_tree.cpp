/*
 * Turns the flat token list into nested lists in two passes: the first counts the nodes of each
 * level, the second moves the tokens into lists reserved at those sizes. Counting has to come
 * first, as the second pass empties the tokens it reads.
 */
#include "platform/oracle_sql/rewrite_tree.h"

#include "platform/db/errors.h"

namespace kovra::sqlite::rewrite {

bool sameWord(const std::string& text, const char* w) { return oracle::iequals(text, w); }

namespace {
bool isOpen(const Token& t) { return t.kind == TokenKind::Symbol && t.text == "("; }
bool isClose(const Token& t) { return t.kind == TokenKind::Symbol && t.text == ")"; }
} // namespace

List buildTree(std::vector<Token> tokens)
{
    // Each level's number of nodes first, so that each is allocated once at its size: a level of
    // 90,000 nodes grown by doubling would take twice its memory afresh, page by page.
    std::vector<std::size_t> sizes(tokens.size() + 1, 0); // by its '(' token; the statement's last
    {
        std::vector<std::size_t> open{tokens.size()};
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (isClose(tokens[i])) {
                // The statement's own entry stays at the bottom, so a stray ')' is passed over
                // here and refused by the second pass.
                if (open.size() > 1)
                    open.pop_back();
                continue;
            }
            // A group counts once in its parent, at its '('. F(A,B) gives 2 for the statement (F
            // and the group) and 3 for the group.
            ++sizes[open.back()];
            if (isOpen(tokens[i]) && open.size() <= kMaxNesting)
                open.push_back(i);
        }
    }
    std::vector<List> stack(1);
    stack.front().reserve(sizes.back());
    std::vector<Token> opens;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (isOpen(t)) {
            // Checked before the push, so 255 open groups are accepted and the 256th '(' is
            // refused.
            if (opens.size() >= kMaxNesting)
                throw DatabaseError("ORA-00900: invalid SQL statement: parentheses nested more than " +
                                    std::to_string(kMaxNesting) + " levels deep");
            opens.push_back(std::move(t));
            stack.emplace_back();
            stack.back().reserve(sizes[i]);
        } else if (isClose(t)) {
            if (opens.empty())
                throw DatabaseError("ORA-00907: missing right parenthesis (a ')' without its '(')");
            Node g;
            g.group = true;
            g.tok = std::move(opens.back());
            g.kids = std::move(stack.back());
            opens.pop_back();
            // The finished list leaves the stack before its group is added, so that back() is then
            // the parent's level.
            stack.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            stack.back().emplace_back(std::move(t));
        }
    }
    if (!opens.empty())
        throw DatabaseError("ORA-00907: missing right parenthesis (a '(' without its ')')");
    // With no group open the stack holds just the statement's level; without the move the whole
    // tree would be copied.
    return std::move(stack.front());
}

} // namespace kovra::sqlite::rewrite
