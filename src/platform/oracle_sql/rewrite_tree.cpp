#include "platform/oracle_sql/rewrite_tree.h"

#include "platform/db/errors.h"

namespace kovra::sqlite::rewrite {

bool sameWord(const std::string& text, const char* w) { return oracle::iequals(text, w); }

List buildTree(std::vector<Token> tokens)
{
    std::vector<List> stack(1);
    stack.front().reserve(tokens.size());
    std::vector<Token> opens;
    for (auto& t : tokens) {
        if (t.kind == TokenKind::Symbol && t.text == "(") {
            if (opens.size() >= kMaxNesting)
                throw DatabaseError("ORA-00900: invalid SQL statement: parentheses nested more than " +
                                    std::to_string(kMaxNesting) + " levels deep");
            opens.push_back(std::move(t));
            stack.emplace_back();
        } else if (t.kind == TokenKind::Symbol && t.text == ")") {
            if (opens.empty())
                throw DatabaseError("ORA-00907: missing right parenthesis (a ')' without its '(')");
            Node g;
            g.group = true;
            g.tok = std::move(opens.back());
            g.kids = std::move(stack.back());
            opens.pop_back();
            stack.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            stack.back().emplace_back(std::move(t));
        }
    }
    if (!opens.empty())
        throw DatabaseError("ORA-00907: missing right parenthesis (a '(' without its ')')");
    return std::move(stack.front());
}

} // namespace kovra::sqlite::rewrite
