#pragma once
// The rewriter's view of a statement: parenthesised groups as a tree, so that each rule works on
// one level of the statement. Internal to the engine.
#include "platform/oracle_sql/oracle_text.h"
#include "platform/oracle_sql/tokenizer.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kovra::sqlite::rewrite {

// Parenthesised groups as a tree, so that each rule works on one level of the statement.
struct Node {
    Node() = default;
    explicit Node(Token t) : tok(std::move(t)) {}
    Token tok; // the token, or '(' of a group ("" for a group written without its parentheses)
    bool group = false;
    std::vector<Node> kids; // a group's contents
};
using List = std::vector<Node>;

// What closes a group: ')' after its '(', nothing after a group without parentheses. A statement
// of 30,000 values is 90,000 nodes, each walked by every rule: a node carries no more than it must.
inline const char* closeOf(const Node& g) { return g.tok.text.empty() ? "" : ")"; }

inline Node word(const std::string& text) { return Node{Token{TokenKind::Word, text, 0}}; }
inline Node symbol(const std::string& text) { return Node{Token{TokenKind::Symbol, text, 0}}; }
inline Node space() { return Node{Token{TokenKind::Space, " ", 0}}; }
inline Node stringLit(const std::string& text)
{
    std::string q = "'";
    for (char c : text) {
        q += c;
        if (c == '\'')
            q += '\'';
    }
    return Node{Token{TokenKind::String, q + "'", 0}};
}
inline Node makeGroup(List kids)
{
    Node g;
    g.group = true;
    g.tok = Token{TokenKind::Symbol, "(", 0};
    g.kids = std::move(kids);
    return g;
}

inline void render(const List& l, std::string& out)
{
    for (const auto& n : l) {
        out += n.tok.text;
        if (n.group) {
            render(n.kids, out);
            out += closeOf(n);
        }
    }
}

inline bool significant(const Node& n)
{
    return n.group || (n.tok.kind != TokenKind::Space && n.tok.kind != TokenKind::Comment);
}
// Whether a word's text is w, without regard to case (rewrite_tree.cpp).
bool sameWord(const std::string& text, const char* w);
// Every rule asks this of most nodes at every level, and most are no word or differ from w in
// their length or first letter: that much is decided where it is asked, without a call (w's
// length is known there).
[[gnu::always_inline]] inline bool isWord(const Node& n, const char* w)
{
    if (n.group || n.tok.kind != TokenKind::Word || n.tok.text.size() != std::char_traits<char>::length(w))
        return false;
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return fold(n.tok.text[0]) == fold(w[0]) && sameWord(n.tok.text, w);
}
inline bool isSym(const Node& n, const char* s)
{
    return !n.group && n.tok.kind == TokenKind::Symbol && n.tok.text == s;
}
inline bool isName(const Node& n)
{
    return !n.group && (n.tok.kind == TokenKind::Word || n.tok.kind == TokenKind::QuotedIdent);
}

// Index of the next / previous significant node, or -1.
inline long nextSig(const List& l, long i)
{
    for (++i; i < static_cast<long>(l.size()); ++i)
        if (significant(l[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}
inline long prevSig(const List& l, long i)
{
    for (--i; i >= 0; --i)
        if (significant(l[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

// Each call NAME(...) at every level of l, its arguments' own calls first: visit(level, i) gets
// the level and the name's index (its argument group at i + 1) and returns the index of the
// call's last node as the level then stands, where the walk goes on.
template <class Visit>
void eachCall(List& l, const char* name, Visit&& visit)
{
    for (long i = 0; i < static_cast<long>(l.size()); ++i) {
        Node& n = l[static_cast<std::size_t>(i)];
        if (n.group) {
            eachCall(n.kids, name, visit);
            continue;
        }
        if (!isWord(n, name) || i + 1 >= static_cast<long>(l.size()) || !l[static_cast<std::size_t>(i + 1)].group)
            continue;
        eachCall(l[static_cast<std::size_t>(i + 1)].kids, name, visit);
        i = visit(l, i);
    }
}

inline std::vector<long> sigIndexes(const List& l)
{
    std::vector<long> s;
    s.reserve(l.size());
    for (long i = 0; i < static_cast<long>(l.size()); ++i)
        if (significant(l[static_cast<std::size_t>(i)]))
            s.push_back(i);
    return s;
}

inline std::string upperWord(const Node& n)
{
    return n.tok.kind == TokenKind::Word ? oracle::upper(n.tok.text) : n.tok.text;
}

inline const std::set<std::string>& clauseWords()
{
    static const std::set<std::string> words = {
        "WHERE",   "ON",      "JOIN",  "LEFT",   "RIGHT",   "INNER",  "OUTER",     "FULL",      "CROSS",
        "NATURAL", "GROUP",   "ORDER", "HAVING", "UNION",   "MINUS",  "EXCEPT",    "INTERSECT", "SET",
        "START",   "CONNECT", "FOR",   "LIMIT",  "USING",   "VALUES", "RETURNING", "WINDOW",    "AS",
        "INTO",    "SELECT",  "FROM",  "WHEN",   "THEN",    "ELSE",   "END",       "AND",       "OR",
        "NOT",     "IN",      "IS",    "LIKE",   "BETWEEN", "BY",     "ASC",       "DESC",      "NULLS"};
    return words;
}

// The statement's tokens as a tree of parenthesised groups (rewrite_tree.cpp). Every rule walks the
// tree recursively: text nested deeper than kMaxNesting is refused (ORA-00900) before any rule
// runs, and an unbalanced parenthesis is ORA-00907.
inline constexpr std::size_t kMaxNesting = 255;
List buildTree(std::vector<Token> tokens);

// Oracle's outer joins "(+)" in WHERE as LEFT JOINs of the FROM list (where_forms.cpp).
void outerJoins(List& l);
// Oracle's row generator "FROM DUAL CONNECT BY LEVEL <= n" as an inline view of a WITH that names
// itself (where_forms.cpp).
void levelRows(List& l);
// ROWNUM conditions of WHERE as LIMIT, or as no rows where Oracle selects none (where_forms.cpp).
void rownumLimits(List& l);
// An alias in Oracle's name for each item of a query's select list that the engine would name
// otherwise (result_names.cpp): an expression is named by its text in upper case without its
// blanks ("NVL(CODIGO,'X')", "ID*10"), as is a function named without arguments
// ("KOVRA.PKG_KOVRA.GET_EMPRESA", told from a column by isFunction) and ROWNUM. A column, an
// alias and "*" keep theirs. Only the statement's own select list: its names are the result's.
void resultNames(List& l, const std::function<bool(const std::string&)>& isFunction);
// CONCAT(a, b) as (a) || (b) (function_forms.cpp), so that each engine's concatenation writes
// numbers and dates as the session does, and takes NULL as an empty text.
void concatCalls(List& l);
// CAST(value AS type) read apart (function_forms.cpp): the value's nodes, the type's name in upper
// case and its sizes (NUMBER(10,2) gives 10 and 2); none for a form it does not read.
struct CastForm {
    List expression;
    std::string type;
    std::vector<int> sizes;
};
std::optional<CastForm> castForm(const Node& group);
// Oracle's refusals of a query it does not take as written (grouping_rules.cpp), at every level:
// a column of the select list beside GROUP BY that is neither grouped nor inside an aggregate
// (ORA-00979), and a column of an ORDER BY beside SELECT DISTINCT that the list does not select
// (ORA-01791). A column an outer query gives (qualified by a name of no source here) is a constant
// of the level; isFunction tells a function named without arguments from a column.
void groupingRules(const List& l, const std::function<bool(const std::string&)>& isFunction);

// Each value an INSERT ... VALUES, an INSERT ... SELECT (each arm's select list, an item without
// its alias) or an UPDATE ... SET gives a column of its list, the last first
// (assignments.cpp): visit(column, level, first, last) gets the column's name in upper case
// without its table, and the value's first and last nodes in level, which it may replace.
void eachAssignedValue(List& l, const std::function<void(const std::string&, List&, long, long)>& visit);
// Each value given a column as conversion(column, what the value is) wraps it, unless that is
// null (assignments.cpp): the engine's conversion of a number or a date given a text column to
// its text in the session's form, of a text given a number column by the session's decimal mark,
// as Oracle converts them. A bare NULL or DEFAULT is never converted.
enum class AssignedValue {
    Text /* a quoted text alone */,
    Bind /* a bind alone */,
    Nothing /* NULL or DEFAULT */,
    Other
};
void convertAssigned(List& l, const std::function<const char*(const std::string&, AssignedValue)>& conversion);

} // namespace kovra::sqlite::rewrite
