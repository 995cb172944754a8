#include "platform/postgres/pg_dialect.h"

#include "platform/db/errors.h"
#include "platform/oracle_sql/oracle_text.h"
#include "platform/oracle_sql/result_types.h"
#include "platform/oracle_sql/rewrite_tree.h"
#include "platform/text/text.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace kovra::postgres {

namespace {

using sqlite::Token;
using sqlite::TokenKind;
using namespace sqlite::rewrite;

Node verbatim(const std::string& text) { return Node{Token{TokenKind::Word, text, 0}}; }

// Ends a bind's name in the places that are a parameter of their own (see bindOperands).
constexpr char kOwnParameter = '\x02';

struct Rewriter {
    PgStatement& out;
    std::map<std::string, std::size_t> binds; // upper-case name -> $n

    // `name` may end in kOwnParameter: the bind's places so marked are a parameter of their own.
    std::string param(const std::string& name)
    {
        auto [it, added] = binds.emplace(name, out.params.size() + 1);
        if (added)
            out.params.push_back(name.substr(0, name.find(kOwnParameter)));
        return "$" + std::to_string(it->second);
    }

    // The sequence name written before ".NEXTVAL" at l[i]: its first node's index, or -1.
    static long sequenceStart(const List& l, long i)
    {
        long dot = prevSig(l, i);
        if (dot < 0 || !isSym(l[static_cast<std::size_t>(dot)], "."))
            return -1;
        long name = prevSig(l, dot);
        if (name < 0 || !isName(l[static_cast<std::size_t>(name)]))
            return -1;
        long dot2 = prevSig(l, name);
        if (dot2 >= 0 && isSym(l[static_cast<std::size_t>(dot2)], ".")) {
            long schema = prevSig(l, dot2);
            if (schema >= 0 && isName(l[static_cast<std::size_t>(schema)]))
                return schema;
        }
        return name;
    }

    // LISTAGG(x, sep) WITHIN GROUP (ORDER BY ...) as the server's string_agg(x, sep ORDER BY ...).
    bool listagg(List& l, long i)
    {
        const long args = nextSig(l, i);
        const long within = args < 0 ? -1 : nextSig(l, args);
        const long group = within < 0 ? -1 : nextSig(l, within);
        const long order = group < 0 ? -1 : nextSig(l, group);
        if (order < 0 || !l[static_cast<std::size_t>(args)].group ||
            !isWord(l[static_cast<std::size_t>(within)], "WITHIN") ||
            !isWord(l[static_cast<std::size_t>(group)], "GROUP") || !l[static_cast<std::size_t>(order)].group)
            return false;
        Node call = l[static_cast<std::size_t>(args)];
        Node orderBy = l[static_cast<std::size_t>(order)];
        process(call.kids);
        process(orderBy.kids);
        List value, separator;
        bool second = false;
        for (auto& k : call.kids) {
            if (!second && isSym(k, ",")) {
                second = true;
                continue;
            }
            (second ? separator : value).push_back(k);
        }
        List kids;
        kids.push_back(word("CAST"));
        kids.push_back(makeGroup([&] {
            List v = value;
            v.push_back(space());
            v.push_back(word("AS text"));
            return v;
        }()));
        kids.push_back(symbol(","));
        kids.push_back(space());
        if (separator.empty()) {
            kids.push_back(verbatim("''"));
        } else {
            List sep = separator;
            sep.push_back(space());
            sep.push_back(word("AS text"));
            kids.push_back(word("COALESCE"));
            kids.push_back(makeGroup({word("CAST"), makeGroup(sep), symbol(","), verbatim(" ''")}));
        }
        kids.push_back(space());
        kids.insert(kids.end(), orderBy.kids.begin(), orderBy.kids.end());
        l[static_cast<std::size_t>(i)] = word("string_agg");
        l.erase(l.begin() + args, l.begin() + order + 1);
        l.insert(l.begin() + args, makeGroup(std::move(kids)));
        return true;
    }

    // The arguments of a call, split at its top-level commas.
    static std::vector<List> arguments(const List& kids)
    {
        std::vector<List> out(1);
        for (const auto& k : kids) {
            if (isSym(k, ","))
                out.emplace_back();
            else
                out.back().push_back(k);
        }
        return out;
    }

    // The one significant node of an argument; null when it has none or several.
    static const Node* soleNode(const List& arg)
    {
        const Node* only = nullptr;
        for (const auto& n : arg) {
            if (!significant(n))
                continue;
            if (only)
                return nullptr;
            only = &n;
        }
        return only;
    }
    // Whether an argument is one string literal.
    static bool textLiteral(const List& arg)
    {
        const Node* only = soleNode(arg);
        return only && !only->group && only->tok.kind == TokenKind::String;
    }
    // Where the first value is a text literal, Oracle turns the others into texts too (DECODE's
    // results, GREATEST's and LEAST's arguments): each that is no literal, NULL or bind becomes its
    // text ('01' stays '01' beside a 2; GREATEST('10', 9) compares texts).
    static List asTextOf(const List& arg)
    {
        const Node* only = nullptr;
        int count = 0;
        for (const auto& n : arg)
            if (significant(n))
                only = &n, ++count;
        if (count == 1 && !only->group &&
            (only->tok.kind == TokenKind::String || only->tok.kind == TokenKind::Bind || isWord(*only, "NULL")))
            return arg;
        return {word("kovra_dialect.as_text"), makeGroup(arg)};
    }

    // Whether an argument is one NULL or one bind (whose type the server takes from beside it).
    static bool nullOrBind(const List& arg)
    {
        if (std::none_of(arg.begin(), arg.end(), [](const Node& n) { return significant(n); }))
            return true;
        const Node* only = soleNode(arg);
        return only && !only->group && (only->tok.kind == TokenKind::Bind || isWord(*only, "NULL"));
    }
    // A DECODE whose first result is a column or an expression, whose type is the server's to
    // know: each later result goes through kovra_dialect.ora_typed(first, result), which the
    // server picks by the first result's type (a number: a text converted to a number, ORA-01722
    // for one that is none; a text: a number or a date as its text). A text literal is given as
    // a text; a NULL or a bind takes the CASE's type as it is. The function is inlined, and the
    // first result, which it only reads the type of, is not evaluated again.
    static void typedByTheFirstResult(std::vector<List>& args)
    {
        if (nullOrBind(args[2]))
            return;
        auto typed = [&](List& r) {
            if (nullOrBind(r))
                return;
            List kids = args[2];
            kids.push_back(symbol(","));
            kids.push_back(space());
            if (textLiteral(r)) {
                kids.push_back(word("CAST"));
                List cast = r;
                cast.push_back(word(" AS text"));
                kids.push_back(makeGroup(std::move(cast)));
            } else {
                kids.insert(kids.end(), r.begin(), r.end());
            }
            r = {word("kovra_dialect.ora_typed"), makeGroup(std::move(kids))};
        };
        std::size_t k = 3;
        for (; k + 1 < args.size(); k += 2)
            typed(args[k + 1]);
        if (k < args.size())
            typed(args[k]);
    }

    // DECODE(e, s1, r1, ..., default) as CASE: a NULL search value matches a NULL, as in Oracle.
    bool decode(List& l, long i)
    {
        const long g = nextSig(l, i);
        if (g < 0 || !l[static_cast<std::size_t>(g)].group)
            return false;
        Node call = l[static_cast<std::size_t>(g)];
        process(call.kids);
        auto args = arguments(call.kids);
        if (args.size() < 3)
            return false;
        if (textLiteral(args[2])) {
            // The results after the first (each search's follower) and the default.
            std::size_t k = 3;
            for (; k + 1 < args.size(); k += 2)
                args[k + 1] = asTextOf(args[k + 1]);
            if (k < args.size())
                args[k] = asTextOf(args[k]);
        } else {
            typedByTheFirstResult(args);
        }
        List cases;
        cases.push_back(word("CASE"));
        std::size_t k = 1;
        for (; k + 1 < args.size(); k += 2) {
            cases.push_back(space());
            cases.push_back(word("WHEN"));
            cases.push_back(space());
            cases.push_back(makeGroup(args[0]));
            cases.push_back(word(" IS NOT DISTINCT FROM "));
            cases.push_back(makeGroup(args[k]));
            cases.push_back(word(" THEN "));
            cases.push_back(makeGroup(args[k + 1]));
        }
        if (k < args.size()) {
            cases.push_back(word(" ELSE "));
            cases.push_back(makeGroup(args[k]));
        }
        cases.push_back(word(" END"));
        l.erase(l.begin() + i, l.begin() + g + 1);
        l.insert(l.begin() + i, makeGroup(std::move(cases)));
        return true;
    }

    // LEAST / GREATEST are NULL when any argument is, as in Oracle (the server's skip NULLs).
    bool leastOrGreatest(List& l, long i)
    {
        const long g = nextSig(l, i);
        if (g < 0 || !l[static_cast<std::size_t>(g)].group)
            return false;
        Node call = l[static_cast<std::size_t>(g)];
        process(call.kids);
        auto args = arguments(call.kids);
        if (!args.empty() && textLiteral(args[0])) {
            for (std::size_t k = 1; k < args.size(); ++k)
                args[k] = asTextOf(args[k]);
            List kids;
            for (std::size_t k = 0; k < args.size(); ++k) {
                if (k)
                    kids.push_back(symbol(","));
                kids.insert(kids.end(), args[k].begin(), args[k].end());
            }
            call.kids = std::move(kids);
        }
        List cases;
        cases.push_back(word("CASE WHEN "));
        for (std::size_t k = 0; k < args.size(); ++k) {
            if (k)
                cases.push_back(word(" OR "));
            cases.push_back(makeGroup(args[k]));
            cases.push_back(word(" IS NULL"));
        }
        cases.push_back(word(" THEN NULL ELSE "));
        cases.push_back(word(upperWord(l[static_cast<std::size_t>(i)])));
        cases.push_back(call);
        cases.push_back(word(" END"));
        l.erase(l.begin() + i, l.begin() + g + 1);
        l.insert(l.begin() + i, makeGroup(std::move(cases)));
        return true;
    }

    // A subquery in FROM gets a name when it has none: the server requires one, Oracle does not.
    void nameSubqueries(List& l)
    {
        for (long i = 0; i < static_cast<long>(l.size()); ++i) {
            const Node& n = l[static_cast<std::size_t>(i)];
            if (!n.group)
                continue;
            auto first = sigIndexes(n.kids);
            if (first.empty() || !isWord(n.kids[static_cast<std::size_t>(first[0])], "SELECT"))
                continue;
            const long prev = prevSig(l, i);
            if (prev < 0 || !(isWord(l[static_cast<std::size_t>(prev)], "FROM") ||
                              isWord(l[static_cast<std::size_t>(prev)], "JOIN") ||
                              (isSym(l[static_cast<std::size_t>(prev)], ",") && inFrom(l, prev))))
                continue;
            const long next = nextSig(l, i);
            const bool named = next >= 0 && isName(l[static_cast<std::size_t>(next)]) &&
                               !clauseWords().count(upperWord(l[static_cast<std::size_t>(next)]));
            const bool as = next >= 0 && isWord(l[static_cast<std::size_t>(next)], "AS");
            if (!named && !as) {
                l.insert(l.begin() + i + 1, word(" KOVRA_SQ" + std::to_string(++subqueries)));
                ++i;
            }
        }
    }
    // Whether position i of a level lies in a FROM list (a FROM before it, no other clause between).
    static bool inFrom(const List& l, long i)
    {
        for (long k = i - 1; k >= 0; --k) {
            const Node& n = l[static_cast<std::size_t>(k)];
            if (isWord(n, "FROM"))
                return true;
            if (isWord(n, "SELECT") || isWord(n, "WHERE") || isWord(n, "SET") || isWord(n, "VALUES"))
                return false;
        }
        return false;
    }
    int subqueries = 0;
    std::set<std::string> advanced; // sequences the statement names with NEXTVAL (upper case)
    std::set<std::string> used;     // of those, the ones whose nextval is already written

    // The number a literal's text is ("' 1.0'" is "1.0"), or "" when it is none.
    static std::string numberText(const std::string& literal)
    {
        std::string t = literal.size() >= 2 ? literal.substr(1, literal.size() - 2) : std::string();
        const auto first = t.find_first_not_of(' ');
        if (first == std::string::npos)
            return {};
        t = t.substr(first, t.find_last_not_of(' ') - first + 1);
        std::size_t k = t[0] == '+' || t[0] == '-' ? 1 : 0;
        bool digit = false, point = false;
        for (; k < t.size(); ++k) {
            if (t[k] >= '0' && t[k] <= '9')
                digit = true;
            else if (t[k] == '.' && !point)
                point = true;
            else
                return {};
        }
        return digit ? "(" + t + ")" : std::string();
    }
    // Whether l[i] is one operand of an arithmetic or comparison operator whose other operand is
    // a number literal.
    static bool besideANumber(const List& l, long i)
    {
        static const std::set<std::string> ops = {"=", "<>", "!=", "^=", "<", "<=", ">", ">=", "+", "-", "*", "/"};
        auto isOp = [&](long k) {
            return k >= 0 && !l[static_cast<std::size_t>(k)].group &&
                   l[static_cast<std::size_t>(k)].tok.kind == TokenKind::Symbol &&
                   ops.count(l[static_cast<std::size_t>(k)].tok.text) > 0;
        };
        auto isNumber = [&](long k) {
            return k >= 0 && !l[static_cast<std::size_t>(k)].group &&
                   l[static_cast<std::size_t>(k)].tok.kind == TokenKind::Number;
        };
        const long prev = prevSig(l, i), next = nextSig(l, i);
        return (isOp(prev) && isNumber(prevSig(l, prev))) || (isOp(next) && next >= 0 && isNumber(nextSig(l, next)));
    }

    // '10,1' or '10.1' as a string literal.
    static bool decimalLiteral(const std::string& literal)
    {
        return literal.size() >= 3 && literal[0] == '\'' &&
               sqlite::oracle::decimalText(std::string_view(literal).substr(1, literal.size() - 2));
    }
    // Whether l[i] is one operand of an arithmetic or comparison operator.
    static bool besideAnOperator(const List& l, long i)
    {
        static const std::set<std::string> ops = {"=", "<>", "!=", "^=", "<", "<=", ">", ">=", "+", "-", "*", "/"};
        auto isOp = [&](long k) {
            return k >= 0 && !l[static_cast<std::size_t>(k)].group &&
                   l[static_cast<std::size_t>(k)].tok.kind == TokenKind::Symbol &&
                   ops.count(l[static_cast<std::size_t>(k)].tok.text) > 0;
        };
        return isOp(prevSig(l, i)) || isOp(nextSig(l, i));
    }

    static bool callFollows(const List& l, long i)
    {
        const long next = nextSig(l, i);
        return next >= 0 && l[static_cast<std::size_t>(next)].group;
    }

    // Whether nodes first..last of a level are a whole item of a select list (nothing but a ','
    // or the list's ends beside them, no alias after them).
    static bool bareSelectItem(const List& l, long first, long last)
    {
        const long prev = prevSig(l, first);
        const long next = nextSig(l, last);
        const bool opens = prev < 0 || isSym(l[static_cast<std::size_t>(prev)], ",") ||
                           isWord(l[static_cast<std::size_t>(prev)], "SELECT") ||
                           isWord(l[static_cast<std::size_t>(prev)], "DISTINCT");
        const bool closes = next < 0 || isSym(l[static_cast<std::size_t>(next)], ",") ||
                            isWord(l[static_cast<std::size_t>(next)], "FROM");
        return opens && closes && inSelectList(l, first);
    }
    // " AS NAME" when the pseudo-column at l[i] stands alone in a select list: the name Oracle
    // gives its column.
    static std::string nameOf(const List& l, long i, const char* name)
    {
        return bareSelectItem(l, i, i) ? std::string(" AS \"") + name + "\"" : std::string();
    }
    // Whether position i of a level lies between its SELECT and its FROM.
    static bool inSelectList(const List& l, long i)
    {
        for (long k = i - 1; k >= 0; --k) {
            const Node& n = l[static_cast<std::size_t>(k)];
            if (isWord(n, "SELECT"))
                return true;
            if (isWord(n, "FROM") || isWord(n, "WHERE") || isWord(n, "SET") || isWord(n, "VALUES") || isWord(n, "BY") ||
                isWord(n, "HAVING"))
                return false;
        }
        return false;
    }
    static bool groupedLevel(const List& l)
    {
        for (long g = 0; g < static_cast<long>(l.size()); ++g)
            if (isWord(l[static_cast<std::size_t>(g)], "GROUP") && nextSig(l, g) >= 0 &&
                isWord(l[static_cast<std::size_t>(nextSig(l, g))], "BY"))
                return true;
        return false;
    }

    // EXTRACT(HOUR | MINUTE | SECOND FROM e): a DATE has no time fields for it (ORA-30076), a
    // TIMESTAMP has; the source goes through a function of both types that raises for a DATE.
    static void timeFieldSource(Node& call)
    {
        auto s = sigIndexes(call.kids);
        if (s.size() < 3 || !isWord(call.kids[static_cast<std::size_t>(s[1])], "FROM"))
            return;
        const std::string field = upperWord(call.kids[static_cast<std::size_t>(s[0])]);
        if (field != "HOUR" && field != "MINUTE" && field != "SECOND")
            return;
        List source(call.kids.begin() + s[1] + 1, call.kids.end());
        call.kids.erase(call.kids.begin() + s[1] + 1, call.kids.end());
        call.kids.push_back(space());
        call.kids.push_back(word("kovra_dialect.ora_time_source"));
        call.kids.push_back(makeGroup(std::move(source)));
    }

    // The sequences named with .NEXTVAL anywhere in the statement.
    void findAdvanced(const List& l)
    {
        for (long i = 0; i < static_cast<long>(l.size()); ++i) {
            const Node& n = l[static_cast<std::size_t>(i)];
            if (n.group) {
                findAdvanced(n.kids);
                continue;
            }
            if (!isWord(n, "NEXTVAL"))
                continue;
            const long start = sequenceStart(l, i);
            if (start < 0)
                continue;
            std::string name;
            for (long k = start; k < i; ++k) {
                const Node& p = l[static_cast<std::size_t>(k)];
                if (significant(p) && !isSym(p, "."))
                    name += (name.empty() ? "" : ".") + p.tok.text;
            }
            advanced.insert(sqlite::oracle::upper(name));
        }
    }

    // Oracle's || and binary + - bind alike, from the left ('N' || 1 + 2 is ('N' || 1) + 2); the
    // server binds + and - tighter. An operand run that holds a || before a + or - is closed in
    // parentheses there.
    static void concatenationFirst(List& l)
    {
        long start = -1;      // the first node of the current operand run
        bool concat = false;  // a || in it
        bool operand = false; // the last significant node ends an operand
        for (long i = 0; i < static_cast<long>(l.size()); ++i) {
            const Node& n = l[static_cast<std::size_t>(i)];
            if (!significant(n))
                continue;
            const bool isOperand = n.group || n.tok.kind == TokenKind::Number || n.tok.kind == TokenKind::String ||
                                   n.tok.kind == TokenKind::Bind || n.tok.kind == TokenKind::QuotedIdent ||
                                   (n.tok.kind == TokenKind::Word && !clauseWords().count(upperWord(n)) &&
                                    !isWord(n, "CASE") && !isWord(n, "DISTINCT") && !isWord(n, "ALL"));
            const bool arith =
                isSym(n, "*") || isSym(n, "/") || isSym(n, ".") || isSym(n, "||") || isSym(n, "+") || isSym(n, "-");
            if (operand && (isSym(n, "+") || isSym(n, "-")) && concat && start >= 0) {
                List run(l.begin() + start, l.begin() + i);
                l.erase(l.begin() + start, l.begin() + i);
                l.insert(l.begin() + start, makeGroup(std::move(run)));
                i = start; // the next node is the + or - again, after the new operand
                concat = false;
                operand = true;
                continue;
            }
            if (isOperand) {
                if (start < 0)
                    start = i;
                operand = true;
            } else if (arith) {
                if (isSym(n, "||"))
                    concat = true;
                operand = false;
            } else {
                start = -1;
                concat = false;
                operand = false;
            }
        }
    }

    // SCHEMA.PKG_NAME.ROUTINE (a package's procedure or function) is the server's function
    // SCHEMA.PKG_NAME__ROUTINE: the server has no packages. A function named without arguments
    // is called with "()".
    static bool packageRoutine(List& l, long i)
    {
        long at[5] = {i, -1, -1, -1, -1};
        for (int k = 1; k < 5; ++k) {
            at[k] = nextSig(l, at[k - 1]);
            if (at[k] < 0)
                return false;
        }
        auto node = [&](int k) -> Node& { return l[static_cast<std::size_t>(at[k])]; };
        if (!isName(node(0)) || !isSym(node(1), ".") || !isName(node(2)) || !isSym(node(3), ".") || !isName(node(4)) ||
            upperWord(node(2)).rfind("PKG_", 0) != 0 || upperWord(node(0)).rfind("KOVRA", 0) != 0)
            return false;
        const long after = nextSig(l, at[4]);
        if (after >= 0 && isSym(l[static_cast<std::size_t>(after)], "."))
            return false;
        const bool call = after >= 0 && l[static_cast<std::size_t>(after)].group;
        std::string name = upperWord(node(0)) + "." + upperWord(node(2)) + "__" + upperWord(node(4));
        if (!call)
            name += "()";
        l.erase(l.begin() + i, l.begin() + at[4] + 1);
        l.insert(l.begin() + i, verbatim(name));
        return true;
    }

    // TABLE(fn(args)) in a FROM list: the server reads a set-returning function there as a table.
    bool tableFunction(List& l, long& i)
    {
        const long prev = prevSig(l, i);
        const long g = nextSig(l, i);
        if (prev < 0 || g < 0 || !l[static_cast<std::size_t>(g)].group)
            return false;
        const Node& p = l[static_cast<std::size_t>(prev)];
        if (!isWord(p, "FROM") && !isWord(p, "JOIN") && !(isSym(p, ",") && inFrom(l, prev)))
            return false;
        List kids = l[static_cast<std::size_t>(g)].kids;
        process(kids);
        l.erase(l.begin() + i, l.begin() + g + 1);
        l.insert(l.begin() + i, kids.begin(), kids.end());
        i += static_cast<long>(kids.size()) - 1; // the function's nodes are done
        return true;
    }

    // Whether a quoted name is one Oracle would give an unquoted name: a letter, then letters,
    // digits, '_', '$' or '#', all upper case.
    static bool plainOracleName(const std::string& name)
    {
        if (name.empty() || name.size() > 128 || !(name[0] >= 'A' && name[0] <= 'Z'))
            return false;
        for (char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#'))
                return false;
        return true;
    }
    // Nodes [first, last] of a level as one text node (a qualifier "I." before a pseudo-column).
    static std::string textOf(const List& l, long first, long last)
    {
        std::string t;
        for (long k = first; k <= last; ++k)
            if (significant(l[static_cast<std::size_t>(k)]))
                render({l[static_cast<std::size_t>(k)]}, t);
        return t;
    }
    // The clause word nearest before position i of a level ("BY" for ORDER BY and GROUP BY).
    static std::string clauseBefore(const List& l, long i)
    {
        static const std::set<std::string> clauses = {"SELECT", "FROM", "WHERE",  "ON",       "HAVING",
                                                      "SET",    "BY",   "VALUES", "RETURNING"};
        for (long k = i - 1; k >= 0; --k) {
            const Node& n = l[static_cast<std::size_t>(k)];
            if (!n.group && n.tok.kind == TokenKind::Word && clauses.count(upperWord(n)))
                return upperWord(n);
        }
        return {};
    }
    // An operator that binds tighter than a comparison.
    static bool tightOperator(const Node& n)
    {
        return isSym(n, "||") || isSym(n, "+") || isSym(n, "-") || isSym(n, "*") || isSym(n, "/");
    }
    // The last node of a plain operand starting at o (a bind, a literal, a group or a call), or -1
    // when an operator that binds tighter than a comparison follows it.
    static long plainOperandEnd(const List& l, long o)
    {
        if (o < 0)
            return -1;
        const Node& n = l[static_cast<std::size_t>(o)];
        long end = -1;
        if (n.group || n.tok.kind == TokenKind::Bind || n.tok.kind == TokenKind::String ||
            n.tok.kind == TokenKind::Number)
            end = o;
        else if (n.tok.kind == TokenKind::Word && !clauseWords().count(upperWord(n)) && callFollows(l, o))
            end = nextSig(l, o);
        if (end < 0)
            return -1;
        const long after = nextSig(l, end);
        if (after >= 0) {
            const Node& a = l[static_cast<std::size_t>(after)];
            if (tightOperator(a) || isSym(a, "."))
                return -1;
        }
        return end;
    }

    // ROWID on the server: the row's address (ctid) and the transaction that wrote that version of
    // the row (xmin), as a text "(block,item).xmin". An address freed by a deleted row and taken by
    // a new one is a different ROWID, so a statement by a ROWID read earlier finds the row it was
    // read from or none (an update moves a row to a new address: its old ROWID then finds none).
    // Ordering and grouping by ROWID use the address itself; "ROWID = value" finds the row by its
    // address (the server's TID scan) and checks the version; "ROWID IN (SELECT X.ROWID ...)"
    // compares the addresses of one statement.
    const List* rawRowidLevel = nullptr; // the subquery of an IN whose ROWID stays the address
    bool rowid(List& l, long& i)
    {
        if (callFollows(l, i))
            return false;
        long start = i;
        const long dot = prevSig(l, i);
        if (dot >= 0 && isSym(l[static_cast<std::size_t>(dot)], ".")) {
            const long q = prevSig(l, dot);
            if (q < 0 || !isName(l[static_cast<std::size_t>(q)]))
                return false;
            start = q;
            const long dot2 = prevSig(l, q);
            if (dot2 >= 0 && isSym(l[static_cast<std::size_t>(dot2)], ".")) {
                const long schema = prevSig(l, dot2);
                if (schema >= 0 && isName(l[static_cast<std::size_t>(schema)]))
                    start = schema;
            }
        }
        const std::string prefix = start < i ? textOf(l, start, i - 1) : std::string();
        const std::string address = prefix + "ctid";
        const std::string text = "kovra_dialect.ora_rowid(" + address + ", " + prefix + "xmin)";
        const std::string clause = clauseBefore(l, i);
        auto replace = [&](List nodes) {
            const long end = i;
            l.erase(l.begin() + start, l.begin() + end + 1);
            const long n = static_cast<long>(nodes.size());
            l.insert(l.begin() + start, nodes.begin(), nodes.end());
            i = start + n - 1;
            return true;
        };
        if (clause == "BY" || (&l == rawRowidLevel && inSelectList(l, i)))
            return replace({verbatim(address)});
        if (inSelectList(l, i))
            return replace({verbatim(text + (bareSelectItem(l, start, i) ? " AS \"ROWID\"" : ""))});
        const long before = prevSig(l, start);
        const bool tightBefore = before >= 0 && tightOperator(l[static_cast<std::size_t>(before)]);
        const long op = nextSig(l, i);
        if (!tightBefore && op >= 0 && isSym(l[static_cast<std::size_t>(op)], "=")) {
            const long o = nextSig(l, op);
            const long end = plainOperandEnd(l, o);
            if (end >= 0) {
                List operand(l.begin() + o, l.begin() + end + 1);
                process(operand);
                List cond{verbatim(address + " = kovra_dialect.ora_rowid_tid")};
                cond.push_back(makeGroup(operand));
                cond.push_back(verbatim(" AND " + prefix + "xmin = kovra_dialect.ora_rowid_xid"));
                cond.push_back(makeGroup(operand));
                l.erase(l.begin() + i + 1, l.begin() + end + 1);
                return replace({makeGroup(std::move(cond))});
            }
        }
        if (!tightBefore && op >= 0 && isWord(l[static_cast<std::size_t>(op)], "IN")) {
            const long g = nextSig(l, op);
            if (g >= 0 && l[static_cast<std::size_t>(g)].group) {
                const List& kids = l[static_cast<std::size_t>(g)].kids;
                auto s = sigIndexes(kids);
                // SELECT [Q.]ROWID FROM ...: one column, the row's address.
                std::size_t item = 1;
                while (item + 1 < s.size() &&
                       (isName(kids[static_cast<std::size_t>(s[item])]) ||
                        isSym(kids[static_cast<std::size_t>(s[item])], ".")) &&
                       !isWord(kids[static_cast<std::size_t>(s[item])], "ROWID"))
                    ++item;
                if (s.size() > item + 1 && isWord(kids[static_cast<std::size_t>(s[0])], "SELECT") &&
                    isWord(kids[static_cast<std::size_t>(s[item])], "ROWID") &&
                    isWord(kids[static_cast<std::size_t>(s[item + 1])], "FROM")) {
                    Node sub = l[static_cast<std::size_t>(g)];
                    const List* outer = rawRowidLevel;
                    rawRowidLevel = &sub.kids;
                    process(sub.kids);
                    rawRowidLevel = outer;
                    List any{verbatim(address + " = ANY "), makeGroup({word("ARRAY"), std::move(sub)})};
                    l.erase(l.begin() + i + 1, l.begin() + g + 1);
                    return replace(std::move(any));
                }
            }
        }
        return replace({verbatim(text)});
    }

    void process(List& l)
    {
        nameSubqueries(l);
        concatenationFirst(l);
        for (long i = 0; i < static_cast<long>(l.size()); ++i) {
            Node& n = l[static_cast<std::size_t>(i)];
            if (n.group) {
                process(n.kids);
                continue;
            }
            const long prev = prevSig(l, i);
            const bool afterDot = prev >= 0 && isSym(l[static_cast<std::size_t>(prev)], ".");
            switch (n.tok.kind) {
            case TokenKind::String:
                if (n.tok.text == "''")
                    n = verbatim("NULL");
                else if (const std::string number = numberText(n.tok.text);
                         !number.empty() && number.find('.') == std::string::npos && besideANumber(l, i))
                    n = verbatim(number); // '10' = 10: the same number in every session
                else if (decimalLiteral(n.tok.text) && besideANumber(l, i))
                    // '1,5' + 1: read by the session's decimal mark when the statement runs.
                    n = verbatim("kovra_dialect.ora_session_num(" + n.tok.text + ")");
                else if (decimalLiteral(n.tok.text) && besideAnOperator(l, i))
                    // PESO = '10,1': a text, which the text/number operators read by the session's mark.
                    n = verbatim(n.tok.text + "::text");
                break;
            case TokenKind::QuotedIdent: {
                // A quoted name in Oracle's own form (upper case, no other characters) is the
                // unquoted name, which the server folds to lower case: "CODIGO_PRODUTO" names the
                // column P.CODIGO_PRODUTO gives. Other quoted names keep their case.
                const std::string name = n.tok.text.substr(1, n.tok.text.size() - 2);
                if (plainOracleName(name))
                    n.tok.text = "\"" + sqlite::oracle::lower(name) + "\"";
                else
                    out.quoted.insert(name);
                break;
            }
            case TokenKind::Bind: {
                // A bind the statement first tests for NULL (:P IS NULL OR ID = :P) has no type the
                // server can tell there when its value is NULL or a text: it is read as a text,
                // which the comparisons beside it convert as Oracle does.
                const long is = nextSig(l, i);
                const bool nullTest = is >= 0 && isWord(l[static_cast<std::size_t>(is)], "IS");
                n = verbatim(param(upperWord(Node{Token{TokenKind::Word, n.tok.text.substr(1), 0}})) +
                             (nullTest ? "::text" : ""));
                break;
            }
            case TokenKind::Symbol:
                if (n.tok.text == "^=")
                    n.tok.text = "<>";
                break;
            case TokenKind::Word: {
                const std::string w = upperWord(n);
                if (w == "ROWID" && rowid(l, i))
                    continue;
                if (!afterDot && packageRoutine(l, i))
                    break;
                if (!afterDot && w == "TABLE" && tableFunction(l, i))
                    continue;
                if (afterDot && (w == "NEXTVAL" || w == "CURRVAL")) {
                    const long start = sequenceStart(l, i);
                    if (start < 0)
                        break;
                    std::string name;
                    for (long k = start; k < i - 0; ++k) {
                        const Node& p = l[static_cast<std::size_t>(k)];
                        if (significant(p) && !isSym(p, "."))
                            name += (name.empty() ? "" : ".") + p.tok.text;
                    }
                    // The name goes to the server as a text value (a regclass it resolves). One
                    // row takes one value of a sequence, however often it names NEXTVAL: the
                    // first use of a sequence the statement advances is its nextval, every
                    // later use (NEXTVAL or CURRVAL) that value again.
                    const std::string key = sqlite::oracle::upper(name);
                    const bool advance = advanced.count(key) > 0 && used.insert(key).second;
                    std::string call = (advance ? "nextval(" : "currval(") + stringLit(name).tok.text + ")";
                    if (bareSelectItem(l, start, i))
                        call += " AS " + w;
                    l.erase(l.begin() + start, l.begin() + i + 1);
                    l.insert(l.begin() + start, verbatim(call));
                    i = start;
                } else if (afterDot) {
                    break;
                } else if (w == "LISTAGG" && listagg(l, i)) {
                    continue;
                } else if (w == "DECODE" && decode(l, i)) {
                    continue;
                } else if ((w == "LEAST" || w == "GREATEST") && leastOrGreatest(l, i)) {
                    continue;
                } else if ((w == "NVL" || w == "LPAD" || w == "RPAD") && callFollows(l, i)) {
                    // NVL gives its first argument's type (a text NVL'd with a number stays a
                    // text); LPAD / RPAD take a number to pad and stop at 4,000 bytes.
                    n.tok.text = "kovra_dialect.ora_" + sqlite::oracle::lower(w);
                } else if (w == "EXTRACT" && callFollows(l, i)) {
                    timeFieldSource(l[static_cast<std::size_t>(nextSig(l, i))]);
                } else if (w == "SYSDATE" || (w == "CURRENT_DATE" && !callFollows(l, i))) {
                    // CURRENT_DATE is the session's date and time, as SYSDATE (the server's own is
                    // a date without its time).
                    n = verbatim("CAST(" + param(kSysdateParam) + " AS oracle.date)" +
                                 nameOf(l, i, w == "SYSDATE" ? "SYSDATE" : "CURRENT_DATE"));
                } else if (w == "NUMBER") {
                    n.tok.text = "NUMERIC";
                } else if (w == "BLOB" && prev >= 0 && isName(l[static_cast<std::size_t>(prev)])) {
                    n.tok.text = "BYTEA"; // a column's type (the name before it)
                } else if ((w == "CLOB" || w == "NCLOB") && prev >= 0 && isName(l[static_cast<std::size_t>(prev)])) {
                    n.tok.text = "TEXT";
                } else if (w == "VARCHAR2" || w == "NVARCHAR2") {
                    // The server's varchar: a text beside a number then compares as a number.
                    n.tok.text = "VARCHAR";
                } else if (w == "MINUS") {
                    n.tok.text = "EXCEPT";
                } else if (w == "ROWNUM") {
                    // The row's number before any grouping: Oracle refuses it beside GROUP BY.
                    if (inSelectList(l, i) && groupedLevel(l))
                        throw DatabaseError("ORA-00979: not a GROUP BY expression");
                    n = verbatim("ROW_NUMBER() OVER ()");
                } else if (w == "USER") {
                    const long next = nextSig(l, i);
                    if (next < 0 || !isSym(l[static_cast<std::size_t>(next)], "."))
                        // The plant's user of the session once it logged on (the setting
                        // kovra.usuario), else the server's login.
                        n = verbatim("COALESCE(NULLIF(current_setting('kovra.usuario', true), ''), "
                                     "UPPER(CURRENT_USER::text))" +
                                     nameOf(l, i, "USER"));
                } else if (w == "DELETE" && prev < 0) {
                    const long next = nextSig(l, i);
                    if (next >= 0 && !isWord(l[static_cast<std::size_t>(next)], "FROM")) {
                        l.insert(l.begin() + i + 1, {space(), word("FROM")});
                        i += 2;
                    }
                }
                break;
            }
            default:
                break;
            }
        }
    }
};

PgStatement::Kind kindOf(const List& l)
{
    auto s = sigIndexes(l);
    if (s.empty())
        return PgStatement::Kind::Other;
    const Node& first = l[static_cast<std::size_t>(s[0])];
    if (isWord(first, "SELECT") || isWord(first, "WITH") || (first.group && s.size() >= 1))
        return PgStatement::Kind::Query;
    if (isWord(first, "COMMIT"))
        return PgStatement::Kind::Commit;
    if (isWord(first, "ROLLBACK")) {
        if (s.size() > 1 && isWord(l[static_cast<std::size_t>(s[1])], "TO"))
            return PgStatement::Kind::Other;
        if (s.size() > 2 && isWord(l[static_cast<std::size_t>(s[2])], "TO"))
            return PgStatement::Kind::Other;
        return PgStatement::Kind::Rollback;
    }
    if (isWord(first, "BEGIN") &&
        (s.size() == 1 || (s.size() <= 3 && (isWord(l[static_cast<std::size_t>(s[1])], "TRANSACTION") ||
                                             isWord(l[static_cast<std::size_t>(s[1])], "WORK") ||
                                             isWord(l[static_cast<std::size_t>(s[1])], "IMMEDIATE") ||
                                             isSym(l[static_cast<std::size_t>(s[1])], ";")))))
        return PgStatement::Kind::Begin; // a transaction, as the embedded engine reads it
    if (isWord(first, "BEGIN") || isWord(first, "DECLARE"))
        return PgStatement::Kind::Block;
    return PgStatement::Kind::Other;
}

void refuseOutsideSubset(const List& l)
{
    for (const auto& n : l) {
        if (n.group) {
            refuseOutsideSubset(n.kids);
            continue;
        }
        if (isWord(n, "CONNECT"))
            throw DatabaseError("ORA-00900: CONNECT BY is not supported on this engine");
        if (isWord(n, "MERGE"))
            throw DatabaseError("ORA-00900: MERGE is not supported on this engine");
    }
}

// CREATE TABLE / VIEW / SEQUENCE of an unqualified name: the table goes to the public schema, as
// the session's search path begins with the dialect's own schema.
void createInPublic(List& l)
{
    auto s = sigIndexes(l);
    if (s.empty() || !isWord(l[static_cast<std::size_t>(s[0])], "CREATE"))
        return;
    for (std::size_t k = 1; k + 1 < s.size(); ++k) {
        const Node& n = l[static_cast<std::size_t>(s[k])];
        if (isWord(n, "TEMPORARY") || isWord(n, "TEMP"))
            return;
        if (isWord(n, "TABLE") || isWord(n, "VIEW") || isWord(n, "SEQUENCE")) {
            std::size_t name = k + 1;
            // IF NOT EXISTS
            if (name + 3 < s.size() && isWord(l[static_cast<std::size_t>(s[name])], "IF"))
                name += 3;
            if (name >= s.size() || !isName(l[static_cast<std::size_t>(s[name])]))
                return;
            const bool qualified = name + 1 < s.size() && isSym(l[static_cast<std::size_t>(s[name + 1])], ".");
            if (!qualified)
                l.insert(l.begin() + s[name], word("public."));
            return;
        }
        if (isWord(n, "INDEX")) {
            // CREATE INDEX SCHEMA.NAME ON ...: the server puts an index in its table's schema and
            // takes its name unqualified.
            if (k + 3 < s.size() && isName(l[static_cast<std::size_t>(s[k + 1])]) &&
                isSym(l[static_cast<std::size_t>(s[k + 2])], ".") && isName(l[static_cast<std::size_t>(s[k + 3])]))
                l.erase(l.begin() + s[k + 1], l.begin() + s[k + 3]);
            return;
        }
        if (!n.group && n.tok.kind == TokenKind::Word && !isWord(n, "OR") && !isWord(n, "REPLACE") &&
            !isWord(n, "GLOBAL") && !isWord(n, "UNIQUE") && !isWord(n, "FORCE") && !isWord(n, "NOFORCE"))
            return; // CREATE INDEX, TRIGGER, FUNCTION ...: the server places them itself
    }
}

// A FROM list that mixes commas with explicit joins ("FROM A, B JOIN C ON C.X = A.Y"): the
// embedded engine, as SQLite does, reads the commas as joins of the same rank, from the left, so
// that an ON sees every table before it; the server ranks a comma below JOIN and scopes the ON to
// "B JOIN C" alone. Each comma before the list's last JOIN is a CROSS JOIN there, which the server
// also reads from the left: a statement the server took keeps its rows, and one whose ON names an
// earlier table of the list means what it means on the embedded engine. (The LEFT JOINs that the
// (+) rewrite puts after the list's other tables come this way.)
void crossJoinsBeforeJoins(List& l)
{
    for (auto& n : l)
        if (n.group)
            crossJoinsBeforeJoins(n.kids);
    static const std::set<std::string> ends = {"WHERE",     "GROUP",     "ORDER",   "HAVING", "UNION", "MINUS",
                                               "INTERSECT", "EXCEPT",    "CONNECT", "START",  "FOR",   "LIMIT",
                                               "WINDOW",    "RETURNING", "SELECT",  "FETCH",  "OFFSET"};
    for (long from = 0; from < static_cast<long>(l.size()); ++from) {
        if (!isWord(l[static_cast<std::size_t>(from)], "FROM"))
            continue;
        long end = from + 1, lastJoin = -1;
        for (; end < static_cast<long>(l.size()); ++end) {
            const Node& n = l[static_cast<std::size_t>(end)];
            if (isSym(n, ";") || (!n.group && n.tok.kind == TokenKind::Word && ends.count(upperWord(n))))
                break;
            if (isWord(n, "JOIN"))
                lastJoin = end;
        }
        for (long k = from + 1; k < lastJoin; ++k)
            if (isSym(l[static_cast<std::size_t>(k)], ","))
                l[static_cast<std::size_t>(k)] = verbatim(" CROSS JOIN");
        from = end - 1;
    }
}

// An IN list of number and text literals compares as numbers, as Oracle converts the texts
// ('1' IN ('1.0', 1)): its number literals become NUMERIC, so that the server reads the texts as
// numbers too (it would read them as integers, '1.0' refused).
void mixedInLists(List& l)
{
    for (long i = 0; i < static_cast<long>(l.size()); ++i) {
        Node& n = l[static_cast<std::size_t>(i)];
        if (!n.group)
            continue;
        mixedInLists(n.kids);
        const long prev = prevSig(l, i);
        if (prev < 0 || !isWord(l[static_cast<std::size_t>(prev)], "IN"))
            continue;
        bool text = false, number = false, literals = true;
        for (const auto& k : n.kids) {
            if (!significant(k))
                continue;
            if (k.group || (k.tok.kind != TokenKind::String && k.tok.kind != TokenKind::Number && !isSym(k, ",") &&
                            !isSym(k, "-"))) {
                literals = false; // an item other than a literal: the list is left as it is
                break;
            }
            text = text || k.tok.kind == TokenKind::String;
            number = number || k.tok.kind == TokenKind::Number;
        }
        if (!literals || !text || !number)
            continue;
        for (auto& k : n.kids)
            if (!k.group && k.tok.kind == TokenKind::Number)
                k.tok.text = "CAST(" + k.tok.text + " AS numeric)";
    }
}

// Whether a dotted name is a package's function the server has as its own (SCHEMA.PKG_NAME.ROUTINE,
// as Rewriter::packageRoutine reads it), not a column.
bool packageFunctionName(const std::string& name)
{
    const auto first = name.find('.');
    const auto second = first == std::string::npos ? first : name.find('.', first + 1);
    return second != std::string::npos && name.find('.', second + 1) == std::string::npos &&
           name.rfind("KOVRA", 0) == 0 && name.compare(first + 1, 4, "PKG_") == 0;
}

// Whether a name is written at any depth of l.
bool namesWord(const List& l, const std::string& name)
{
    for (const auto& n : l)
        if (n.group ? namesWord(n.kids, name) : (isName(n) && text::iequals(n.tok.text, name)))
            return true;
    return false;
}

// The first query of a recursive WITH's UNION ALL: its whole numbers are NUMBERs, as Oracle's are,
// so that the server finds the types its recursive part gives (K * 2 is numeric) in them too.
void widenAnchor(List& body)
{
    long k = nextSig(body, -1);
    if (k < 0 || !isWord(body[static_cast<std::size_t>(k)], "SELECT"))
        return;
    std::vector<std::vector<long>> items(1);
    for (k = nextSig(body, k); k >= 0; k = nextSig(body, k)) {
        const Node& n = body[static_cast<std::size_t>(k)];
        if (isWord(n, "FROM") || isWord(n, "UNION"))
            break;
        if (isWord(n, "DISTINCT") && items.back().empty() && items.size() == 1)
            continue;
        if (isSym(n, ","))
            items.emplace_back();
        else
            items.back().push_back(k);
    }
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto item = *it;
        if (item.size() >= 2 && isName(body[static_cast<std::size_t>(item.back())]) &&
            (body[static_cast<std::size_t>(item[item.size() - 2])].group ||
             body[static_cast<std::size_t>(item[item.size() - 2])].tok.kind != TokenKind::Symbol)) {
            item.pop_back(); // the alias
            if (item.size() >= 2 && isWord(body[static_cast<std::size_t>(item.back())], "AS"))
                item.pop_back();
        }
        if (item.empty())
            continue;
        List kids(std::make_move_iterator(body.begin() + item.front()),
                  std::make_move_iterator(body.begin() + item.back() + 1));
        body.erase(body.begin() + item.front(), body.begin() + item.back() + 1);
        body.insert(body.begin() + item.front(), {word("kovra_dialect.ora_widen"), makeGroup(std::move(kids))});
    }
}

// WITH whose query refers to its own name (Oracle's recursive subquery factoring, no keyword):
// the server takes it as WITH RECURSIVE.
void recursiveWith(List& l)
{
    const auto s = sigIndexes(l);
    if (s.size() < 4 || !isWord(l[static_cast<std::size_t>(s[0])], "WITH") ||
        isWord(l[static_cast<std::size_t>(s[1])], "RECURSIVE"))
        return;
    // NAME [(columns)] AS (query) [, NAME ...] SELECT ...
    for (std::size_t k = 1; k + 2 < s.size();) {
        const Node& name = l[static_cast<std::size_t>(s[k])];
        std::size_t as = k + 1;
        if (l[static_cast<std::size_t>(s[as])].group)
            ++as;
        if (!isName(name) || as + 1 >= s.size() || !isWord(l[static_cast<std::size_t>(s[as])], "AS") ||
            !l[static_cast<std::size_t>(s[as + 1])].group)
            return;
        if (namesWord(l[static_cast<std::size_t>(s[as + 1])].kids, name.tok.text)) {
            widenAnchor(l[static_cast<std::size_t>(s[as + 1])].kids);
            l.insert(l.begin() + s[0] + 1, {space(), word("RECURSIVE")});
            return;
        }
        k = as + 2;
        if (k >= s.size() || !isSym(l[static_cast<std::size_t>(s[k])], ","))
            return;
        ++k;
    }
}

// x LIKE pattern ESCAPE 'c': the pattern is checked as Oracle checks it (the escape character one
// character long, ORA-01425, and followed by '%', '_' or itself, ORA-01424), which the server does
// only as far as it reads the pattern to match.
void likeEscapes(List& l)
{
    for (auto& n : l)
        if (n.group)
            likeEscapes(n.kids);
    for (long e = 0; e < static_cast<long>(l.size()); ++e) {
        if (!isWord(l[static_cast<std::size_t>(e)], "ESCAPE"))
            continue;
        const long escape = nextSig(l, e);
        long like = prevSig(l, e);
        while (like >= 0 && !isWord(l[static_cast<std::size_t>(like)], "LIKE"))
            like = prevSig(l, like);
        const long first = like < 0 ? -1 : nextSig(l, like);
        const long last = prevSig(l, e);
        if (escape < 0 || first < 0 || first > last || l[static_cast<std::size_t>(escape)].group)
            continue;
        List kids(std::make_move_iterator(l.begin() + first), std::make_move_iterator(l.begin() + last + 1));
        kids.insert(kids.end(), {symbol(","), space(), l[static_cast<std::size_t>(escape)]});
        l.erase(l.begin() + first, l.begin() + last + 1);
        l.insert(l.begin() + first, {word("kovra_dialect.ora_like_pattern"), makeGroup(std::move(kids))});
        e = first + 3;
    }
}

// The server cuts a name at 63 bytes, where Oracle names a result column by its expression's whole
// text (or a quoted alias up to 128 bytes): a longer quoted alias ("... AS "<name>"") of any level
// of the statement (a subquery's too, which an outer SELECT * or a reference shows), and every use
// of it, becomes a short name, and the connection gives the result's column its whole name again.
constexpr std::size_t kServerNameBytes = 63;

std::string quotedName(const Node& n)
{
    if (n.group || n.tok.kind != TokenKind::QuotedIdent || n.tok.text.size() < 2)
        return {};
    return n.tok.text.substr(1, n.tok.text.size() - 2);
}

void longAliases(List& l, PgStatement& st, std::map<std::string, std::string>& shortOf)
{
    for (long i = 0; i < static_cast<long>(l.size()); ++i) {
        Node& n = l[static_cast<std::size_t>(i)];
        if (n.group) {
            longAliases(n.kids, st, shortOf);
            continue;
        }
        const std::string name = quotedName(n);
        if (name.size() <= kServerNameBytes || shortOf.count(name))
            continue;
        const long prev = prevSig(l, i);
        if (prev < 0 || !isWord(l[static_cast<std::size_t>(prev)], "AS"))
            continue; // a table's column keeps its name
        const std::string brief = "kovra_name_" + std::to_string(shortOf.size() + 1);
        shortOf.emplace(name, brief);
        st.longNames.emplace(brief, name);
    }
}

void shortNames(List& l, const std::map<std::string, std::string>& shortOf)
{
    for (Node& n : l) {
        if (n.group) {
            shortNames(n.kids, shortOf);
            continue;
        }
        const std::string name = quotedName(n);
        if (name.size() <= kServerNameBytes)
            continue;
        if (auto it = shortOf.find(name); it != shortOf.end())
            n.tok.text = "\"" + it->second + "\"";
    }
}

void longResultNames(List& l, PgStatement& st)
{
    std::map<std::string, std::string> shortOf; // whole name -> short name
    longAliases(l, st, shortOf);
    if (!shortOf.empty())
        shortNames(l, shortOf);
}

// Drops a final ';' (and what blanks follow it): the server takes one statement per call.
void dropFinalSemicolon(List& l)
{
    for (long i = static_cast<long>(l.size()) - 1; i >= 0; --i) {
        const Node& n = l[static_cast<std::size_t>(i)];
        if (!significant(n))
            continue;
        if (isSym(n, ";"))
            l.erase(l.begin() + i);
        return;
    }
}

// The columns an UPDATE sets, named without their table or alias (SET T.VAL = ..., SET (T.A, T.B)
// = (...)): Oracle takes the qualified name, the server only the column's.
void updateTargets(List& l)
{
    const auto s = sigIndexes(l);
    if (s.empty() || !isWord(l[static_cast<std::size_t>(s[0])], "UPDATE"))
        return;
    std::vector<std::pair<long, long>> qualifiers; // [first, last] node ranges to drop
    // The qualifier of a dotted name ending just before `end` among significant positions sig[b, end).
    const auto dropQualifier = [&](const List& in, const std::vector<long>& sig, std::size_t b, std::size_t end,
                                   std::vector<std::pair<long, long>>& out) {
        if (end < b + 3)
            return;
        for (std::size_t k = b; k + 1 < end; k += 2)
            if (!isName(in[static_cast<std::size_t>(sig[k])]) || !isSym(in[static_cast<std::size_t>(sig[k + 1])], "."))
                return;
        if ((end - b) % 2 == 1 && isName(in[static_cast<std::size_t>(sig[end - 1])]))
            out.emplace_back(sig[b], sig[end - 2]);
    };
    std::size_t k = 1;
    while (k < s.size() && !isWord(l[static_cast<std::size_t>(s[k])], "SET"))
        ++k;
    for (++k; k < s.size();) {
        std::size_t eq = k;
        while (eq < s.size() && !isSym(l[static_cast<std::size_t>(s[eq])], "=") &&
               !isWord(l[static_cast<std::size_t>(s[eq])], "WHERE"))
            ++eq;
        if (eq >= s.size() || !isSym(l[static_cast<std::size_t>(s[eq])], "="))
            break;
        Node& target = l[static_cast<std::size_t>(s[k])];
        if (eq == k + 1 && target.group) {
            // (A.X, B.Y) = (SELECT ...): each name of the list.
            std::vector<std::pair<long, long>> inner;
            const auto ks = sigIndexes(target.kids);
            for (std::size_t b = 0; b < ks.size();) {
                std::size_t e = b;
                while (e < ks.size() && !isSym(target.kids[static_cast<std::size_t>(ks[e])], ","))
                    ++e;
                dropQualifier(target.kids, ks, b, e, inner);
                b = e + 1;
            }
            for (auto it = inner.rbegin(); it != inner.rend(); ++it)
                target.kids.erase(target.kids.begin() + it->first, target.kids.begin() + it->second + 1);
        } else {
            dropQualifier(l, s, k, eq, qualifiers);
        }
        // The value: up to the next comma of this level, or the end of the list.
        k = eq + 1;
        while (k < s.size() && !isSym(l[static_cast<std::size_t>(s[k])], ",") &&
               !isWord(l[static_cast<std::size_t>(s[k])], "WHERE") &&
               !isWord(l[static_cast<std::size_t>(s[k])], "RETURNING"))
            ++k;
        if (k >= s.size() || !isSym(l[static_cast<std::size_t>(s[k])], ","))
            break;
        ++k;
    }
    for (auto it = qualifiers.rbegin(); it != qualifiers.rend(); ++it)
        l.erase(l.begin() + it->first, l.begin() + it->second + 1);
}

// CAST(value AS VARCHAR2(n)) and CAST(value AS CHAR(n)) write a date or a number as the session
// does (its date format, its decimal mark), as TO_CHAR would, cut to n (CHAR padded to n).
void castToText(List& l)
{
    eachCall(l, "CAST", [](List& level, long i) {
        const long call = i + 1;
        Node& args = level[static_cast<std::size_t>(call)];
        const auto f = castForm(args);
        if (!f || f->sizes.size() > 1)
            return call;
        const bool text = f->type == "VARCHAR2" || f->type == "VARCHAR" || f->type == "NVARCHAR2";
        const bool fixed = f->type == "CHAR" || f->type == "NCHAR";
        if (!(text && f->sizes.size() == 1) && !fixed)
            return call;
        const Node size{Token{TokenKind::Number, std::to_string(f->sizes.empty() ? 1 : f->sizes[0]), 0}};
        List value{word("kovra_dialect.as_text"), makeGroup({makeGroup(f->expression)})};
        List kids = value;
        if (text)
            kids.insert(kids.end(), {symbol(","), Node{Token{TokenKind::Number, "1", 0}}, symbol(","), size});
        else
            kids.insert(kids.end(), {symbol(","), size});
        level[static_cast<std::size_t>(i)].tok.text = text ? "SUBSTR" : "RPAD";
        args.kids = std::move(kids);
        return call;
    });
}

// TRIM(value) of a number or a date trims its text as the session writes it (the server's TRIM
// takes a text only); TRIM(... FROM text) stays as written.
void trimOfAValue(List& l)
{
    eachCall(l, "TRIM", [](List& level, long i) {
        Node& args = level[static_cast<std::size_t>(i + 1)];
        if (std::none_of(args.kids.begin(), args.kids.end(), [](const Node& k) { return isWord(k, "FROM"); }) &&
            !sigIndexes(args.kids).empty())
            args.kids = List{word("kovra_dialect.as_text"), makeGroup(std::move(args.kids))};
        return i + 1;
    });
}

// A text bound as an operand of arithmetic is a number read by the session's decimal mark, as
// Oracle reads it, beside a date too (SYSDATE - '01' is a day before, SYSDATE - '01/03/2024' is
// ORA-01722): the server would read an untyped bind as the other operand's type (an integer
// beside 2, its own numeric syntax beside a NUMBER column, a date beside a date). A bind of
// another kind (a number, a date) passes as it is. Such places of a bind are a parameter of their
// own (kOwnParameter), so that the bind's other places keep the type the server gives them there.
// `numberArguments` says which arguments of the call whose list `l` is take only a number: every
// one (ABS, MOD, POWER...), the first (ROUND and TRUNC with a number for the second), or none.
enum class NumberArguments { None, Every, First };

void bindOperands(List& l, NumberArguments numberArguments = NumberArguments::None)
{
    static const std::set<std::string> numberFunctions = {"ABS",   "CEIL", "FLOOR", "SIGN", "SQRT",     "MOD",
                                                          "POWER", "EXP",  "LN",    "LOG",  "REMAINDER"};
    const auto s = sigIndexes(l);
    const auto at = [&](std::size_t k) -> Node& { return l[static_cast<std::size_t>(s[k])]; };
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (!at(k).group)
            continue;
        NumberArguments arguments = NumberArguments::None;
        if (k > 0 && at(k - 1).tok.kind == TokenKind::Word && !at(k - 1).group) {
            const std::string f = upperWord(at(k - 1));
            if (numberFunctions.count(f)) {
                arguments = NumberArguments::Every;
            } else if (f == "ROUND" || f == "TRUNC") {
                const auto inner = sigIndexes(at(k).kids);
                if (inner.size() == 3 && isSym(at(k).kids[inner[1]], ",") &&
                    at(k).kids[inner[2]].tok.kind == TokenKind::Number)
                    arguments = NumberArguments::First;
            }
        }
        bindOperands(at(k).kids, arguments);
    }
    const auto arithmetic = [](const Node& n) {
        return !n.group && n.tok.kind == TokenKind::Symbol &&
               (n.tok.text == "+" || n.tok.text == "-" || n.tok.text == "*" || n.tok.text == "/");
    };
    std::vector<std::size_t> operands;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const Node& n = at(k);
        if (n.group || n.tok.kind != TokenKind::Bind)
            continue;
        const bool operand = (k > 0 && arithmetic(at(k - 1))) || (k + 1 < s.size() && arithmetic(at(k + 1)));
        // A whole argument of a call that takes a number there.
        const bool argument =
            (k == 0 || isSym(at(k - 1), ",")) && (k + 1 == s.size() || isSym(at(k + 1), ",")) &&
            (numberArguments == NumberArguments::Every || (numberArguments == NumberArguments::First && k == 0));
        if (operand || argument)
            operands.push_back(static_cast<std::size_t>(s[k]));
    }
    // From the last, so that each wrapped bind leaves the earlier ones where they are.
    for (auto it = operands.rbegin(); it != operands.rend(); ++it) {
        Node bind = std::move(l[*it]);
        bind.tok.text += kOwnParameter;
        l[*it] = word("kovra_dialect.as_operand");
        l.insert(l.begin() + static_cast<long>(*it) + 1, makeGroup(List{std::move(bind)}));
    }
}

// The statement's text for the server. The server reads a run of operator characters as one
// operator, and one that holds any of ~ ! @ # % ^ & | ` ? may end in + or -: Oracle's
// 'X'||-0.25 or A!=-1 would reach it as the operators ||- and !=-. A blank goes between an operator
// and a sign that follows it.
void renderForServer(const List& l, std::string& out)
{
    for (const auto& n : l) {
        const std::string& t = n.tok.text;
        if (!n.group && n.tok.kind == TokenKind::Symbol && !t.empty() && (t[0] == '+' || t[0] == '-') && !out.empty() &&
            std::string_view("+-*/<>=~!@#%^&|`?").find(out.back()) != std::string_view::npos)
            out += ' ';
        out += t;
        if (n.group) {
            renderForServer(n.kids, out);
            out += closeOf(n);
        }
    }
}

} // namespace

PgStatement translateForServer(const std::string& oracleSql,
                               const std::function<char(const std::string&)>& columnCategory)
{
    PgStatement st;
    List tree = buildTree(sqlite::tokenize(oracleSql));
    st.kind = kindOf(tree);
    if (st.kind == PgStatement::Kind::Block)
        return st; // blocks are split and run by the connection
    dropFinalSemicolon(tree);
    levelRows(tree);
    refuseOutsideSubset(tree);
    checkCaseResults(tree);
    resultNames(tree, packageFunctionName);
    concatCalls(tree);
    castToText(tree);
    trimOfAValue(tree);
    longResultNames(tree, st);
    recursiveWith(tree);
    likeEscapes(tree);
    createInPublic(tree);
    updateTargets(tree);
    if (columnCategory)
        convertAssigned(tree, [&](const std::string& column, AssignedValue value) -> const char* {
            const char category = columnCategory(column);
            if (category == 'S' && (value == AssignedValue::Other || value == AssignedValue::Bind))
                return "kovra_dialect.as_text";
            if (category == 'N' && value == AssignedValue::Bind)
                return "kovra_dialect.as_number";
            return category == 'N' && value == AssignedValue::Text ? "kovra_dialect.to_number" : nullptr;
        });
    bindOperands(tree);
    outerJoins(tree);
    rownumLimits(tree);
    crossJoinsBeforeJoins(tree);
    mixedInLists(tree);
    Rewriter r{st, {}, 0, {}, {}};
    r.findAdvanced(tree);
    r.process(tree);
    st.sql.reserve(oracleSql.size() + 32);
    renderForServer(tree, st.sql);
    return st;
}

// The session's NLS_NUMERIC_CHARACTERS as KOVRA.SET_NLS_PARAMETERS keeps it, without its quotes
// and blanks (empty when never set).
constexpr std::string_view kSessionMarks =
    "regexp_replace(COALESCE(current_setting('kovra.nls_numeric_characters', true), ''), '[''[:space:]]', '', 'g')";

const std::vector<std::string>& pgSessionSchemaSql()
{
    static const std::vector<std::string> sql = {
        "CREATE EXTENSION IF NOT EXISTS orafce",
        "CREATE SCHEMA IF NOT EXISTS kovra",
        "CREATE SCHEMA IF NOT EXISTS kovra_ven",
        "CREATE SCHEMA IF NOT EXISTS kovra_pcp",
        "CREATE SCHEMA IF NOT EXISTS kovra_mat",
        "CREATE SCHEMA IF NOT EXISTS kovra_fis",
        "CREATE SCHEMA IF NOT EXISTS kovra_fin",
        "CREATE SCHEMA IF NOT EXISTS kovra_pec",
        "CREATE SCHEMA IF NOT EXISTS kovra_fro",
        "CREATE SCHEMA IF NOT EXISTS kovra_rh",
        "CREATE SCHEMA IF NOT EXISTS kovra_pdv",
        "CREATE SCHEMA IF NOT EXISTS kovra_dialect",
        // A number to 38 significant digits, as NUMBER keeps it.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written over three lines
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_digits38(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE "
        "STRICT AS $$ SELECT CASE WHEN $1 = 0 THEN 0::numeric "
        "ELSE trim_scale(round($1, 37 - floor(log(abs($1)))::int)) END $$",
        // A quotient as Oracle's NUMBER gives it: a decimal, to 15 significant digits.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written over three lines
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_div(numeric, numeric) RETURNS numeric LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT CASE WHEN q = 0 THEN 0::numeric "
        "ELSE trim_scale(round(q, 37 - floor(log(abs(q)))::int)) END FROM (SELECT round($1, 40) / $2 AS q) s $$",
        // NUMBER holds magnitudes below 1e126: a product past them is ORA-01426.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_overflow(numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE "
        "AS $$ BEGIN RAISE EXCEPTION 'ORA-01426: numeric overflow' USING ERRCODE = '22003'; END $$",
        // A product as NUMBER keeps it: 38 significant digits (32 / 6 * 6 is 32 again).
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_mul(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE "
        "STRICT AS $$ SELECT CASE WHEN abs(pg_catalog.numeric_mul($1, $2)) >= 1e126 "
        "THEN kovra_dialect.ora_overflow(pg_catalog.numeric_mul($1, $2)) "
        "WHEN pg_catalog.scale(pg_catalog.numeric_mul($1, $2)) <= 15 "
        "THEN pg_catalog.numeric_mul($1, $2) ELSE kovra_dialect.ora_digits38(pg_catalog.numeric_mul($1, $2)) END $$",
        // A text where a number is wanted: converted as Oracle converts it, ORA-01722 otherwise.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_num(text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE "
        "STRICT AS $$ BEGIN RETURN btrim($1)::numeric; EXCEPTION WHEN invalid_text_representation THEN "
        "RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02'; END $$",
        // A number as Oracle writes it: no zero before the decimal point, no trailing zeros.
        // (A quotient's digits past the 15th are kept for arithmetic, and written to 15.)
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_number_sql_text(numeric) RETURNS text LANGUAGE sql IMMUTABLE "
        "STRICT AS $$ SELECT regexp_replace(trim_scale(CASE WHEN scale($1) > 20 AND $1 <> 0 "
        "THEN round($1, 14 - floor(log(abs($1)))::int) ELSE $1 END)::text, '^(-?)0[.]', '\\1.') $$",
        // The session's decimal mark (NLS_NUMERIC_CHARACTERS) in every number turned into text and
        // every text read as a number where no mask says how; '.' until SET_NLS_PARAMETERS. These
        // depend on the session, so they and what calls them are STABLE, never IMMUTABLE.
        // Each of them (and as_number and as_operand of a text below) is one expression without
        // FROM and not STRICT (its body gives NULL for a NULL as it stands), so that the server
        // writes it into the calling statement: a function the server must call runs a plan of its
        // own each time, about 0.15 ms, which a number turned into text paid in every row.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_session_decimal() RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT CASE WHEN pg_catalog.length(" +
            std::string(kSessionMarks) + ") = 2 THEN substr(" + std::string(kSessionMarks) + ", 1, 1) ELSE '.' END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_char(numeric) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT translate(kovra_dialect.ora_number_sql_text($1), '.', kovra_dialect.ora_session_decimal()) $$",
        // A text read as a number by the session's decimal mark only ('1.5' is ORA-01722 for ',.').
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_session_num(text) RETURNS numeric LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.ora_num(CASE WHEN kovra_dialect.ora_session_decimal() = '.' THEN $1 "
        "WHEN strpos($1, '.') > 0 THEN 'x' ELSE pg_catalog.replace($1, kovra_dialect.ora_session_decimal(), '.') END) $$",
        // NVL as Oracle types it: the first argument's type, the second converted to it.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_nvl(anycompatible, anycompatible) RETURNS anycompatible "
        "LANGUAGE sql IMMUTABLE AS $$ SELECT COALESCE($1, $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_nvl(text, text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT COALESCE($1, $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_nvl(text, numeric) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT COALESCE($1, kovra_dialect.to_char($2)) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_nvl(numeric, text) RETURNS numeric LANGUAGE sql STABLE "
        "AS $$ SELECT COALESCE($1, kovra_dialect.ora_session_num($2)) $$",
        // An NLS argument "NLS_NUMERIC_CHARACTERS = ',.'": its decimal and group characters.
        R"(CREATE OR REPLACE FUNCTION kovra_dialect.ora_nls_chars(text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE m text[];
BEGIN
  m := regexp_match($1, '^\s*NLS_NUMERIC_CHARACTERS\s*=\s*''(.)(.)''\s*$', 'i');
  IF m IS NULL OR m[1] = m[2] THEN
    RAISE EXCEPTION 'ORA-12702: invalid NLS parameter string used in SQL function' USING ERRCODE = '22023';
  END IF;
  RETURN m[1] || m[2];
END $$)",
        // TO_CHAR of a number: a value wider than its mask is all '#', one more than the mask's
        // digits (Oracle's "####"); D and G are the NLS argument's characters; L is the default
        // territory's currency symbol, '$' (the server's would be its locale's).
        // The session's decimal and group marks (NLS_NUMERIC_CHARACTERS of KOVRA.SET_NLS_PARAMETERS),
        // never the server machine's locale: the server writes '.' and ',' (lc_numeric C) and D
        // and G are translated.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_nls_marks() RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT CASE WHEN pg_catalog.length(m) = 2 THEN m ELSE '.,' END FROM (SELECT " +
            std::string(kSessionMarks) + " AS m) s $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_number_text(numeric, text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT CASE WHEN r LIKE '%#%' THEN repeat('#', pg_catalog.length(r)) ELSE r END "
        "FROM (SELECT pg_catalog.to_char($1, CASE WHEN strpos(upper($2), 'L') > 0 AND strpos($2, '\"') = 0 "
        "THEN regexp_replace($2, '[Ll]', '\"$\"') ELSE $2 END) AS r) s $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_char(numeric, text) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT CASE WHEN r LIKE '%#%' OR upper($2) !~ '[DG]' THEN r "
        "ELSE translate(r, '.,', kovra_dialect.ora_nls_marks()) END "
        "FROM (SELECT kovra_dialect.ora_number_text($1, $2) AS r) s $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_char(integer, text) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.to_char($1::numeric, $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_char(bigint, text) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.to_char($1::numeric, $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_char(numeric, text, text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT CASE WHEN r LIKE '%#%' OR upper($2) !~ '[DG]' THEN r "
        "ELSE translate(r, '.,', kovra_dialect.ora_nls_chars($3)) END "
        "FROM (SELECT kovra_dialect.ora_number_text($1, $2) AS r) s $$",
        // TO_NUMBER without a mask reads the session's decimal mark; with an NLS argument, the
        // mask's D and G are its characters.
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_number(text) RETURNS numeric LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT kovra_dialect.ora_session_num($1) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_number(text, text, text) RETURNS numeric LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT kovra_dialect.ora_num(translate($1, CASE WHEN upper($2) ~ 'D' THEN substr(c, 1, 1) ELSE '.' END "
        "|| CASE WHEN upper($2) ~ 'G' THEN substr(c, 2, 1) ELSE ',' END, '.')) "
        "FROM (SELECT kovra_dialect.ora_nls_chars($3) AS c) s $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_number(text, text) RETURNS numeric LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.to_number($1, $2, 'NLS_NUMERIC_CHARACTERS=''' || "
        "kovra_dialect.ora_nls_marks() || '''') $$",
        // LPAD / RPAD: a number is padded as its text, and the result stops at 4,000 bytes (a
        // VARCHAR2's most), never inside a character.
        R"(CREATE OR REPLACE FUNCTION kovra_dialect.ora_cut4000(text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE b bytea; n integer := 4000;
BEGIN
  IF octet_length($1) <= 4000 THEN RETURN $1; END IF;
  b := convert_to($1, 'UTF8');
  WHILE n > 0 AND (get_byte(b, n) & 192) = 128 LOOP n := n - 1; END LOOP;
  RETURN convert_from(substring(b FROM 1 FOR n), 'UTF8');
END $$)",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_lpad(text, numeric, text DEFAULT ' ') RETURNS text LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT NULLIF(kovra_dialect.ora_cut4000(pg_catalog.lpad($1, LEAST(trunc($2), 4000)::integer, $3)), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_rpad(text, numeric, text DEFAULT ' ') RETURNS text LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT NULLIF(kovra_dialect.ora_cut4000(pg_catalog.rpad($1, LEAST(trunc($2), 4000)::integer, $3)), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_lpad(anynonarray, numeric, text DEFAULT ' ') RETURNS text "
        "LANGUAGE sql STABLE AS $$ SELECT kovra_dialect.ora_lpad(kovra_dialect.as_text($1), $2, $3) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_rpad(anynonarray, numeric, text DEFAULT ' ') RETURNS text "
        "LANGUAGE sql STABLE AS $$ SELECT kovra_dialect.ora_rpad(kovra_dialect.as_text($1), $2, $3) $$",
        // The source of EXTRACT(HOUR | MINUTE | SECOND ...): a TIMESTAMP; a DATE has no such field.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_time_source(oracle.date) RETURNS timestamp LANGUAGE plpgsql "
        "IMMUTABLE AS $$ BEGIN RAISE EXCEPTION 'ORA-30076: invalid extract field for extract source' "
        "USING ERRCODE = '22023'; END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_time_source(timestamp) RETURNS timestamp LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT $1 $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_time_source(timestamptz) RETURNS timestamptz LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT $1 $$",
        // TO_CHAR of a date outside Oracle's calendar (past 9999, before 4713 BC) is ORA-01841.
        R"(CREATE OR REPLACE FUNCTION kovra_dialect.ora_calendar(timestamp) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  IF $1 >= '10000-01-01' OR $1 < '4712-01-01 BC' THEN
    RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0' USING ERRCODE = '22008';
  END IF;
  RETURN $1;
END $$)",
        // A date mask as Oracle reads it: FM switches fill mode on and off for what follows (the
        // server's FM is one element's), month and day names are the session's Portuguese ones
        // (MONTH padded to 9, DAY to 13), written as literals of the server's mask.
        // The third argument is the language a TO_CHAR names ('' for the session's).
        R"(CREATE OR REPLACE FUNCTION kovra_dialect.ora_date_text(timestamp, text, text) RETURNS text LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  english boolean := upper(COALESCE(NULLIF($3, ''), current_setting('kovra.nls_date_language', true), '')) ~ '^[[:space:]'']*(AMERICAN|ENGLISH)';
  months text[] := CASE WHEN english THEN ARRAY['JANUARY', 'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY',
                         'AUGUST', 'SEPTEMBER', 'OCTOBER', 'NOVEMBER', 'DECEMBER']
                    ELSE ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO', 'AGOSTO', 'SETEMBRO',
                         'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'] END;
  monthsCap text[] := CASE WHEN english THEN ARRAY['January', 'February', 'March', 'April', 'May', 'June', 'July',
                            'August', 'September', 'October', 'November', 'December']
                       ELSE ARRAY['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho', 'Julho', 'Agosto', 'Setembro',
                            'Outubro', 'Novembro', 'Dezembro'] END;
  days text[] := CASE WHEN english THEN ARRAY['SUNDAY', 'MONDAY', 'TUESDAY', 'WEDNESDAY', 'THURSDAY', 'FRIDAY', 'SATURDAY']
                 ELSE ARRAY['DOMINGO', 'SEGUNDA-FEIRA', 'TERÇA-FEIRA', 'QUARTA-FEIRA', 'QUINTA-FEIRA', 'SEXTA-FEIRA',
                            'SÁBADO'] END;
  daysCap text[] := CASE WHEN english THEN ARRAY['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday',
                          'Saturday']
                    ELSE ARRAY['Domingo', 'Segunda-feira', 'Terça-feira', 'Quarta-feira', 'Quinta-feira', 'Sexta-feira',
                          'Sábado'] END;
  dayWidth integer := CASE WHEN english THEN 9 ELSE 13 END;
  els text[] := ARRAY['HH24', 'HH12', 'SSSSS', 'YYYY', 'RRRR', 'YYY', 'DDD', 'YY', 'RR', 'MM', 'DD', 'HH', 'MI', 'SS',
                      'Y', 'D'];
  m text := $2;
  n integer := pg_catalog.length($2);
  i integer := 1;
  j integer;
  fm boolean := false;
  u text;
  el text;
  e text;
  name text;
  cap text;
  width integer;
  result text := '';
BEGIN
  WHILE i <= n LOOP
    IF pg_catalog.substr(m, i, 1) = '"' THEN
      j := pg_catalog.strpos(pg_catalog.substr(m, i + 1), '"');
      IF j = 0 THEN j := n - i; END IF;
      result := result || pg_catalog.substr(m, i, j + 1);
      i := i + j + 1;
      CONTINUE;
    END IF;
    u := pg_catalog.upper(pg_catalog.substr(m, i, 5));
    IF pg_catalog.left(u, 2) = 'FM' THEN
      fm := NOT fm;
      i := i + 2;
      CONTINUE;
    END IF;
    name := NULL;
    IF u = 'MONTH' THEN
      name := months[extract(month FROM $1)]; cap := monthsCap[extract(month FROM $1)]; width := 9; el := pg_catalog.substr(m, i, 5);
    ELSIF pg_catalog.left(u, 3) = 'MON' THEN
      name := pg_catalog.left(months[extract(month FROM $1)], 3); cap := pg_catalog.left(monthsCap[extract(month FROM $1)], 3); width := 0;
      el := pg_catalog.substr(m, i, 3);
    ELSIF pg_catalog.left(u, 3) = 'DAY' THEN
      name := days[extract(dow FROM $1) + 1]; cap := daysCap[extract(dow FROM $1) + 1]; width := dayWidth; el := pg_catalog.substr(m, i, 3);
    ELSIF pg_catalog.left(u, 2) = 'DY' THEN
      name := pg_catalog.left(days[extract(dow FROM $1) + 1], 3); cap := pg_catalog.left(daysCap[extract(dow FROM $1) + 1], 3); width := 0;
      el := pg_catalog.substr(m, i, 2);
    END IF;
    IF name IS NOT NULL THEN
      IF pg_catalog.substr(el, 1, 1) BETWEEN 'a' AND 'z' THEN
        name := pg_catalog.lower(cap);
      ELSIF pg_catalog.substr(el, 2, 1) BETWEEN 'a' AND 'z' THEN
        name := cap;
      END IF;
      IF NOT fm AND width > 0 THEN name := pg_catalog.rpad(name, width); END IF;
      result := result || '"' || name || '"';
      i := i + pg_catalog.length(el);
      CONTINUE;
    END IF;
    el := NULL;
    FOREACH e IN ARRAY els LOOP
      IF pg_catalog.upper(pg_catalog.substr(m, i, pg_catalog.length(e))) = e THEN
        el := pg_catalog.substr(m, i, pg_catalog.length(e));
        EXIT;
      END IF;
    END LOOP;
    IF el IS NULL THEN
      result := result || pg_catalog.substr(m, i, 1);
      i := i + 1;
    ELSE
      result := result || CASE WHEN fm THEN 'FM' ELSE '' END || el;
      i := i + pg_catalog.length(el);
    END IF;
  END LOOP;
  RETURN pg_catalog.to_char($1, result);
END $$)",
        // A mask of only days, months, years, hours, minutes and seconds in digits (DD/MM/YYYY,
        // HH24:MI) reads alike on both sides and goes to the server's TO_CHAR as it stands, without
        // the reading above, which costs a report of a thousand rows tens of milliseconds.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_date_text(timestamp, text) RETURNS text LANGUAGE sql STABLE "
        "STRICT AS $$ SELECT kovra_dialect.ora_date_text($1, $2, '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_char(timestamp, text) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT CASE WHEN $2 ~ '^(DD|MM|YYYY|YY|HH24|MI|SS|[/:. -])*$' "
        "THEN pg_catalog.to_char(kovra_dialect.ora_calendar($1), $2) "
        "ELSE kovra_dialect.ora_date_text(kovra_dialect.ora_calendar($1), $2) END $$",
        // The language a TO_CHAR or TO_DATE names in its third argument ('NLS_DATE_LANGUAGE =
        // ENGLISH'), '' when it names none.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_nls_language(text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT COALESCE(substring(upper($1) FROM 'NLS_DATE_LANGUAGE[[:space:]]*=[[:space:]]*''?([A-Z ]*[A-Z])'), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_char(timestamp, text, text) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.ora_date_text(kovra_dialect.ora_calendar($1), $2, kovra_dialect.ora_nls_language($3)) $$",
        // Month names in the language's words as the server reads them (in English): the session's
        // Portuguese ones unless the language is English.
        R"(CREATE OR REPLACE FUNCTION kovra_dialect.ora_english_months(text, text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  pt text[] := ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO', 'AGOSTO', 'SETEMBRO', 'OUTUBRO',
                     'NOVEMBRO', 'DEZEMBRO', 'FEV', 'ABR', 'MAI', 'AGO', 'SET', 'OUT', 'DEZ'];
  en text[] := ARRAY['JANUARY', 'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY', 'AUGUST', 'SEPTEMBER', 'OCTOBER',
                     'NOVEMBER', 'DECEMBER', 'FEB', 'APR', 'MAY', 'AUG', 'SEP', 'OCT', 'DEC'];
  t text := $1;
BEGIN
  IF upper(COALESCE($2, '')) ~ '^[[:space:]'']*(AMERICAN|ENGLISH)' THEN
    RETURN t;
  END IF;
  FOR k IN 1 .. array_length(pt, 1) LOOP
    t := regexp_replace(t, '\m' || pt[k] || '\M', en[k], 'gi');
  END LOOP;
  RETURN t;
END $$)",
        // TO_DATE as Oracle reads a mask: RR is a year of two digits, 00-49 this century and 50-99
        // the last; a mask without a year takes the current year, and one without a month either
        // the current month (a time alone is on the first day of the current month).
        // The third argument is the language of the month names ('' for the session's).
        R"(CREATE OR REPLACE FUNCTION kovra_dialect.ora_to_date(text, text, text) RETURNS oracle.date LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  m text := upper(regexp_replace($2, '"[^"]*"', '', 'g'));
  source text := CASE WHEN m ~ 'MON' THEN kovra_dialect.ora_english_months($1,
                   COALESCE(NULLIF($3, ''), current_setting('kovra.nls_date_language', true))) ELSE $1 END;
  r timestamp;
  y integer;
  els text[];
  vals text[];
BEGIN
  BEGIN
    r := oracle.to_date(source, regexp_replace($2, '(^|[^Rr])[Rr][Rr]($|[^Rr])', '\1YY\2', 'g'));
  EXCEPTION WHEN datetime_field_overflow THEN
    -- Oracle names the field: a day past 31, a month past 12, or a day the month does not have.
    els := regexp_split_to_array(m, '[^A-Z0-9]+');
    vals := regexp_split_to_array(source, '[^0-9A-Za-z]+');
    FOR k IN 1 .. LEAST(coalesce(array_length(els, 1), 0), coalesce(array_length(vals, 1), 0)) LOOP
      IF els[k] = 'DD' AND vals[k] ~ '^[0-9]+$' AND (vals[k]::integer < 1 OR vals[k]::integer > 31) THEN
        RAISE EXCEPTION 'ORA-01847: day of month must be between 1 and last day of month' USING ERRCODE = '22008';
      END IF;
      IF els[k] = 'MM' AND vals[k] ~ '^[0-9]+$' AND (vals[k]::integer < 1 OR vals[k]::integer > 12) THEN
        RAISE EXCEPTION 'ORA-01843: not a valid month' USING ERRCODE = '22008';
      END IF;
      IF els[k] = 'HH24' AND vals[k] ~ '^[0-9]+$' AND vals[k]::integer > 23 THEN
        RAISE EXCEPTION 'ORA-01850: hour must be between 0 and 23' USING ERRCODE = '22008';
      END IF;
      IF els[k] = 'MI' AND vals[k] ~ '^[0-9]+$' AND vals[k]::integer > 59 THEN
        RAISE EXCEPTION 'ORA-01851: minutes must be between 0 and 59' USING ERRCODE = '22008';
      END IF;
      IF els[k] = 'SS' AND vals[k] ~ '^[0-9]+$' AND vals[k]::integer > 59 THEN
        RAISE EXCEPTION 'ORA-01852: seconds must be between 0 and 59' USING ERRCODE = '22008';
      END IF;
    END LOOP;
    RAISE EXCEPTION 'ORA-01839: date not valid for month specified' USING ERRCODE = '22008';
  END;
  IF m ~ '(^|[^R])RR($|[^R])' THEN
    y := extract(year FROM r);
    IF y BETWEEN 2050 AND 2069 THEN r := r - interval '100 years'; END IF;
  END IF;
  IF m !~ '(Y|RR|J)' THEN
    RETURN make_timestamp(extract(year FROM localtimestamp)::integer,
                          CASE WHEN m ~ '(MM|MON|RM|DDD)' THEN extract(month FROM r) ELSE extract(month FROM localtimestamp) END::integer,
                          extract(day FROM r)::integer, extract(hour FROM r)::integer, extract(minute FROM r)::integer,
                          extract(second FROM r))::oracle.date;
  END IF;
  RETURN r::oracle.date;
END $$)",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_date(text, text) RETURNS oracle.date LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT kovra_dialect.ora_to_date($1, $2, '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_date(text, text, text) RETURNS oracle.date LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.ora_to_date($1, $2, kovra_dialect.ora_nls_language($3)) $$",
        // A difference of two dates is a number of days, as Oracle's: TRUNC and ROUND of a DATE stay
        // DATEs (the server's give a timestamp), and a DATE minus a timestamp (SYSDATE - 1 is one)
        // or a timestamp minus a DATE is days too (the server's own would be an interval). The
        // server's timestamp minus timestamp stays its own: orafce's date arithmetic uses it.
        "CREATE OR REPLACE FUNCTION kovra_dialect.trunc(oracle.date) RETURNS oracle.date LANGUAGE sql IMMUTABLE "
        "STRICT AS $$ SELECT oracle.trunc($1::timestamp)::oracle.date $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.trunc(oracle.date, text) RETURNS oracle.date LANGUAGE sql IMMUTABLE "
        "STRICT AS $$ SELECT oracle.trunc($1::timestamp, $2)::oracle.date $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.round(oracle.date) RETURNS oracle.date LANGUAGE sql IMMUTABLE "
        "STRICT AS $$ SELECT oracle.round($1::timestamp)::oracle.date $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.round(oracle.date, text) RETURNS oracle.date LANGUAGE sql IMMUTABLE "
        "STRICT AS $$ SELECT oracle.round($1::timestamp, $2)::oracle.date $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_days_between(timestamp, timestamp) RETURNS numeric "
        "LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT kovra_dialect.ora_div(extract(epoch FROM $1 OPERATOR(pg_catalog.-) $2), "
        "86400) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_days_dt(oracle.date, timestamp) RETURNS numeric LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT kovra_dialect.ora_days_between($1::timestamp, $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_days_td(timestamp, oracle.date) RETURNS numeric LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT kovra_dialect.ora_days_between($1, $2::timestamp) $$",
        R"(DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                 WHERE n.nspname = 'kovra_dialect' AND o.oprname = '-'
                   AND o.oprleft = 'oracle.date'::regtype AND o.oprright = 'timestamp'::regtype) THEN
    CREATE OPERATOR kovra_dialect.- (LEFTARG = oracle.date, RIGHTARG = timestamp, FUNCTION = kovra_dialect.ora_days_dt);
    CREATE OPERATOR kovra_dialect.- (LEFTARG = timestamp, RIGHTARG = oracle.date, FUNCTION = kovra_dialect.ora_days_td);
  END IF;
END $$)",
        // A DATE minus a DATE, as Oracle's NUMBER of days (orafce's is a double rounded to a
        // millionth: 8 hours times 3 gave 0.999999), and MAX and MIN of DATEs stay DATEs (the
        // server's give a timestamp, and MAX(D) - MIN(D) an interval).
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_days_dd(oracle.date, oracle.date) RETURNS numeric LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT kovra_dialect.ora_days_between($1::timestamp, $2::timestamp) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_date_of(timestamp) RETURNS oracle.date LANGUAGE sql IMMUTABLE "
        "STRICT AS $$ SELECT $1::oracle.date $$",
        R"(DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                 WHERE n.nspname = 'kovra_dialect' AND o.oprname = '-'
                   AND o.oprleft = 'oracle.date'::regtype AND o.oprright = 'oracle.date'::regtype) THEN
    CREATE OPERATOR kovra_dialect.- (LEFTARG = oracle.date, RIGHTARG = oracle.date, FUNCTION = kovra_dialect.ora_days_dd);
  END IF;
  IF to_regprocedure('kovra_dialect.max(oracle.date)') IS NULL THEN
    CREATE AGGREGATE kovra_dialect.max(oracle.date) (SFUNC = pg_catalog.timestamp_larger, STYPE = timestamp,
      FINALFUNC = kovra_dialect.ora_date_of, COMBINEFUNC = pg_catalog.timestamp_larger, PARALLEL = SAFE);
    CREATE AGGREGATE kovra_dialect.min(oracle.date) (SFUNC = pg_catalog.timestamp_smaller, STYPE = timestamp,
      FINALFUNC = kovra_dialect.ora_date_of, COMBINEFUNC = pg_catalog.timestamp_smaller, PARALLEL = SAFE);
  END IF;
END $$)",
        // The session's NLS_DATE_FORMAT (KOVRA.SET_NLS_PARAMETERS), by which Oracle turns a date into
        // text where nothing says how ('VAL: ' || D, TO_CHAR(D), LPAD(D, 10)).
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_date_format() RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT COALESCE(NULLIF(current_setting('kovra.nls_date_format', true), ''), 'DD/MM/YYYY') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_char(timestamp) RETURNS text LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT kovra_dialect.to_char($1, kovra_dialect.ora_date_format()) $$",
        // REGEXP_REPLACE without a replacement removes what matches.
        "CREATE OR REPLACE FUNCTION kovra_dialect.regexp_replace(text, text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT NULLIF(oracle.regexp_replace($1, $2, ''), '') $$",
        // TO_CHAR of a text is the text; a bare NULL or quoted text is read as one.
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_char(text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1 $$",
        // A value bound for a number column: a text read by the session's decimal mark (or by a
        // point, as the embedded engine reads it), a number as it is, a date refused.
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_number(text) RETURNS numeric LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.ora_num(CASE WHEN strpos($1, '.') = 0 "
        "THEN pg_catalog.replace($1, kovra_dialect.ora_session_decimal(), '.') ELSE $1 END) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_number(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1 $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_number(bigint) RETURNS numeric LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1::numeric $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_number(double precision) RETURNS numeric LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT $1::numeric $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_number(timestamp) RETURNS numeric LANGUAGE plpgsql IMMUTABLE "
        "AS $$ BEGIN RAISE EXCEPTION 'ORA-00932: inconsistent datatypes: expected NUMBER got DATE' "
        "USING ERRCODE = '42804'; END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_text(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT $1 $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_text(anynonarray) RETURNS text LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT CASE WHEN pg_typeof($1) IN ('numeric'::regtype, 'integer'::regtype, 'bigint'::regtype, "
        "'smallint'::regtype) THEN kovra_dialect.to_char($1::text::numeric) "
        "WHEN pg_typeof($1) IN ('timestamp'::regtype, 'date'::regtype, 'oracle.date'::regtype) "
        "THEN kovra_dialect.to_char($1::text::timestamp) ELSE $1::text END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.replace(text, text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT NULLIF(pg_catalog.replace($1, COALESCE($2, ''), ''), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.replace(text, text, text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT CASE WHEN $2 IS NULL THEN $1 ELSE NULLIF(pg_catalog.replace($1, $2, COALESCE($3, '')), '') END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.length(numeric) RETURNS integer LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT pg_catalog.length(kovra_dialect.to_char($1)) $$",
        // A number where Oracle wants a text (UPPER(12.5), 123 LIKE '1%'): its text, as Oracle writes it.
        "CREATE OR REPLACE FUNCTION kovra_dialect.upper(numeric) RETURNS text LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT kovra_dialect.to_char($1) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.lower(numeric) RETURNS text LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT kovra_dialect.to_char($1) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_like_nt(numeric, text) RETURNS boolean LANGUAGE sql "
        "STABLE STRICT AS $$ SELECT kovra_dialect.to_char($1) LIKE $2 $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_not_like_nt(numeric, text) RETURNS boolean LANGUAGE sql "
        "STABLE STRICT AS $$ SELECT kovra_dialect.to_char($1) NOT LIKE $2 $$",
        R"(DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                 WHERE n.nspname = 'kovra_dialect' AND o.oprname = '~~' AND o.oprleft = 'numeric'::regtype) THEN
    CREATE OPERATOR kovra_dialect.~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = kovra_dialect.ora_like_nt);
    CREATE OPERATOR kovra_dialect.!~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = kovra_dialect.ora_not_like_nt);
  END IF;
END $$)",
        // POWER of whole numbers is a NUMBER, as Oracle's is (the server's would be a double).
        "CREATE OR REPLACE FUNCTION kovra_dialect.power(integer, integer) RETURNS numeric LANGUAGE sql IMMUTABLE "
        "STRICT AS $$ SELECT trim_scale(pg_catalog.power($1::numeric, $2::numeric)) $$",
        // SUBSTR past the text's start is NULL, as Oracle's '' is (SUBSTR('ABC', -5, 2)).
        "CREATE OR REPLACE FUNCTION kovra_dialect.substr(text, integer, integer) RETURNS text LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT NULLIF(oracle.substr($1, $2, $3), '') $$",
        // A text where the numeric functions want a number (SUM(CODIGO), MOD(SUBSTR(C, 1, 4), 2)):
        // converted as Oracle converts it, ORA-01722 otherwise.
        "CREATE OR REPLACE FUNCTION kovra_dialect.mod(text, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT oracle.mod(kovra_dialect.ora_num($1), $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.round(text) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT pg_catalog.round(kovra_dialect.ora_num($1)) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.round(text, integer) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT pg_catalog.round(kovra_dialect.ora_num($1), $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.trunc(text) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT pg_catalog.trunc(kovra_dialect.ora_num($1)) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.trunc(text, integer) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT pg_catalog.trunc(kovra_dialect.ora_num($1), $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.abs(text) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT pg_catalog.abs(kovra_dialect.ora_num($1)) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_sum_text(numeric, text) RETURNS numeric LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT CASE WHEN $2 IS NULL THEN $1 ELSE COALESCE($1, 0) + kovra_dialect.ora_num($2) END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_avg_text(numeric[], text) RETURNS numeric[] LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT CASE WHEN $2 IS NULL THEN $1 "
        "ELSE ARRAY[COALESCE($1[1], 0) + kovra_dialect.ora_num($2), COALESCE($1[2], 0) + 1] END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_avg_final(numeric[]) RETURNS numeric LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT kovra_dialect.ora_div($1[1], $1[2]) $$",
        R"(DO $$
BEGIN
  IF to_regprocedure('kovra_dialect.sum(text)') IS NULL THEN
    CREATE AGGREGATE kovra_dialect.sum(text) (SFUNC = kovra_dialect.ora_sum_text, STYPE = numeric);
  END IF;
  IF to_regprocedure('kovra_dialect.avg(text)') IS NULL THEN
    CREATE AGGREGATE kovra_dialect.avg(text) (SFUNC = kovra_dialect.ora_avg_text, STYPE = numeric[],
                                              FINALFUNC = kovra_dialect.ora_avg_final);
  END IF;
END $$)",
        // || with Oracle's NULL rule: a NULL operand is '', and '' is NULL.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_concat(text, text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE($1, ''), COALESCE($2, '')), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_concat(text, anynonarray) RETURNS text LANGUAGE sql "
        "STABLE AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE($1, ''), COALESCE(kovra_dialect.as_text($2), '')), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_concat(anynonarray, text) RETURNS text LANGUAGE sql "
        "STABLE AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE(kovra_dialect.as_text($1), ''), COALESCE($2, '')), '') $$",
        // The operators over those functions, made once per database.
        R"(DO $$
DECLARE
  t text;
  op text;
  fn text;
BEGIN
  FOREACH t IN ARRAY ARRAY['integer,integer', 'bigint,bigint', 'integer,bigint', 'bigint,integer',
                           'smallint,smallint', 'smallint,integer', 'integer,smallint'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = '/'
                     AND o.oprleft = split_part(t, ',', 1)::regtype AND o.oprright = split_part(t, ',', 2)::regtype) THEN
      fn := 'ora_div_' || replace(t, ',', '_');
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(%s) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT kovra_dialect.ora_div($1::numeric, $2::numeric) $f$', fn, t);
      EXECUTE format('CREATE OPERATOR kovra_dialect./ (LEFTARG = %s, RIGHTARG = %s, FUNCTION = kovra_dialect.%I)',
                     split_part(t, ',', 1), split_part(t, ',', 2), fn);
    END IF;
  END LOOP;
  FOREACH t IN ARRAY ARRAY['text,text', 'text,anynonarray', 'anynonarray,text'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = '||'
                     AND o.oprleft = split_part(t, ',', 1)::regtype AND o.oprright = split_part(t, ',', 2)::regtype) THEN
      EXECUTE format('CREATE OPERATOR kovra_dialect.|| (LEFTARG = %s, RIGHTARG = %s, FUNCTION = kovra_dialect.ora_concat)',
                     split_part(t, ',', 1), split_part(t, ',', 2));
    END IF;
  END LOOP;
  -- A product of integers as Oracle's NUMBER keeps it: exact past 32 and 64 bits.
  FOREACH t IN ARRAY ARRAY['integer,integer', 'bigint,bigint', 'integer,bigint', 'bigint,integer'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = '*'
                     AND o.oprleft = split_part(t, ',', 1)::regtype AND o.oprright = split_part(t, ',', 2)::regtype) THEN
      fn := 'ora_mul_' || replace(t, ',', '_');
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(%s) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT $1::numeric * $2::numeric $f$', fn, t);
      EXECUTE format('CREATE OPERATOR kovra_dialect.* (LEFTARG = %s, RIGHTARG = %s, FUNCTION = kovra_dialect.%I)',
                     split_part(t, ',', 1), split_part(t, ',', 2), fn);
    END IF;
  END LOOP;
  IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                 WHERE n.nspname = 'kovra_dialect' AND o.oprname = '*'
                   AND o.oprleft = 'numeric'::regtype AND o.oprright = 'numeric'::regtype) THEN
    CREATE OPERATOR kovra_dialect.* (LEFTARG = numeric, RIGHTARG = numeric, FUNCTION = kovra_dialect.ora_mul);
  END IF;
  -- A text in arithmetic is converted as Oracle converts it ('N1' + 2 is ORA-01722).
  FOREACH op IN ARRAY ARRAY['+', '-', '*', '/'] LOOP
    fn := 'ora_arith_' || CASE op WHEN '+' THEN 'add' WHEN '-' THEN 'sub' WHEN '*' THEN 'mul' ELSE 'div' END;
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = op AND o.oprleft = 'text'::regtype) THEN
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(text, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT kovra_dialect.ora_num($1) %s $2 $f$', fn || '_tn', op);
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(numeric, text) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT $1 %s kovra_dialect.ora_num($2) $f$', fn || '_nt', op);
      EXECUTE format('CREATE OPERATOR kovra_dialect.%s (LEFTARG = text, RIGHTARG = numeric, FUNCTION = kovra_dialect.%I)',
                     op, fn || '_tn');
      EXECUTE format('CREATE OPERATOR kovra_dialect.%s (LEFTARG = numeric, RIGHTARG = text, FUNCTION = kovra_dialect.%I)',
                     op, fn || '_nt');
    END IF;
  END LOOP;
  -- Two texts in arithmetic are two numbers (TO_CHAR(SYSDATE, 'YYYY') - TO_CHAR(D, 'YYYY')), and
  -- so is a text with a sign before it.
  FOREACH op IN ARRAY ARRAY['+', '-', '*', '/'] LOOP
    fn := 'ora_arith_' || CASE op WHEN '+' THEN 'add' WHEN '-' THEN 'sub' WHEN '*' THEN 'mul' ELSE 'div' END || '_tt';
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = op AND o.oprleft = 'text'::regtype
                     AND o.oprright = 'text'::regtype) THEN
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(text, text) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT kovra_dialect.ora_num($1) %s kovra_dialect.ora_num($2) $f$', fn, op);
      EXECUTE format('CREATE OPERATOR kovra_dialect.%s (LEFTARG = text, RIGHTARG = text, FUNCTION = kovra_dialect.%I)',
                     op, fn);
    END IF;
  END LOOP;
  FOREACH op IN ARRAY ARRAY['+', '-'] LOOP
    fn := 'ora_sign_' || CASE op WHEN '+' THEN 'plus' ELSE 'minus' END || '_t';
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = op AND o.oprleft = 0
                     AND o.oprright = 'text'::regtype) THEN
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(text) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT %s kovra_dialect.ora_num($1) $f$', fn, op);
      EXECUTE format('CREATE OPERATOR kovra_dialect.%s (RIGHTARG = text, FUNCTION = kovra_dialect.%I)', op, fn);
    END IF;
  END LOOP;
  FOREACH op IN ARRAY ARRAY['=', '<>', '<', '<=', '>', '>='] LOOP
    fn := 'ora_cmp_' || CASE op WHEN '=' THEN 'eq' WHEN '<>' THEN 'ne' WHEN '<' THEN 'lt' WHEN '<=' THEN 'le'
                                WHEN '>' THEN 'gt' ELSE 'ge' END;
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = op AND o.oprleft = 'text'::regtype) THEN
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(text, numeric) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT kovra_dialect.ora_num($1) %s $2 $f$', fn || '_tn', op);
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT $1 %s kovra_dialect.ora_num($2) $f$', fn || '_nt', op);
      EXECUTE format('CREATE OPERATOR kovra_dialect.%s (LEFTARG = text, RIGHTARG = numeric, FUNCTION = kovra_dialect.%I)',
                     op, fn || '_tn');
      EXECUTE format('CREATE OPERATOR kovra_dialect.%s (LEFTARG = numeric, RIGHTARG = text, FUNCTION = kovra_dialect.%I)',
                     op, fn || '_nt');
    END IF;
  END LOOP;
  -- A date against a text reads the text by the session's date format, as Oracle does.
  FOREACH op IN ARRAY ARRAY['=', '<>', '<', '<=', '>', '>='] LOOP
    fn := 'ora_cmp_' || CASE op WHEN '=' THEN 'eq' WHEN '<>' THEN 'ne' WHEN '<' THEN 'lt' WHEN '<=' THEN 'le'
                                WHEN '>' THEN 'gt' ELSE 'ge' END;
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = op AND o.oprleft = 'oracle.date'::regtype
                     AND o.oprright = 'text'::regtype) THEN
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(oracle.date, text) RETURNS boolean LANGUAGE sql STABLE STRICT '
                     'AS $f$ SELECT $1 %s kovra_dialect.to_date($2, kovra_dialect.ora_date_format()) $f$',
                     fn || '_dt', op);
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(text, oracle.date) RETURNS boolean LANGUAGE sql STABLE STRICT '
                     'AS $f$ SELECT kovra_dialect.to_date($1, kovra_dialect.ora_date_format()) %s $2 $f$',
                     fn || '_td', op);
      EXECUTE format('CREATE OPERATOR kovra_dialect.%s (LEFTARG = oracle.date, RIGHTARG = text, FUNCTION = kovra_dialect.%I)',
                     op, fn || '_dt');
      EXECUTE format('CREATE OPERATOR kovra_dialect.%s (LEFTARG = text, RIGHTARG = oracle.date, FUNCTION = kovra_dialect.%I)',
                     op, fn || '_td');
    END IF;
  END LOOP;
END $$)",
        // A text beside a number in arithmetic or a comparison is read by the session's decimal mark
        // (the operators above are made once; their functions follow the session from here on).
        R"(DO $$
DECLARE
  op text;
  fn text;
  kind text;
BEGIN
  FOREACH op IN ARRAY ARRAY['+', '-', '*', '/', '=', '<>', '<', '<=', '>', '>='] LOOP
    fn := CASE op WHEN '+' THEN 'ora_arith_add' WHEN '-' THEN 'ora_arith_sub' WHEN '*' THEN 'ora_arith_mul'
                  WHEN '/' THEN 'ora_arith_div' WHEN '=' THEN 'ora_cmp_eq' WHEN '<>' THEN 'ora_cmp_ne'
                  WHEN '<' THEN 'ora_cmp_lt' WHEN '<=' THEN 'ora_cmp_le' WHEN '>' THEN 'ora_cmp_gt' ELSE 'ora_cmp_ge' END;
    kind := CASE WHEN op IN ('+', '-', '*', '/') THEN 'numeric' ELSE 'boolean' END;
    EXECUTE format('CREATE OR REPLACE FUNCTION kovra_dialect.%I(text, numeric) RETURNS %s LANGUAGE sql STABLE STRICT '
                   'AS $f$ SELECT kovra_dialect.ora_session_num($1) %s $2 $f$', fn || '_tn', kind, op);
    EXECUTE format('CREATE OR REPLACE FUNCTION kovra_dialect.%I(numeric, text) RETURNS %s LANGUAGE sql STABLE STRICT '
                   'AS $f$ SELECT $1 %s kovra_dialect.ora_session_num($2) $f$', fn || '_nt', kind, op);
  END LOOP;
END $$)",
        // ROWID: a row version's address and writer as a text "(block,item).xmin", and the two
        // parts read back from one (ORA-01410 for a text that is none).
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_rowid(tid, xid) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT $1::text || '.' || $2::text $$",
        R"(CREATE OR REPLACE FUNCTION kovra_dialect.ora_rowid_tid(text) RETURNS tid LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
  IF $1 ~ '^\(\d{1,10},\d{1,5}\)\.\d{1,10}$' THEN
    BEGIN
      PERFORM pg_catalog.split_part($1, '.', 2)::xid;
      RETURN pg_catalog.split_part($1, '.', 1)::tid;
    EXCEPTION WHEN OTHERS THEN
      NULL;
    END;
  END IF;
  RAISE EXCEPTION 'ORA-01410: invalid ROWID' USING ERRCODE = '22P02';
END $$)",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_rowid_xid(text) RETURNS xid LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT CASE WHEN kovra_dialect.ora_rowid_tid($1) IS NOT NULL "
        "THEN pg_catalog.split_part($1, '.', 2)::xid END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.chartorowid(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT CASE WHEN kovra_dialect.ora_rowid_tid($1) IS NOT NULL THEN $1 END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.rowidtochar(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT $1 $$",
        // A DATE plus or minus days stays a DATE, to the second, as Oracle's (orafce's gives a
        // timestamp, and a difference of two such is the server's interval): so a difference of
        // dates, however each was reached ((SYSDATE - 1) - (D + 2)), is orafce's number of days.
        // (SQL, so that the server inlines it: as fast as orafce's own; a date past the calendar is
        // refused where it is read or written as text, ORA-01841, and a number of days past any
        // interval at once, the server's 22008.)
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_date_plus(oracle.date, numeric) RETURNS oracle.date "
        "LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT ($1::timestamp OPERATOR(pg_catalog.+) "
        "make_interval(secs => ($2 OPERATOR(pg_catalog.*) 86400)::double precision))::oracle.date $$",
        R"(DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['integer', 'bigint', 'smallint', 'numeric'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = '+'
                     AND o.oprleft = 'oracle.date'::regtype AND o.oprright = t::regtype) THEN
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(oracle.date, %s) RETURNS oracle.date LANGUAGE sql IMMUTABLE '
                     'STRICT AS $f$ SELECT ($1::timestamp OPERATOR(pg_catalog.+) make_interval(secs => '
                     '($2::numeric OPERATOR(pg_catalog.*) 86400)::double precision))::oracle.date $f$',
                     'ora_date_add_' || t, t);
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(oracle.date, %s) RETURNS oracle.date LANGUAGE sql IMMUTABLE '
                     'STRICT AS $f$ SELECT ($1::timestamp OPERATOR(pg_catalog.-) make_interval(secs => '
                     '($2::numeric OPERATOR(pg_catalog.*) 86400)::double precision))::oracle.date $f$',
                     'ora_date_sub_' || t, t);
      EXECUTE format('CREATE OPERATOR kovra_dialect.+ (LEFTARG = oracle.date, RIGHTARG = %s, FUNCTION = kovra_dialect.%I)',
                     t, 'ora_date_add_' || t);
      EXECUTE format('CREATE OPERATOR kovra_dialect.- (LEFTARG = oracle.date, RIGHTARG = %s, FUNCTION = kovra_dialect.%I)',
                     t, 'ora_date_sub_' || t);
    END IF;
    -- Days plus a date (1 + SYSDATE) is the date those days later, as the date plus the days.
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = '+'
                     AND o.oprleft = t::regtype AND o.oprright = 'oracle.date'::regtype) THEN
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(%s, oracle.date) RETURNS oracle.date LANGUAGE sql IMMUTABLE '
                     'STRICT AS $f$ SELECT kovra_dialect.%I($2, $1) $f$', 'ora_days_add_' || t, t, 'ora_date_add_' || t);
      EXECUTE format('CREATE OPERATOR kovra_dialect.+ (LEFTARG = %s, RIGHTARG = oracle.date, FUNCTION = kovra_dialect.%I)',
                     t, 'ora_days_add_' || t);
    END IF;
  END LOOP;
END $$)",
        // MONTHS_BETWEEN with the time of day: whole months when the days of the month are equal or
        // both the last, else the rest in months of 31 days (orafce's reads dates without times).
        R"(CREATE OR REPLACE FUNCTION kovra_dialect.months_between(timestamp, timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT AS $$
SELECT CASE WHEN extract(day FROM $1) = extract(day FROM $2)
             OR ($1::date = (date_trunc('month', $1) + interval '1 month - 1 day')::date
                 AND $2::date = (date_trunc('month', $2) + interval '1 month - 1 day')::date)
            THEN ((extract(year FROM $1) - extract(year FROM $2)) * 12 + extract(month FROM $1) - extract(month FROM $2))::numeric
            ELSE kovra_dialect.ora_div(((extract(year FROM $1) - extract(year FROM $2)) * 12
                                        + extract(month FROM $1) - extract(month FROM $2)) * 31
                                       + extract(day FROM $1) - extract(day FROM $2)
                                       + kovra_dialect.ora_div(extract(epoch FROM $1::time) - extract(epoch FROM $2::time), 86400),
                                       31) END
$$)",
        "CREATE OR REPLACE FUNCTION kovra_dialect.months_between(oracle.date, oracle.date) RETURNS numeric "
        "LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT kovra_dialect.months_between($1::timestamp, $2::timestamp) $$",
        // NEXT_DAY by a day's name in the session's date language (Portuguese unless
        // NLS_DATE_LANGUAGE says AMERICAN or ENGLISH): its abbreviation, or anything that begins
        // with it ("TERÇA-FEIRA", "Quinta"); the time of day is kept.
        R"(CREATE OR REPLACE FUNCTION kovra_dialect.next_day(timestamp, text) RETURNS oracle.date LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  english boolean := upper(COALESCE(current_setting('kovra.nls_date_language', true), '')) ~ '^[[:space:]'']*(AMERICAN|ENGLISH)';
  names text[] := CASE WHEN english THEN ARRAY['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT']
                  ELSE ARRAY['DOM', 'SEG', 'TER', 'QUA', 'QUI', 'SEX', 'SÁB'] END;
  u text := pg_catalog.upper(pg_catalog.btrim($2));
  ahead integer;
BEGIN
  FOR k IN 1 .. 7 LOOP
    IF pg_catalog.left(u, 3) = names[k] THEN
      ahead := (k - 1 - extract(dow FROM $1)::integer + 7) % 7;
      RETURN kovra_dialect.ora_date_plus($1::oracle.date, CASE WHEN ahead = 0 THEN 7 ELSE ahead END);
    END IF;
  END LOOP;
  RAISE EXCEPTION 'ORA-01846: not a valid day of the week' USING ERRCODE = '22023';
END $$)",
        "CREATE OR REPLACE FUNCTION kovra_dialect.next_day(oracle.date, text) RETURNS oracle.date LANGUAGE sql "
        "STABLE STRICT AS $$ SELECT kovra_dialect.next_day($1::timestamp, $2) $$",
        // A whole number as a NUMBER (the first query of a recursive WITH), anything else as it is.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_widen(integer) RETURNS numeric LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1::numeric $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_widen(bigint) RETURNS numeric LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1::numeric $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_widen(smallint) RETURNS numeric LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1::numeric $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_widen(text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1 $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_widen(anynonarray) RETURNS anynonarray LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1 $$",
        // A LIKE pattern with an ESCAPE character, as Oracle checks it before it matches.
        R"(CREATE OR REPLACE FUNCTION kovra_dialect.ora_like_pattern(text, text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  i integer := 1;
  n integer := pg_catalog.length($1);
BEGIN
  IF $1 IS NULL OR $2 IS NULL THEN
    RETURN $1;
  END IF;
  IF pg_catalog.length($2) <> 1 THEN
    RAISE EXCEPTION 'ORA-01425: escape character must be character string of length 1' USING ERRCODE = '22025';
  END IF;
  WHILE i <= n LOOP
    IF pg_catalog.substr($1, i, 1) = $2 THEN
      IF i = n OR pg_catalog.substr($1, i + 1, 1) NOT IN ('%', '_', $2) THEN
        RAISE EXCEPTION 'ORA-01424: missing or illegal character following the escape character' USING ERRCODE = '22025';
      END IF;
      i := i + 2;
    ELSE
      i := i + 1;
    END IF;
  END LOOP;
  RETURN $1;
END $$)",
        // UPPER and LOWER of a date are of its text in the session's NLS_DATE_FORMAT.
        "CREATE OR REPLACE FUNCTION kovra_dialect.upper(timestamp) RETURNS text LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT pg_catalog.upper(kovra_dialect.to_char($1)) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.lower(timestamp) RETURNS text LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT pg_catalog.lower(kovra_dialect.to_char($1)) $$",
        // So are the other text functions of a date (SUBSTR(D, 1, 5), LENGTH(D), INSTR(D, '/')),
        // INITCAP of a number or a date, and LIKE of a date; TO_DATE of a date is the date.
        "CREATE OR REPLACE FUNCTION kovra_dialect.substr(timestamp, integer) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT NULLIF(oracle.substr(kovra_dialect.to_char($1), $2), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.substr(timestamp, integer, integer) RETURNS text LANGUAGE sql "
        "STABLE AS $$ SELECT NULLIF(oracle.substr(kovra_dialect.to_char($1), $2, $3), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.length(timestamp) RETURNS integer LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT pg_catalog.length(kovra_dialect.to_char($1)) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.instr(timestamp, text) RETURNS integer LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT oracle.instr(kovra_dialect.to_char($1), $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.instr(numeric, text) RETURNS integer LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT oracle.instr(kovra_dialect.to_char($1), $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.translate(numeric, text, text) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT NULLIF(pg_catalog.translate(kovra_dialect.to_char($1), $2, $3), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.translate(timestamp, text, text) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT NULLIF(pg_catalog.translate(kovra_dialect.to_char($1), $2, $3), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.replace(numeric, text, text) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.replace(kovra_dialect.to_char($1), $2, $3) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.replace(timestamp, text, text) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.replace(kovra_dialect.to_char($1), $2, $3) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.initcap(numeric) RETURNS text LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT kovra_dialect.to_char($1) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.initcap(timestamp) RETURNS text LANGUAGE sql STABLE STRICT "
        "AS $$ SELECT pg_catalog.initcap(kovra_dialect.to_char($1)) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_date(timestamp) RETURNS oracle.date LANGUAGE sql IMMUTABLE "
        "STRICT AS $$ SELECT $1::oracle.date $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_like_dt(timestamp, text) RETURNS boolean LANGUAGE sql "
        "STABLE STRICT AS $$ SELECT kovra_dialect.to_char($1) LIKE $2 $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_not_like_dt(timestamp, text) RETURNS boolean LANGUAGE sql "
        "STABLE STRICT AS $$ SELECT kovra_dialect.to_char($1) NOT LIKE $2 $$",
        R"(DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                 WHERE n.nspname = 'kovra_dialect' AND o.oprname = '~~' AND o.oprleft = 'timestamp'::regtype) THEN
    CREATE OPERATOR kovra_dialect.~~ (LEFTARG = timestamp, RIGHTARG = text, FUNCTION = kovra_dialect.ora_like_dt);
    CREATE OPERATOR kovra_dialect.!~~ (LEFTARG = timestamp, RIGHTARG = text, FUNCTION = kovra_dialect.ora_not_like_dt);
  END IF;
END $$)",
        // A later result of a DECODE as its first result's type (the first is read for its type
        // only): a number converts a text as Oracle does (ORA-01722), a text takes a number's or a
        // date's text as Oracle writes it, a date reads a text in the session's date style. One
        // function per type of first result, so that the server picks it by that type alone: a
        // whole number is a NUMBER. Not strict, so that the server inlines them.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_typed_number(anyelement) RETURNS numeric LANGUAGE sql STABLE "
        "AS $$ SELECT CASE WHEN pg_typeof($1) IN ('text'::regtype, 'character varying'::regtype, "
        "'character'::regtype) THEN kovra_dialect.ora_num($1::text) ELSE $1::numeric END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_typed(numeric, anyelement) RETURNS numeric LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.ora_typed_number($2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_typed(integer, anyelement) RETURNS numeric LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.ora_typed_number($2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_typed(bigint, anyelement) RETURNS numeric LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.ora_typed_number($2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_typed(smallint, anyelement) RETURNS numeric LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.ora_typed_number($2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_typed(double precision, anyelement) RETURNS double precision "
        "LANGUAGE sql STABLE AS $$ SELECT kovra_dialect.ora_typed_number($2)::double precision $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_typed(text, anyelement) RETURNS text LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.as_text($2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_typed(timestamp, anyelement) RETURNS timestamp LANGUAGE sql "
        "STABLE AS $$ SELECT CASE WHEN pg_typeof($2) IN ('text'::regtype, 'character varying'::regtype, "
        "'character'::regtype) THEN $2::text::timestamp ELSE $2::timestamp END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_typed(date, anyelement) RETURNS timestamp LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.ora_typed($1::timestamp, $2) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_typed(anyelement, anyelement) RETURNS anyelement "
        "LANGUAGE sql STABLE AS $$ SELECT $2 $$",
        // An operand of arithmetic bound: a text read as a number by the session's decimal mark, any
        // other bind as it is.
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_operand(text) RETURNS numeric LANGUAGE sql STABLE "
        "AS $$ SELECT kovra_dialect.ora_session_num($1) $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_operand(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1 $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_operand(bigint) RETURNS bigint LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1 $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_operand(double precision) RETURNS double precision "
        "LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_operand(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT $1 $$",
        // The version of these objects: a database made by an older one is brought up to date.
        "CREATE OR REPLACE FUNCTION kovra_dialect.version_16() RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT 16 $$",
    };
    return sql;
}

} // namespace kovra::postgres
