#include "platform/sqlite/rewriter.h"

#include "platform/db/errors.h"
#include "platform/sqlite/oracle_text.h"
#include "platform/sqlite/rewrite_tree.h"
#include "platform/sqlite/routines.h"
#include "platform/sqlite/table_functions.h"
#include "platform/sqlite/tokenizer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace kovra::sqlite {

using namespace rewrite;

namespace {

// Every rule walks the tree recursively: deeper text is refused before any rule runs.
constexpr std::size_t kMaxNesting = 255;

List buildTree(const std::vector<Token>& tokens)
{
    std::vector<List> stack(1);
    std::vector<Token> opens;
    for (const auto& t : tokens) {
        if (t.kind == TokenKind::Symbol && t.text == "(") {
            if (opens.size() >= kMaxNesting)
                throw DatabaseError("ORA-00900: invalid SQL statement: parentheses nested more than " +
                                    std::to_string(kMaxNesting) + " levels deep");
            opens.push_back(t);
            stack.emplace_back();
        } else if (t.kind == TokenKind::Symbol && t.text == ")") {
            if (opens.empty())
                throw DatabaseError("unbalanced parentheses in SQL text (a ')' without its '(')");
            Node g;
            g.group = true;
            g.tok = opens.back();
            g.close = t;
            g.kids = std::move(stack.back());
            opens.pop_back();
            stack.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            stack.back().push_back(Node{t});
        }
    }
    if (!opens.empty())
        throw DatabaseError("unbalanced parentheses in SQL text (a '(' without its ')')");
    return std::move(stack.front());
}

// ---------------------------------------------------------------------------------------------
// Constructs outside the subset.

void checkSubset(const List& l, bool top)
{
    for (std::size_t i = 0; i < l.size(); ++i) {
        const Node& n = l[i];
        if (n.group) {
            auto s = sigIndexes(n.kids);
            if (s.size() == 1 && isSym(n.kids[static_cast<std::size_t>(s[0])], "+"))
                throw DatabaseError("ORA-01719: the outer join operator (+) is only rewritten in the WHERE clause of a "
                                    "query with a FROM list; write this join as LEFT JOIN");
            checkSubset(n.kids, false);
            continue;
        }
        if (isWord(n, "CONNECT")) {
            long nx = nextSig(l, static_cast<long>(i));
            if (nx >= 0 && isWord(l[static_cast<std::size_t>(nx)], "BY"))
                throw DatabaseError("hierarchical queries (CONNECT BY) are not supported on this engine");
        }
        if (isWord(n, "PRIOR"))
            throw DatabaseError("hierarchical queries (PRIOR) are not supported on this engine");
        if (isWord(n, "FOR")) {
            long nx = nextSig(l, static_cast<long>(i));
            if (nx >= 0 && isWord(l[static_cast<std::size_t>(nx)], "UPDATE"))
                throw DatabaseError("SELECT ... FOR UPDATE is not supported on this engine");
        }
        if (top && isWord(n, "MERGE") && prevSig(l, static_cast<long>(i)) < 0)
            throw DatabaseError("MERGE is not supported on this engine");
    }
}

// ---------------------------------------------------------------------------------------------
// Names: schema tables, sequences, package functions, SYSDATE, USER, ROWNUM, '' and friends.

enum class Clause { None, Select, From, DeleteFrom, Other };

struct Names {
    const RoutineRegistry& routines;
    // The schema table an UPDATE or DELETE changes (its own name and its name in the database):
    // the engine takes no alias there inside a trigger, so its columns are qualified by the
    // database's name.
    std::string targetName, targetTable;
    // Sequences whose NEXTVAL this query already takes: Oracle steps a sequence once per row,
    // however often the row names its NEXTVAL.
    std::set<std::string> nextvalTaken;

    // Whether l[from..to] is a whole item of a select list with no alias after it.
    static bool bareSelectItem(const List& l, long from, long to)
    {
        long pv = prevSig(l, from), nx = nextSig(l, to);
        bool starts = pv >= 0 && (isWord(l[static_cast<std::size_t>(pv)], "SELECT") ||
                                  isWord(l[static_cast<std::size_t>(pv)], "DISTINCT") ||
                                  isSym(l[static_cast<std::size_t>(pv)], ","));
        bool ends = nx < 0 || isSym(l[static_cast<std::size_t>(nx)], ",") ||
                    isWord(l[static_cast<std::size_t>(nx)], "FROM") || isSym(l[static_cast<std::size_t>(nx)], ";");
        return starts && ends;
    }

    // Oracle's name for a result column that the rewritten text would otherwise name.
    static void nameAs(List& l, long at, const std::string& name)
    {
        l.insert(l.begin() + at + 1, {space(), word("AS"), space(), word(name)});
    }

    bool aliasFollows(const List& l, long i)
    {
        long nx = nextSig(l, i);
        if (nx < 0)
            return false;
        const Node& n = l[static_cast<std::size_t>(nx)];
        if (n.tok.kind == TokenKind::QuotedIdent && !n.group)
            return true;
        if (n.group || n.tok.kind != TokenKind::Word)
            return false;
        std::string w = oracle::upper(n.tok.text);
        if (w == "AS")
            return true;
        return clauseWords().count(w) == 0;
    }

    // A column that the SET list of an UPDATE assigns ("SET T.A = 1, T.B = 2").
    static bool setTarget(const List& l, bool inSet, long prev, long after)
    {
        return inSet && prev >= 0 && after >= 0 &&
               (isWord(l[static_cast<std::size_t>(prev)], "SET") || isSym(l[static_cast<std::size_t>(prev)], ",")) &&
               isSym(l[static_cast<std::size_t>(after)], "=");
    }

    // ORA_CALL('NAME' [, args]) in place of l[from..to] (and the argument group at argGroup, -1 if none).
    void makeCall(List& l, long from, long to, const std::string& name, long argGroup)
    {
        List kids;
        kids.push_back(stringLit(name));
        if (argGroup >= 0) {
            Node& g = l[static_cast<std::size_t>(argGroup)];
            if (!sigIndexes(g.kids).empty()) {
                kids.push_back(symbol(","));
                kids.push_back(space());
                for (auto& k : g.kids)
                    kids.push_back(std::move(k));
            }
            to = argGroup;
        }
        List repl;
        repl.push_back(word("ORA_CALL"));
        repl.push_back(makeGroup(std::move(kids)));
        l.erase(l.begin() + from, l.begin() + to + 1);
        l.insert(l.begin() + from, repl.begin(), repl.end());
    }

    // TABLE(SCHEMA.PKG.FN(args)) in a FROM list -> the table function's engine table ORA_TF_...(args),
    // whose arguments are then rewritten as any others.
    void tableFunction(List& l, long at, long groupAt)
    {
        Node& g = l[static_cast<std::size_t>(groupAt)];
        auto s = sigIndexes(g.kids);
        std::string written;
        std::size_t k = 0;
        for (; k < s.size(); ++k) {
            const Node& part = g.kids[static_cast<std::size_t>(s[k])];
            if (part.group)
                break;
            if (part.tok.kind != TokenKind::Word && !isSym(part, "."))
                throw DatabaseError("ORA-22905: cannot access rows from a non-nested table item");
            written += part.tok.kind == TokenKind::Word ? oracle::upper(part.tok.text) : std::string(".");
        }
        if (written.empty() || k + 1 != s.size())
            throw DatabaseError("ORA-22905: cannot access rows from a non-nested table item");
        auto fn = routines.findTableFunction(written);
        if (!fn)
            throw DatabaseError("ORA-00904: " + written + ": invalid identifier (no such table function)");
        Node args = std::move(g.kids[static_cast<std::size_t>(s[k])]);
        std::size_t count = 0;
        auto argSig = sigIndexes(args.kids);
        if (!argSig.empty()) {
            count = 1;
            for (long j : argSig)
                if (isSym(args.kids[static_cast<std::size_t>(j)], ","))
                    ++count;
        }
        if (count != fn->arguments.size())
            throw DatabaseError("ORA-06553: PLS-306: wrong number or types of arguments in call to '" + fn->name + "'");
        l[static_cast<std::size_t>(at)].tok.text = tableFunctionModule(fn->name);
        l.erase(l.begin() + at + 1, l.begin() + groupAt + 1);
        l.insert(l.begin() + at + 1, std::move(args));
    }

    void trimFrom(Node& g, Node& fnNode)
    {
        // TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> LTRIM/RTRIM/TRIM(s, c)
        auto s = sigIndexes(g.kids);
        long fromPos = -1;
        for (std::size_t k = 0; k < s.size(); ++k)
            if (isWord(g.kids[static_cast<std::size_t>(s[k])], "FROM")) {
                fromPos = static_cast<long>(k);
                break;
            }
        if (fromPos < 0)
            return;
        std::size_t k = 0;
        std::string name = "TRIM";
        if (k < static_cast<std::size_t>(fromPos)) {
            const Node& first = g.kids[static_cast<std::size_t>(s[k])];
            if (isWord(first, "LEADING"))
                name = "LTRIM", ++k;
            else if (isWord(first, "TRAILING"))
                name = "RTRIM", ++k;
            else if (isWord(first, "BOTH"))
                ++k;
        }
        List chars, source;
        if (k < static_cast<std::size_t>(fromPos))
            for (long j = s[k]; j < s[static_cast<std::size_t>(fromPos)]; ++j)
                chars.push_back(g.kids[static_cast<std::size_t>(j)]);
        for (long j = s[static_cast<std::size_t>(fromPos)] + 1; j < static_cast<long>(g.kids.size()); ++j)
            source.push_back(g.kids[static_cast<std::size_t>(j)]);
        List kids = source;
        kids.push_back(symbol(","));
        kids.push_back(space());
        if (chars.empty())
            kids.push_back(stringLit(" "));
        else
            kids.insert(kids.end(), chars.begin(), chars.end());
        g.kids = std::move(kids);
        fnNode.tok.text = name;
    }

    void process(List& l)
    {
        Clause clause = Clause::None;
        bool inSet = false; // in the SET list of an UPDATE of a schema table
        for (long i = 0; i < static_cast<long>(l.size()); ++i) {
            Node& n = l[static_cast<std::size_t>(i)];
            if (n.group) {
                long pv = prevSig(l, i);
                if (pv >= 0 && isWord(l[static_cast<std::size_t>(pv)], "TRIM"))
                    trimFrom(n, l[static_cast<std::size_t>(pv)]);
                process(n.kids);
                continue;
            }
            switch (n.tok.kind) {
            case TokenKind::String:
                if (n.tok.text == "''" || n.tok.text == "N''" || n.tok.text == "n''")
                    n.tok = Token{TokenKind::Word, "NULL", n.tok.offset};
                continue;
            case TokenKind::Bind: {
                long nx = i + 1;
                if ((oracle::iequals(n.tok.text, ":NEW") || oracle::iequals(n.tok.text, ":OLD")) &&
                    nx < static_cast<long>(l.size()) && isSym(l[static_cast<std::size_t>(nx)], "."))
                    n.tok = Token{TokenKind::Word, oracle::upper(n.tok.text.substr(1)), n.tok.offset};
                continue;
            }
            case TokenKind::Symbol:
                if (n.tok.text == "^=")
                    n.tok.text = "<>";
                else if (n.tok.text == ";") {
                    targetName.clear(); // the next statement of a trigger body
                    nextvalTaken.clear();
                }
                continue;
            case TokenKind::Comment:
                // The engine would name an unaliased column by its text, comments included.
                if (clause == Clause::Select)
                    n.tok = Token{TokenKind::Space, " ", n.tok.offset};
                continue;
            case TokenKind::Word:
                break;
            default:
                continue;
            }

            // A dotted name starting here: parts at i, i+2, i+4 ... separated by adjacent '.'.
            std::vector<long> parts{i};
            while (true) {
                long dot = parts.back() + 1, next = parts.back() + 2;
                if (next < static_cast<long>(l.size()) && isSym(l[static_cast<std::size_t>(dot)], ".") &&
                    isName(l[static_cast<std::size_t>(next)]))
                    parts.push_back(next);
                else
                    break;
            }
            const long last = parts.back();
            std::vector<std::string> names;
            for (long p : parts)
                names.push_back(upperWord(l[static_cast<std::size_t>(p)]));
            std::string joined;
            for (const auto& s : names)
                joined += (joined.empty() ? "" : ".") + s;
            long after = nextSig(l, last);
            bool callFollows = after == last + 1 && l[static_cast<std::size_t>(after)].group;
            long prev = prevSig(l, i);

            if (parts.size() == 1) {
                const std::string w = names[0];
                static const std::set<std::string> other = {
                    "WHERE",   "GROUP", "ORDER", "HAVING", "UNION",     "MINUS",  "EXCEPT", "INTERSECT", "SET", "START",
                    "CONNECT", "LIMIT", "USING", "VALUES", "RETURNING", "WINDOW", "INTO",   "UPDATE",    "ON"};
                if (w == "SELECT")
                    clause = Clause::Select;
                else if (w == "FROM")
                    clause =
                        prev >= 0 && oracle::iequals(l[static_cast<std::size_t>(prev)].tok.text.substr(0, 6), "DELETE")
                            ? Clause::DeleteFrom
                            : Clause::From;
                else if (w == "JOIN")
                    clause = Clause::From;
                else if (other.count(w))
                    clause = Clause::Other;
                if (w == "SET" || w == "WHERE" || w == "RETURNING")
                    inSet = w == "SET" && !targetName.empty();
                if (w == "UNION" || w == "MINUS" || w == "INTERSECT" || w == "EXCEPT")
                    nextvalTaken.clear(); // the rows of another query

                if (w == "MINUS") {
                    n.tok.text = "EXCEPT";
                } else if ((w == "SYSDATE" || w == "USER") && !callFollows) {
                    n.tok.text = w == "SYSDATE" ? "SYSDATE()" : "ORA_USER()";
                    if (clause == Clause::Select && bareSelectItem(l, i, i)) {
                        nameAs(l, i, w);
                        i += 4;
                    }
                } else if (w == "ROWID" && clause == Clause::Select && bareSelectItem(l, i, i)) {
                    n.tok.text = w;
                    nameAs(l, i, w);
                    i += 4;
                } else if (w == "ROWNUM") {
                    if (clause != Clause::Select)
                        throw DatabaseError("ORA-00900: ROWNUM is supported in a select list and in WHERE conditions "
                                            "ROWNUM = 1, ROWNUM < n, ROWNUM <= n joined by AND on this engine");
                    // Named as Oracle names the column unless the query gives an alias.
                    n.tok.text = aliasFollows(l, i) ? "ROW_NUMBER() OVER ()" : "ROW_NUMBER() OVER () AS ROWNUM";
                } else if (w == "DELETE" && after >= 0 && isName(l[static_cast<std::size_t>(after)]) &&
                           !clauseWords().count(upperWord(l[static_cast<std::size_t>(after)])) &&
                           !(prev >= 0 && (isWord(l[static_cast<std::size_t>(prev)], "BEFORE") ||
                                           isWord(l[static_cast<std::size_t>(prev)], "AFTER") ||
                                           isWord(l[static_cast<std::size_t>(prev)], "OF") ||
                                           isWord(l[static_cast<std::size_t>(prev)], "OR")))) {
                    n.tok.text = "DELETE FROM";
                    clause = Clause::DeleteFrom;
                } else if (w == "DATE" && after >= 0 &&
                           l[static_cast<std::size_t>(after)].tok.kind == TokenKind::String &&
                           !l[static_cast<std::size_t>(after)].group) {
                    // DATE 'YYYY-MM-DD'
                    Node lit = l[static_cast<std::size_t>(after)];
                    List kids{lit, symbol(","), space(), stringLit("YYYY-MM-DD")};
                    l.erase(l.begin() + i, l.begin() + after + 1);
                    l.insert(l.begin() + i, {word("TO_DATE"), makeGroup(std::move(kids))});
                    ++i;
                    continue;
                } else if (w == "TABLE" && callFollows && clause == Clause::From) {
                    tableFunction(l, i, after);
                    continue;
                } else if (callFollows && !clauseWords().count(w)) {
                    std::string fn = routines.functionName(w);
                    if (!fn.empty()) {
                        makeCall(l, i, last, fn, after);
                        continue;
                    }
                    n.tok.text = w;
                } else {
                    n.tok.text = w;
                }
                continue;
            }

            // Dotted names.
            const std::string& lastName = names.back();
            if (lastName == "NEXTVAL" || lastName == "CURRVAL") {
                std::string seq = joined.substr(0, joined.size() - lastName.size() - 1);
                const bool bare = clause == Clause::Select && bareSelectItem(l, i, last);
                const bool step = lastName == "NEXTVAL" && nextvalTaken.insert(seq).second;
                List kids{stringLit(seq)};
                l.erase(l.begin() + i, l.begin() + last + 1);
                l.insert(l.begin() + i, {word(step ? "ORA_NEXTVAL" : "ORA_CURRVAL"), makeGroup(std::move(kids))});
                ++i;
                if (bare) {
                    nameAs(l, i, lastName);
                    i += 4;
                }
                continue;
            }
            if (lastName == "ROWID" && clause == Clause::Select && bareSelectItem(l, i, last)) {
                for (long p : parts)
                    if (Node& part = l[static_cast<std::size_t>(p)]; part.tok.kind == TokenKind::Word)
                        part.tok.text = oracle::upper(part.tok.text);
                nameAs(l, last, "ROWID");
                i = last + 4;
                continue;
            }
            std::string fn = routines.functionName(joined);
            if (!fn.empty()) {
                makeCall(l, i, last, fn, callFollows ? after : -1);
                continue;
            }
            const bool schema = oracle::isSchema(names[0]);
            if (callFollows || (schema && parts.size() == 3 && names[1].rfind("PKG_", 0) == 0) || parts.size() > 3)
                throw DatabaseError("ORA-00904: " + joined + ": invalid identifier (no such package function)");
            if (schema && parts.size() == 2) {
                std::string table = mappedTableName(names[0], names[1]);
                bool starFollows = last + 2 < static_cast<long>(l.size()) &&
                                   isSym(l[static_cast<std::size_t>(last + 1)], ".") &&
                                   isSym(l[static_cast<std::size_t>(last + 2)], "*");
                List repl{word(starFollows ? names[1] : table)};
                bool inFromList = clause == Clause::From && prev >= 0 &&
                                  (isWord(l[static_cast<std::size_t>(prev)], "FROM") ||
                                   isWord(l[static_cast<std::size_t>(prev)], "JOIN") ||
                                   isSym(l[static_cast<std::size_t>(prev)], ","));
                const Node* before = prev >= 0 ? &l[static_cast<std::size_t>(prev)] : nullptr;
                const bool changed = before && (isWord(*before, "UPDATE") || isWord(*before, "DELETE FROM") ||
                                                (clause == Clause::DeleteFrom && isWord(*before, "FROM")));
                if (changed) {
                    targetName = names[1];
                    targetTable = table;
                    if (aliasFollows(l, last)) {
                        // The engine takes no alias here inside a trigger: the alias goes, and
                        // the columns it qualifies are qualified by the table instead.
                        long alias = nextSig(l, last);
                        if (isWord(l[static_cast<std::size_t>(alias)], "AS"))
                            alias = nextSig(l, alias);
                        if (alias >= 0 && l[static_cast<std::size_t>(alias)].tok.kind == TokenKind::Word) {
                            targetName = oracle::upper(l[static_cast<std::size_t>(alias)].tok.text);
                            l.erase(l.begin() + last + 1, l.begin() + alias + 1);
                        }
                    }
                }
                if (inFromList && !aliasFollows(l, last)) {
                    // Oracle lets the query name the table by its own name: keep that name as alias.
                    if (names[1] == targetName)
                        targetName.clear(); // from here on the name is this alias
                    repl.push_back(space());
                    repl.push_back(word("AS"));
                    repl.push_back(space());
                    repl.push_back(word(names[1]));
                }
                l.erase(l.begin() + i, l.begin() + last + 1);
                l.insert(l.begin() + i, repl.begin(), repl.end());
                i += static_cast<long>(repl.size()) - 1;
                continue;
            }
            if (schema && parts.size() == 3) {
                // SCHEMA.TABLE.COLUMN: the table is known by its own name in the query.
                const bool target = names[1] == targetName;
                const std::string column = setTarget(l, inSet, prev, after) && target
                                               ? names[2]
                                               : (target ? targetTable : names[1]) + "." + names[2];
                l.erase(l.begin() + i, l.begin() + last + 1);
                l.insert(l.begin() + i, word(column));
                continue;
            }
            if (parts.size() == 2 && !targetName.empty() && names[0] == targetName &&
                l[static_cast<std::size_t>(i)].tok.kind == TokenKind::Word) {
                // TABLE.COLUMN (or alias.COLUMN) of the table an UPDATE or DELETE changes; a column
                // the SET list assigns is written alone.
                if (Node& column = l[static_cast<std::size_t>(last)]; column.tok.kind == TokenKind::Word)
                    column.tok.text = oracle::upper(column.tok.text);
                if (setTarget(l, inSet, prev, after)) {
                    l.erase(l.begin() + i, l.begin() + last);
                    continue;
                }
                l[static_cast<std::size_t>(i)].tok.text = targetTable;
                i = last;
                continue;
            }
            // alias.column and the like: upper-case the words, keep quoted names.
            for (long p : parts) {
                Node& part = l[static_cast<std::size_t>(p)];
                if (part.tok.kind == TokenKind::Word)
                    part.tok.text = oracle::upper(part.tok.text);
            }
            i = last;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Operators with Oracle's semantics as function calls over their operands (a name, a literal, a
// bind, a call, a parenthesised expression or CASE ... END).

bool operatorWord(const Node& n)
{
    if (n.group || n.tok.kind != TokenKind::Word)
        return false;
    static const std::set<std::string> ops = {"AND",    "OR",       "NOT",  "IN",     "IS",    "LIKE",   "BETWEEN",
                                              "THEN",   "ELSE",     "WHEN", "SELECT", "WHERE", "BY",     "ON",
                                              "RETURN", "AS",       "SET",  "VALUES", "FROM",  "HAVING", "ESCAPE",
                                              "EXISTS", "DISTINCT", "ALL",  "ANY",    "SOME"};
    return ops.count(oracle::upper(n.tok.text)) > 0;
}

// Operand boundaries as indexes into the significant-node list s.
long operandStart(const List& l, const std::vector<long>& s, long e)
{
    const Node& n = l[static_cast<std::size_t>(s[static_cast<std::size_t>(e)])];
    long start = e;
    if (isWord(n, "END")) {
        int depth = 0;
        for (long k = e; k >= 0; --k) {
            const Node& m = l[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])];
            if (isWord(m, "END"))
                ++depth;
            else if (isWord(m, "CASE") && --depth == 0) {
                start = k;
                break;
            }
        }
    } else if (n.group) {
        if (e > 0) {
            const Node& f = l[static_cast<std::size_t>(s[static_cast<std::size_t>(e - 1)])];
            if (!f.group && f.tok.kind == TokenKind::Word && !operatorWord(f))
                start = e - 1;
        }
    }
    // Dotted prefix (alias.column, package.function).
    while (start >= 2 && isSym(l[static_cast<std::size_t>(s[static_cast<std::size_t>(start - 1)])], ".") &&
           isName(l[static_cast<std::size_t>(s[static_cast<std::size_t>(start - 2)])]))
        start -= 2;
    return start;
}

long operandEnd(const List& l, const std::vector<long>& s, long b, const char* op)
{
    const long count = static_cast<long>(s.size());
    if (b >= count)
        throw DatabaseError(std::string("missing operand after ") + op);
    auto at = [&](long k) -> const Node& { return l[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])]; };
    while (b < count && (isSym(at(b), "-") || isSym(at(b), "+")))
        ++b;
    if (b >= count)
        throw DatabaseError(std::string("missing operand after ") + op);
    const Node& n = at(b);
    long end = b;
    if (isWord(n, "CASE")) {
        int depth = 0;
        for (long k = b; k < count; ++k) {
            if (isWord(at(k), "CASE"))
                ++depth;
            else if (isWord(at(k), "END") && --depth == 0) {
                end = k;
                break;
            }
        }
        return end;
    }
    if (isName(n)) {
        while (end + 2 < count && isSym(at(end + 1), ".") && isName(at(end + 2)))
            end += 2;
        if (end + 1 < count && at(end + 1).group && !operatorWord(at(end)))
            ++end;
    }
    return end;
}

// One operator's chains at this level: a op b op c -> FN(a, b, c).
void chain(List& l, const char* op, const char* fn)
{
    for (;;) {
        auto s = sigIndexes(l);
        long first = -1;
        for (long k = 0; k < static_cast<long>(s.size()); ++k)
            if (isSym(l[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])], op)) {
                first = k;
                break;
            }
        if (first < 0)
            return;
        if (first == 0)
            throw DatabaseError(std::string("missing operand before ") + op);
        long start = operandStart(l, s, first - 1);
        std::vector<std::pair<long, long>> operands{{start, first - 1}};
        long k = first;
        long end = first - 1;
        while (k < static_cast<long>(s.size()) &&
               isSym(l[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])], op)) {
            end = operandEnd(l, s, k + 1, op);
            operands.push_back({k + 1, end});
            k = end + 1;
        }
        List kids;
        for (std::size_t o = 0; o < operands.size(); ++o) {
            if (o > 0) {
                kids.push_back(symbol(","));
                kids.push_back(space());
            }
            for (long j = s[static_cast<std::size_t>(operands[o].first)];
                 j <= s[static_cast<std::size_t>(operands[o].second)]; ++j)
                kids.push_back(l[static_cast<std::size_t>(j)]);
        }
        long from = s[static_cast<std::size_t>(start)], to = s[static_cast<std::size_t>(end)];
        l.erase(l.begin() + from, l.begin() + to + 1);
        l.insert(l.begin() + from, {word(fn), makeGroup(std::move(kids))});
    }
}

// Division first (it binds tighter), then concatenation; inner parentheses before outer ones.
//   a / b      -> ORA_DIV(a, b)        real division, an error when dividing by zero
//   a || b     -> ORA_CONCAT(a, b)     NULL counts as ''
void operators(List& l)
{
    for (auto& n : l)
        if (n.group)
            operators(n.kids);
    chain(l, "/", "ORA_DIV");
    chain(l, "||", "ORA_CONCAT");
}

// ---------------------------------------------------------------------------------------------
// Text literals in arithmetic, or compared with a number, are numbers as Oracle converts them:
// '10' + 1 is 11 and ' 10' = 10 holds; a literal that is no number raises ORA-01722 when the
// statement runs (the engine would read 'a' + 1 as 1).

bool arithmetic(const Node& n) { return isSym(n, "+") || isSym(n, "-") || isSym(n, "*"); }
bool comparison(const Node& n)
{
    static const std::set<std::string> ops = {"=", "<>", "!=", "<", ">", "<=", ">="};
    return !n.group && n.tok.kind == TokenKind::Symbol && ops.count(n.tok.text) > 0;
}

void numericLiterals(List& l)
{
    for (auto& n : l)
        if (n.group)
            numericLiterals(n.kids);
    auto s = sigIndexes(l);
    auto at = [&](long k) -> Node* {
        return k >= 0 && k < static_cast<long>(s.size()) ? &l[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])]
                                                         : nullptr;
    };
    auto numberAt = [&](long k) {
        Node* n = at(k);
        if (n && (isSym(*n, "-") || isSym(*n, "+")))
            n = at(k + 1);
        return n && !n->group && n->tok.kind == TokenKind::Number;
    };
    for (long k = 0; k < static_cast<long>(s.size()); ++k) {
        Node& n = *at(k);
        if (n.group || n.tok.kind != TokenKind::String || n.tok.text == "''")
            continue;
        Node* before = at(k - 1);
        Node* after = at(k + 1);
        bool numeric = (before && arithmetic(*before)) || (after && arithmetic(*after)) ||
                       (before && comparison(*before) && at(k - 2) && !at(k - 2)->group &&
                        at(k - 2)->tok.kind == TokenKind::Number) ||
                       (after && comparison(*after) && numberAt(k + 2));
        if (!numeric)
            continue;
        std::string text = n.tok.text.substr(n.tok.text[0] == '\'' ? 1 : 2);
        text.pop_back();
        std::optional<double> value;
        try {
            value = oracle::parseNumber(text);
        } catch (const DatabaseError&) {
        }
        if (value && std::isfinite(*value)) {
            n.tok = Token{TokenKind::Number, oracle::numberText(*value), n.tok.offset};
            if (*value < 0)
                n = makeGroup(List{Node{n.tok}});
        } else {
            // Raised when the statement runs, as Oracle does.
            Node lit = n;
            l[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])] = word("TO_NUMBER");
            l.insert(l.begin() + s[static_cast<std::size_t>(k)] + 1, makeGroup(List{lit}));
            s = sigIndexes(l);
            ++k;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// ORDER BY items without NULLS FIRST/LAST get Oracle's order: NULLs last ascending, first descending.

void nullOrdering(List& l)
{
    for (auto& n : l)
        if (n.group)
            nullOrdering(n.kids);
    auto s = sigIndexes(l);
    std::vector<std::pair<long, std::string>> inserts; // after index, text
    for (std::size_t k = 0; k + 1 < s.size(); ++k) {
        if (!isWord(l[static_cast<std::size_t>(s[k])], "ORDER") || !isWord(l[static_cast<std::size_t>(s[k + 1])], "BY"))
            continue;
        std::size_t j = k + 2;
        while (j < s.size()) {
            // One item: up to ',' or the end of the clause.
            std::size_t itemStart = j;
            bool hasNulls = false;
            while (j < s.size()) {
                const Node& m = l[static_cast<std::size_t>(s[j])];
                if (isSym(m, ",") || isSym(m, ";"))
                    break;
                if (isWord(m, "LIMIT") || isWord(m, "OFFSET") || isWord(m, "FETCH") || isWord(m, "UNION") ||
                    isWord(m, "EXCEPT") || isWord(m, "INTERSECT") || isWord(m, "MINUS") || isWord(m, "FOR"))
                    break;
                if (isWord(m, "NULLS"))
                    hasNulls = true;
                ++j;
            }
            if (j > itemStart && !hasNulls) {
                const Node& lastNode = l[static_cast<std::size_t>(s[j - 1])];
                inserts.push_back({s[j - 1], isWord(lastNode, "DESC") ? "NULLS FIRST" : "NULLS LAST"});
            }
            if (j < s.size() && isSym(l[static_cast<std::size_t>(s[j])], ","))
                ++j;
            else
                break;
        }
        k = j;
    }
    for (auto it = inserts.rbegin(); it != inserts.rend(); ++it)
        l.insert(l.begin() + it->first + 1, {space(), word(it->second)});
}

// ---------------------------------------------------------------------------------------------
// DDL: DEFAULT expressions in parentheses; global temporary tables become TEMP tables.

void defaults(List& l)
{
    for (long i = 0; i < static_cast<long>(l.size()); ++i) {
        if (l[static_cast<std::size_t>(i)].group) {
            defaults(l[static_cast<std::size_t>(i)].kids);
            continue;
        }
        if (!isWord(l[static_cast<std::size_t>(i)], "DEFAULT"))
            continue;
        long b = nextSig(l, i);
        if (b < 0)
            continue;
        long e = b;
        static const std::set<std::string> stop = {"NOT",    "NULL",  "CONSTRAINT", "PRIMARY",
                                                   "UNIQUE", "CHECK", "REFERENCES", "COLLATE"};
        for (long k = b; k < static_cast<long>(l.size()); ++k) {
            const Node& m = l[static_cast<std::size_t>(k)];
            if (!significant(m))
                continue;
            if (isSym(m, ",") ||
                (m.tok.kind == TokenKind::Word && !m.group && stop.count(oracle::upper(m.tok.text)) && k != b))
                break;
            e = k;
        }
        bool simple = b == e && !l[static_cast<std::size_t>(b)].group &&
                      (l[static_cast<std::size_t>(b)].tok.kind == TokenKind::String ||
                       l[static_cast<std::size_t>(b)].tok.kind == TokenKind::Number ||
                       isWord(l[static_cast<std::size_t>(b)], "NULL"));
        if (simple || l[static_cast<std::size_t>(b)].group)
            continue;
        List kids(l.begin() + b, l.begin() + e + 1);
        l.erase(l.begin() + b, l.begin() + e + 1);
        l.insert(l.begin() + b, makeGroup(std::move(kids)));
    }
}

void temporaryTables(List& l)
{
    auto s = sigIndexes(l);
    if (s.size() < 5 || !isWord(l[static_cast<std::size_t>(s[0])], "CREATE") ||
        !isWord(l[static_cast<std::size_t>(s[1])], "GLOBAL") ||
        !isWord(l[static_cast<std::size_t>(s[2])], "TEMPORARY") || !isWord(l[static_cast<std::size_t>(s[3])], "TABLE"))
        return;
    // ... ON COMMIT PRESERVE|DELETE ROWS at the end goes: the rows live as long as the connection.
    if (s.size() >= 9 && isWord(l[static_cast<std::size_t>(s[s.size() - 4])], "ON") &&
        isWord(l[static_cast<std::size_t>(s[s.size() - 3])], "COMMIT") &&
        isWord(l[static_cast<std::size_t>(s.back())], "ROWS"))
        l.erase(l.begin() + s[s.size() - 4], l.begin() + s.back() + 1);
    else if (s.size() >= 9 && isSym(l[static_cast<std::size_t>(s.back())], ";") &&
             isWord(l[static_cast<std::size_t>(s[s.size() - 2])], "ROWS"))
        l.erase(l.begin() + s[s.size() - 5], l.begin() + s[s.size() - 2] + 1);
    l.erase(l.begin() + s[1], l.begin() + s[3] + 1);
    l.insert(l.begin() + s[1], word("TEMP TABLE IF NOT EXISTS"));
}

} // namespace

std::string mappedTableName(const std::string& schema, const std::string& table)
{
    return oracle::upper(schema) + "__" + oracle::upper(table);
}

namespace {

bool dateCall(const List& item, std::size_t at)
{
    const Node& n = item[at];
    if (n.group || n.tok.kind != TokenKind::Word)
        return false;
    if (n.tok.text == "SYSDATE()")
        return true;
    if (at + 1 >= item.size() || !item[at + 1].group)
        return false;
    static const std::set<std::string> dateFunctions = {"TO_DATE", "ADD_MONTHS", "LAST_DAY"};
    if (dateFunctions.count(n.tok.text))
        return true;
    if (n.tok.text == "TRUNC" || n.tok.text == "ROUND") {
        List inner;
        for (const auto& k : item[at + 1].kids)
            if (significant(k))
                inner.push_back(k);
        return !inner.empty() && dateCall(inner, 0);
    }
    return false;
}

std::vector<bool> dateColumns(const List& tree)
{
    std::vector<bool> out;
    auto s = sigIndexes(tree);
    if (s.empty() || !isWord(tree[static_cast<std::size_t>(s[0])], "SELECT"))
        return out;
    std::size_t k = 1;
    if (k < s.size() && isWord(tree[static_cast<std::size_t>(s[k])], "DISTINCT"))
        ++k;
    List item;
    auto finish = [&] {
        std::size_t i = 0;
        bool date = !item.empty() && dateCall(item, 0);
        if (date) {
            i = item[0].tok.text == "SYSDATE()" ? 1 : 2;
            while (i + 1 < item.size() && (isSym(item[i], "+") || isSym(item[i], "-")) &&
                   item[i + 1].tok.kind == TokenKind::Number && !item[i + 1].group)
                i += 2;
            if (i < item.size() && isWord(item[i], "AS"))
                ++i;
            if (i < item.size() && isName(item[i]))
                ++i;
            date = i == item.size();
        }
        out.push_back(date);
        item.clear();
    };
    for (; k < s.size(); ++k) {
        const Node& n = tree[static_cast<std::size_t>(s[k])];
        if (isWord(n, "FROM"))
            break;
        if (isSym(n, ",")) {
            finish();
            continue;
        }
        item.push_back(n);
    }
    finish();
    return out;
}

List rewriteTree(const std::string& sql, const RoutineRegistry& routines)
{
    List tree = buildTree(tokenize(sql));
    outerJoins(tree);
    rownumLimits(tree);
    checkSubset(tree, true);
    temporaryTables(tree);
    Names names{routines, {}, {}, {}};
    names.process(tree);
    operators(tree);
    numericLiterals(tree);
    nullOrdering(tree);
    auto s = sigIndexes(tree);
    if (!s.empty() && (isWord(tree[static_cast<std::size_t>(s[0])], "CREATE") ||
                       isWord(tree[static_cast<std::size_t>(s[0])], "ALTER")))
        defaults(tree);
    return tree;
}

} // namespace

std::string rewriteStatement(const std::string& sql, const RoutineRegistry& routines)
{
    List tree = rewriteTree(sql, routines);
    std::string out;
    out.reserve(sql.size() + 32);
    render(tree, out);
    return out;
}

Rewritten rewriteQuery(const std::string& sql, const RoutineRegistry& routines)
{
    List tree = rewriteTree(sql, routines);
    Rewritten r;
    r.sql.reserve(sql.size() + 32);
    render(tree, r.sql);
    r.dateColumns = dateColumns(tree);
    return r;
}

} // namespace kovra::sqlite
