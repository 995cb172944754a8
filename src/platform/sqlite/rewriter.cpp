#include "platform/sqlite/rewriter.h"

#include "platform/db/errors.h"
#include "platform/oracle_sql/column_sizes.h"
#include "platform/oracle_sql/oracle_text.h"
#include "platform/oracle_sql/result_types.h"
#include "platform/oracle_sql/rewrite_tree.h"
#include "platform/oracle_sql/routines.h"
#include "platform/oracle_sql/tokenizer.h"
#include "platform/sqlite/table_functions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

namespace kovra::sqlite {

using namespace rewrite;

namespace {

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
                throw DatabaseError("ORA-00900: invalid SQL statement: hierarchical queries (CONNECT BY) are not "
                                    "supported on this engine",
                                    900);
        }
        if (isWord(n, "PRIOR"))
            throw DatabaseError(
                "ORA-00900: invalid SQL statement: hierarchical queries (PRIOR) are not supported on this engine", 900);
        if (isWord(n, "FOR")) {
            long nx = nextSig(l, static_cast<long>(i));
            if (nx >= 0 && isWord(l[static_cast<std::size_t>(nx)], "UPDATE"))
                throw DatabaseError(
                    "ORA-00900: invalid SQL statement: SELECT ... FOR UPDATE is not supported on this engine", 900);
        }
        if (top && isWord(n, "MERGE") && prevSig(l, static_cast<long>(i)) < 0)
            throw DatabaseError("ORA-00900: invalid SQL statement: MERGE is not supported on this engine", 900);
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

    // EXTRACT(field FROM date) -> ORA_EXTRACT('FIELD', date), the date's arguments then rewritten
    // as any others.
    void extract(List& l, long at, long groupAt)
    {
        Node& g = l[static_cast<std::size_t>(groupAt)];
        auto s = sigIndexes(g.kids);
        static const std::set<std::string> fields = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
        if (s.size() < 3 || !isName(g.kids[static_cast<std::size_t>(s[0])]) ||
            !fields.count(upperWord(g.kids[static_cast<std::size_t>(s[0])])) ||
            !isWord(g.kids[static_cast<std::size_t>(s[1])], "FROM"))
            throw DatabaseError("ORA-00907: missing right parenthesis (EXTRACT takes YEAR, MONTH, DAY, HOUR, MINUTE or "
                                "SECOND FROM a date)");
        List kids{stringLit(upperWord(g.kids[static_cast<std::size_t>(s[0])])), symbol(","), space()};
        kids.insert(kids.end(), g.kids.begin() + s[2], g.kids.end());
        g.kids = std::move(kids);
        l[static_cast<std::size_t>(at)].tok.text = "ORA_EXTRACT";
    }

    // LISTAGG(value [, separator]) [WITHIN GROUP (ORDER BY key [ASC|DESC], ...)] ->
    // ORA_LISTAGG(value, separator, key, 'A'|'D', ...): the aggregate sorts its rows itself.
    void listagg(List& l, long at, long groupAt)
    {
        Node& g = l[static_cast<std::size_t>(groupAt)];
        auto args = sigIndexes(g.kids);
        int commas = 0;
        for (long k : args)
            commas += isSym(g.kids[static_cast<std::size_t>(k)], ",") ? 1 : 0;
        if (args.empty() || commas > 1)
            throw DatabaseError("ORA-00909: invalid number of arguments (LISTAGG)");
        List kids = g.kids;
        if (commas == 0) {
            kids.push_back(symbol(","));
            kids.push_back(word("NULL"));
        }
        long end = groupAt;
        long w = nextSig(l, groupAt);
        if (w >= 0 && isWord(l[static_cast<std::size_t>(w)], "WITHIN")) {
            long gr = nextSig(l, w);
            long order = gr >= 0 ? nextSig(l, gr) : -1;
            if (gr < 0 || !isWord(l[static_cast<std::size_t>(gr)], "GROUP") || order < 0 ||
                !l[static_cast<std::size_t>(order)].group)
                throw DatabaseError("ORA-02000: missing WITHIN GROUP (ORDER BY ...) keyword");
            const Node& o = l[static_cast<std::size_t>(order)];
            auto os = sigIndexes(o.kids);
            if (os.size() < 3 || !isWord(o.kids[static_cast<std::size_t>(os[0])], "ORDER") ||
                !isWord(o.kids[static_cast<std::size_t>(os[1])], "BY"))
                throw DatabaseError("ORA-30491: missing ORDER BY clause");
            List key;
            auto flush = [&](const char* dir) {
                if (key.empty())
                    throw DatabaseError("ORA-30491: missing ORDER BY clause");
                kids.push_back(symbol(","));
                kids.insert(kids.end(), key.begin(), key.end());
                kids.push_back(symbol(","));
                kids.push_back(stringLit(dir));
                key.clear();
            };
            const char* dir = "A";
            int depth = 0;
            for (std::size_t k = 2; k < os.size(); ++k) {
                const Node& n = o.kids[static_cast<std::size_t>(os[k])];
                if (isWord(n, "CASE"))
                    ++depth;
                else if (isWord(n, "END"))
                    --depth;
                if (depth == 0 && isSym(n, ",")) {
                    flush(dir);
                    dir = "A";
                } else if (depth == 0 && (isWord(n, "ASC") || isWord(n, "DESC"))) {
                    dir = isWord(n, "DESC") ? "D" : "A";
                } else if (depth == 0 && isWord(n, "NULLS")) {
                    throw DatabaseError("ORA-30491: NULLS FIRST/LAST in LISTAGG is not supported on this engine");
                } else {
                    key.push_back(n);
                }
            }
            flush(dir);
            end = order;
        }
        g.kids = std::move(kids);
        l[static_cast<std::size_t>(at)].tok.text = "ORA_LISTAGG";
        l.erase(l.begin() + groupAt + 1, l.begin() + end + 1);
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
                if (setTarget(l, inSet, pv, nextSig(l, i))) {
                    // SET (A.X, A.Y) = (SELECT ...): the columns by their names alone.
                    for (long k = 0; k + 2 < static_cast<long>(n.kids.size()); ++k)
                        if (isName(n.kids[static_cast<std::size_t>(k)]) &&
                            isSym(n.kids[static_cast<std::size_t>(k + 1)], ".") &&
                            isName(n.kids[static_cast<std::size_t>(k + 2)])) {
                            n.kids.erase(n.kids.begin() + k, n.kids.begin() + k + 2);
                            --k;
                        }
                    for (auto& k : n.kids)
                        if (k.tok.kind == TokenKind::Word && !k.group)
                            k.tok.text = oracle::upper(k.tok.text);
                    continue;
                }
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
            long last = i;
            while (last + 2 < static_cast<long>(l.size()) && isSym(l[static_cast<std::size_t>(last + 1)], ".") &&
                   isName(l[static_cast<std::size_t>(last + 2)]))
                last += 2;
            long after = nextSig(l, last);
            bool callFollows = after == last + 1 && l[static_cast<std::size_t>(after)].group;
            long prev = prevSig(l, i);

            if (last == i) { // a word alone, as most are: no list of its parts
                const std::string w = oracle::upper(n.tok.text);
                const std::string_view v = w; // compared by its size first
                static const std::set<std::string> other = {
                    "WHERE",   "GROUP", "ORDER", "HAVING", "UNION",     "MINUS",  "EXCEPT", "INTERSECT", "SET", "START",
                    "CONNECT", "LIMIT", "USING", "VALUES", "RETURNING", "WINDOW", "INTO",   "UPDATE",    "ON"};
                if (v == "SELECT")
                    clause = Clause::Select;
                else if (v == "FROM")
                    clause =
                        prev >= 0 && oracle::iequals(l[static_cast<std::size_t>(prev)].tok.text.substr(0, 6), "DELETE")
                            ? Clause::DeleteFrom
                            : Clause::From;
                else if (v == "JOIN")
                    clause = Clause::From;
                else if (other.count(w))
                    clause = Clause::Other;
                if (v == "SET" || v == "WHERE" || v == "RETURNING")
                    inSet = v == "SET" && !targetName.empty();
                if (v == "UNION" || v == "MINUS" || v == "INTERSECT" || v == "EXCEPT")
                    nextvalTaken.clear(); // the rows of another query

                if (v == "MINUS") {
                    n.tok.text = "EXCEPT";
                } else if ((v == "SYSDATE" || v == "CURRENT_DATE" || v == "USER") && !callFollows) {
                    // CURRENT_DATE is the session's date and time, as SYSDATE (the engine's own is
                    // a text of the date alone).
                    n.tok.text = v == "USER" ? "ORA_USER()" : "SYSDATE()";
                    if (clause == Clause::Select && bareSelectItem(l, i, i)) {
                        nameAs(l, i, w);
                        i += 4;
                    }
                } else if (v == "ROWID" && clause == Clause::Select && bareSelectItem(l, i, i)) {
                    n.tok.text = w;
                    nameAs(l, i, w);
                    i += 4;
                } else if (v == "ROWNUM") {
                    if (clause != Clause::Select)
                        throw DatabaseError("ORA-00900: ROWNUM is supported in a select list and in WHERE conditions "
                                            "ROWNUM = 1, ROWNUM < n, ROWNUM <= n joined by AND on this engine");
                    // The row's number before any grouping: Oracle refuses it beside GROUP BY.
                    for (long g = i + 1; g + 2 < static_cast<long>(l.size()); ++g)
                        if (isWord(l[static_cast<std::size_t>(g)], "GROUP") && nextSig(l, g) >= 0 &&
                            isWord(l[static_cast<std::size_t>(nextSig(l, g))], "BY"))
                            throw DatabaseError("ORA-00979: not a GROUP BY expression");
                    // Named as Oracle names the column when it stands alone in the list; in an
                    // expression (ROWNUM * 10, ROWNUM || '-') it is one operand.
                    if (bareSelectItem(l, i, i))
                        n.tok.text = aliasFollows(l, i) ? "ROW_NUMBER() OVER ()" : "ROW_NUMBER() OVER () AS ROWNUM";
                    else
                        n.tok.text = aliasFollows(l, i) ? "ROW_NUMBER() OVER ()" : "(ROW_NUMBER() OVER ())";
                } else if (v == "DELETE" && after >= 0 && isName(l[static_cast<std::size_t>(after)]) &&
                           !clauseWords().count(upperWord(l[static_cast<std::size_t>(after)])) &&
                           !(prev >= 0 && (isWord(l[static_cast<std::size_t>(prev)], "BEFORE") ||
                                           isWord(l[static_cast<std::size_t>(prev)], "AFTER") ||
                                           isWord(l[static_cast<std::size_t>(prev)], "OF") ||
                                           isWord(l[static_cast<std::size_t>(prev)], "OR")))) {
                    n.tok.text = "DELETE FROM";
                    clause = Clause::DeleteFrom;
                } else if (v == "DATE" && after >= 0 &&
                           l[static_cast<std::size_t>(after)].tok.kind == TokenKind::String &&
                           !l[static_cast<std::size_t>(after)].group) {
                    // DATE 'YYYY-MM-DD'
                    Node lit = l[static_cast<std::size_t>(after)];
                    List kids{lit, symbol(","), space(), stringLit("YYYY-MM-DD")};
                    l.erase(l.begin() + i, l.begin() + after + 1);
                    l.insert(l.begin() + i, {word("TO_DATE"), makeGroup(std::move(kids))});
                    ++i;
                    continue;
                } else if (v == "EXTRACT" && callFollows) {
                    extract(l, i, after);
                    continue;
                } else if (v == "LISTAGG" && callFollows) {
                    listagg(l, i, after);
                    continue;
                } else if (v == "TABLE" && callFollows && clause == Clause::From) {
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
            std::vector<long> parts;
            std::vector<std::string> names;
            std::string joined;
            for (long p = i; p <= last; p += 2) {
                parts.push_back(p);
                names.push_back(upperWord(l[static_cast<std::size_t>(p)]));
                joined += (p == i ? "" : ".") + names.back();
            }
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
                // In place of the name's nodes, without moving the rest of the level (a statement
                // of many tables, such as a long UNION ALL, is rewritten in linear time).
                std::string text;
                render(repl, text);
                l[static_cast<std::size_t>(i)] = word(text);
                for (long p = i + 1; p <= last; ++p)
                    l[static_cast<std::size_t>(p)] = Node{Token{TokenKind::Space, "", 0}};
                i = last;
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
    // A window function: NAME(args) OVER (window) is one operand.
    if (start >= 2 && isWord(l[static_cast<std::size_t>(s[static_cast<std::size_t>(start)])], "OVER") &&
        l[static_cast<std::size_t>(s[static_cast<std::size_t>(start - 1)])].group) {
        const Node& f = l[static_cast<std::size_t>(s[static_cast<std::size_t>(start - 2)])];
        start -= !f.group && f.tok.kind == TokenKind::Word && !operatorWord(f) ? 2 : 1;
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
        // A window function: NAME(args) OVER (window) is one operand.
        if (end > b && end + 2 < count && isWord(at(end + 1), "OVER") && at(end + 2).group)
            end += 2;
    }
    return end;
}

// Whether a node ends an operand, so that a '+', '-' or '*' after it is a binary operator (a sign
// or a "SELECT *" otherwise).
bool valueEnd(const Node& n)
{
    if (n.group)
        return true;
    switch (n.tok.kind) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::Bind:
    case TokenKind::QuotedIdent:
        return true;
    case TokenKind::Word:
        break;
    default:
        return false;
    }
    if (isWord(n, "END") || isWord(n, "NULL"))
        return true;
    static const std::set<std::string> keywords = {"CASE",      "DEFAULT", "OFFSET", "PRIOR",    "INTERVAL", "CHECK",
                                                   "IF",        "ELSIF",   "WHILE",  "LOOP",     "BEGIN",    "DECLARE",
                                                   "ROWS",      "RANGE",   "TO",     "UNTIL",    "EXIT",     "RAISE",
                                                   "EXCEPTION", "WITH",    "LIMIT",  "PRECEDING"};
    const std::string w = oracle::upper(n.tok.text);
    return !operatorWord(n) && !clauseWords().count(w) && !keywords.count(w);
}

// Calls of one operator over a run of operands; past the engine's limit of arguments the run is
// split: chunks of an associative operator are calls of it, the operands after the first of '-'
// and '/' are added or multiplied first.
constexpr std::size_t kMaxOperands = 100;

List callOf(const std::string& fn, std::vector<List> args)
{
    if (args.size() > kMaxOperands) {
        const bool inverse = fn == "ORA_SUB" || fn == "ORA_DIV";
        const std::string part = fn == "ORA_SUB" ? "ORA_ADD" : (fn == "ORA_DIV" ? "ORA_MUL" : fn);
        std::vector<List> chunks;
        const std::size_t from = inverse ? 1 : 0;
        for (std::size_t b = from; b < args.size(); b += kMaxOperands) {
            std::vector<List> chunk(
                std::make_move_iterator(args.begin() + static_cast<long>(b)),
                std::make_move_iterator(args.begin() + static_cast<long>(std::min(args.size(), b + kMaxOperands))));
            chunks.push_back(chunk.size() == 1 ? std::move(chunk.front()) : callOf(part, std::move(chunk)));
        }
        if (inverse)
            chunks.insert(chunks.begin(), std::move(args.front()));
        return callOf(fn, std::move(chunks));
    }
    List kids;
    for (std::size_t o = 0; o < args.size(); ++o) {
        if (o > 0) {
            kids.push_back(symbol(","));
            kids.push_back(space());
        }
        for (auto& n : args[o])
            kids.push_back(std::move(n));
    }
    return List{word(fn), makeGroup(std::move(kids))};
}

struct OperatorLevel {
    const char* op;
    const char* fn;
};

// The chains of one precedence level at this level of the tree, folded left to right into calls
// (a - b + c -> ORA_ADD(ORA_SUB(a, b), c); a run of one operator is one call). One pass over the
// level: the nodes outside chains are moved as they are.
void fold(List& l, std::initializer_list<OperatorLevel> ops)
{
    auto fnOf = [&](const Node& n) -> const char* {
        if (n.group || n.tok.kind != TokenKind::Symbol || n.tok.text.empty())
            return nullptr;
        for (const auto& o : ops)
            if (n.tok.text[0] == o.op[0] && n.tok.text == o.op)
                return o.fn;
        return nullptr;
    };
    const auto s = sigIndexes(l);
    const long count = static_cast<long>(s.size());
    auto at = [&](long k) -> const Node& { return l[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])]; };
    bool any = false;
    for (long k = 1; k < count && !any; ++k)
        any = fnOf(at(k)) && valueEnd(at(k - 1));
    if (!any)
        return;
    // l is read as it was throughout (operand boundaries are found on it); out receives copies.
    List out;
    out.reserve(l.size());
    std::vector<long> sigOf(l.size(), -1);
    for (long k = 0; k < count; ++k)
        sigOf[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])] = k;
    std::vector<std::size_t> outPos(static_cast<std::size_t>(count), 0); // where node k landed in out
    std::size_t copied = 0;                                              // l's nodes before this are in out
    long consumed = 0;                                                   // significant nodes before this are in out
    auto copyUpTo = [&](std::size_t limit) {
        for (; copied < limit; ++copied) {
            if (sigOf[copied] >= 0)
                outPos[static_cast<std::size_t>(sigOf[copied])] = out.size();
            out.push_back(l[copied]);
        }
    };
    auto nodes = [&](long first, long last) {
        return List(l.begin() + s[static_cast<std::size_t>(first)], l.begin() + s[static_cast<std::size_t>(last)] + 1);
    };
    for (long k = 1; k < count; ++k) {
        if (!fnOf(at(k)) || !valueEnd(at(k - 1)))
            continue;
        long start = operandStart(l, s, k - 1);
        while (start > 0 && (isSym(at(start - 1), "-") || isSym(at(start - 1), "+")) &&
               (start - 1 == 0 || !valueEnd(at(start - 2))))
            --start;
        // The operands, each with the operator that joins it to what comes before.
        long j = k;
        std::vector<std::pair<const char*, std::pair<long, long>>> parts{{nullptr, {start, k - 1}}};
        while (j < count && fnOf(at(j))) {
            const long e = operandEnd(l, s, j + 1, at(j).tok.text.c_str());
            parts.push_back({fnOf(at(j)), {j + 1, e}});
            j = e + 1;
        }
        List expr;
        if (start < consumed) {
            // The left operand holds an earlier chain of this level (CASE WHEN a - b > 0 ... END * 2):
            // it is taken back from what was written, that chain's call included.
            copyUpTo(static_cast<std::size_t>(s[static_cast<std::size_t>(k - 1)]) + 1);
            const std::size_t from = outPos[static_cast<std::size_t>(start)];
            expr.assign(std::make_move_iterator(out.begin() + static_cast<long>(from)),
                        std::make_move_iterator(out.end()));
            out.resize(from);
        } else {
            copyUpTo(static_cast<std::size_t>(s[static_cast<std::size_t>(start)]));
            expr = nodes(start, k - 1);
        }
        const std::size_t callAt = out.size();
        // A run of '+' and '-' is one ORA_ADD whose subtracted operands are negated (ORA_NEG), so
        // that a long mixed run nests no deeper than a plain one.
        auto additive = [](const std::string& fn) { return fn == "ORA_ADD" || fn == "ORA_SUB"; };
        std::string current;
        std::vector<List> args;
        std::vector<bool> negated;
        auto close = [&] {
            bool mixed = false;
            for (std::size_t a = 1; a < negated.size(); ++a)
                mixed = mixed || negated[a] != negated[1];
            if (mixed) {
                for (std::size_t a = 1; a < args.size(); ++a)
                    if (negated[a])
                        args[a] = callOf("ORA_NEG", {std::move(args[a])});
                current = "ORA_ADD";
            }
            expr = callOf(current, std::move(args));
        };
        for (std::size_t p = 1; p < parts.size(); ++p) {
            const std::string fn = parts[p].first;
            if (current.empty() || (fn != current && !(additive(fn) && additive(current)))) {
                if (!current.empty())
                    close();
                current = fn;
                args.clear();
                negated.clear();
                // NOLINTNEXTLINE(bugprone-use-after-move): after the first operator close() has set expr again
                args.push_back(std::move(expr));
                negated.push_back(false);
            }
            args.push_back(nodes(parts[p].second.first, parts[p].second.second));
            negated.push_back(fn == "ORA_SUB");
        }
        close();
        for (auto& n : expr)
            out.push_back(std::move(n));
        outPos[static_cast<std::size_t>(start)] = callAt; // a later chain may take this call back
        copied = static_cast<std::size_t>(s[static_cast<std::size_t>(j - 1)]) + 1;
        consumed = j;
        k = j; // the next operator has an operand before it
    }
    copyUpTo(l.size());
    l = std::move(out);
}

// Arithmetic and concatenation as calls with Oracle's semantics, inner parentheses before outer
// ones; '*' and '/' bind tighter than '+', '-' and '||', each level left to right:
//   a * b, a / b        -> ORA_MUL, ORA_DIV      decimal results, an error when dividing by zero
//   a + b, a - b        -> ORA_ADD, ORA_SUB      decimal results, texts converted as numbers
//   a || b              -> ORA_CONCAT            NULL counts as ''
void operators(List& l)
{
    for (auto& n : l)
        if (n.group)
            operators(n.kids);
    fold(l, {{"*", "ORA_MUL"}, {"/", "ORA_DIV"}});
    fold(l, {{"+", "ORA_ADD"}, {"-", "ORA_SUB"}, {"||", "ORA_CONCAT"}});
}

// ---------------------------------------------------------------------------------------------
// Text literals in arithmetic, or compared with a number, are numbers as Oracle converts them:
// '10' + 1 is 11 and ' 10' = 10 holds; a literal that is no number raises ORA-01722 when the
// statement runs (the engine would read 'a' + 1 as 1).

bool arithmetic(const Node& n) { return isSym(n, "+") || isSym(n, "-") || isSym(n, "*"); }
// = <> != < > <= >=
bool comparisonText(const std::string& t)
{
    switch (t.size()) {
    case 1:
        return t[0] == '=' || t[0] == '<' || t[0] == '>';
    case 2:
        return t == "<>" || t == "!=" || t == "<=" || t == ">=";
    default:
        return false;
    }
}
bool comparison(const Node& n) { return !n.group && n.tok.kind == TokenKind::Symbol && comparisonText(n.tok.text); }

// ' 12', '-3': a sign and digits, blanks around.
bool wholeText(std::string_view text)
{
    const std::string t = oracle::trimmed(text);
    std::size_t k = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (k == t.size())
        return false;
    for (; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9')
            return false;
    return true;
}

// A decimal's text compared with a column (PESO = '10,1', '10,1' < T.PESO) is read as a number by
// the session's mark when the column holds a number, and stays a text beside a text:
// 'lit' becomes ORA_NUMSIDE('lit', column).
void sessionNumberCompared(List& l, std::vector<long>& s, long k)
{
    auto at = [&](long j) -> Node* {
        return j >= 0 && j < static_cast<long>(s.size()) ? &l[static_cast<std::size_t>(s[static_cast<std::size_t>(j)])]
                                                         : nullptr;
    };
    Node& lit = *at(k);
    std::string text = lit.tok.text.substr(lit.tok.text[0] == '\'' ? 1 : 2);
    text.pop_back();
    if (!oracle::decimalText(text))
        return;
    auto nameAt = [&](long j) {
        const Node* n = at(j);
        return n && !n->group && n->tok.kind == TokenKind::Word;
    };
    long first = -1, last = -1;
    if (at(k + 1) && comparison(*at(k + 1)) && nameAt(k + 2)) {
        first = last = k + 2;
        while (at(last + 1) && isSym(*at(last + 1), ".") && nameAt(last + 2))
            last += 2;
        if (at(last + 1) && at(last + 1)->group) // a call, not a column
            return;
    } else if (at(k - 1) && comparison(*at(k - 1)) && nameAt(k - 2)) {
        first = last = k - 2;
        while (at(first - 1) && isSym(*at(first - 1), ".") && nameAt(first - 2))
            first -= 2;
        if (at(first - 1) && (isSym(*at(first - 1), ".") || isWord(*at(first - 1), "PRIOR")))
            return;
    } else
        return;
    List column;
    for (long j = first; j <= last; ++j)
        column.push_back(*at(j));
    for (const char* w : {"NULL", "SYSDATE", "ROWNUM", "ROWID", "LEVEL", "USER", "TRUE", "FALSE"})
        if (column.size() == 1 && isWord(column[0], w))
            return;
    List args{lit, Node{Token{TokenKind::Symbol, ",", 0}}};
    args.insert(args.end(), column.begin(), column.end());
    const std::size_t pos = static_cast<std::size_t>(s[static_cast<std::size_t>(k)]);
    l[pos] = word("ORA_NUMSIDE");
    l.insert(l.begin() + static_cast<long>(pos) + 1, makeGroup(std::move(args)));
    s = sigIndexes(l);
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
        std::string text = n.tok.text.substr(n.tok.text[0] == '\'' ? 1 : 2);
        text.pop_back();
        if (!numeric) {
            sessionNumberCompared(l, s, k);
            continue;
        }
        // A whole number is the same in every session; a decimal is read by the session's mark
        // when the statement runs ('1,5' + 1 after SET_NLS_PARAMETERS, ORA-01722 before).
        std::optional<double> value;
        try {
            if (wholeText(text))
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
                // An analytic function's ORDER BY ends where its window's frame starts.
                if (isWord(m, "LIMIT") || isWord(m, "OFFSET") || isWord(m, "FETCH") || isWord(m, "UNION") ||
                    isWord(m, "EXCEPT") || isWord(m, "INTERSECT") || isWord(m, "MINUS") || isWord(m, "FOR") ||
                    isWord(m, "ROWS") || isWord(m, "RANGE"))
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

namespace {

// Whether an expression of the select list gives a date: a date function, SYSDATE, a date plus
// or minus days, TRUNC/ROUND/NVL/GREATEST/LEAST of a date, DECODE or CASE whose results are dates,
// or a name the caller knows as a DATE column. The expression is read through pointers to its
// significant nodes, each level once (a CASE nested in a CASE is skipped by its END), so that its
// cost grows with its size.
using SigNodes = std::vector<const Node*>;

std::vector<bool> dateColumns(const List& tree, const ColumnKinds& columnKind, std::vector<std::string>& binds);

// A group that holds a query: (SELECT ...) or (WITH ...).
bool startsQuery(const Node& g)
{
    for (const auto& k : g.kids)
        if (significant(k))
            return isWord(k, "SELECT") || isWord(k, "WITH");
    return false;
}

struct DateProbe {
    const ColumnKinds& columnKind;
    std::string* bind;

    // The matching END of each CASE of e (-1 elsewhere).
    static std::vector<long> caseEnds(const SigNodes& e)
    {
        std::vector<long> ends(e.size(), -1), open;
        for (std::size_t k = 0; k < e.size(); ++k) {
            if (isWord(*e[k], "CASE"))
                open.push_back(static_cast<long>(k));
            else if (isWord(*e[k], "END") && !open.empty()) {
                ends[static_cast<std::size_t>(open.back())] = static_cast<long>(k);
                open.pop_back();
            }
        }
        return ends;
    }

    static SigNodes kidsOf(const Node& g)
    {
        SigNodes out;
        out.reserve(g.kids.size());
        for (const auto& k : g.kids)
            if (significant(k))
                out.push_back(&k);
        return out;
    }

    // The argument ranges [b, e) of a group's significant kids, split at its commas.
    static std::vector<std::pair<std::size_t, std::size_t>> split(const SigNodes& e)
    {
        std::vector<std::pair<std::size_t, std::size_t>> out;
        std::size_t b = 0;
        for (std::size_t k = 0; k < e.size(); ++k)
            if (isSym(*e[k], ",")) {
                out.emplace_back(b, k);
                b = k + 1;
            }
        if (!e.empty())
            out.emplace_back(b, e.size());
        return out;
    }

    bool whole(const SigNodes& e) { return expr(e, caseEnds(e), 0, e.size()); }

    bool expr(const SigNodes& e, const std::vector<long>& ends, std::size_t b, std::size_t end)
    {
        if (b >= end)
            return false;
        const Node& first = *e[b];
        if (end - b == 1) {
            if (first.group && !first.kids.empty() && startsQuery(first)) {
                // A scalar subquery gives what its one column gives.
                std::vector<std::string> ignored;
                const auto columns = dateColumns(first.kids, columnKind, ignored);
                return !columns.empty() && columns.front();
            }
            if (first.group) {
                SigNodes kids = kidsOf(first);
                auto args = split(kids);
                if (args.size() != 1)
                    return false;
                return whole(kids);
            }
            if (first.tok.kind == TokenKind::Bind) {
                // A bind the statement is rewritten for with a date bound (its name with the colon).
                if (columnKind && columnKind(oracle::upper(first.tok.text)) == ColumnKind::Date)
                    return true;
                if (!bind)
                    return false;
                // A date when the value bound is one: the caller tells, when the statement runs.
                *bind = oracle::upper(first.tok.text.substr(1));
                return true;
            }
            if (first.tok.kind == TokenKind::Word)
                return first.tok.text == "SYSDATE()" ||
                       (columnKind && columnKind(oracle::upper(first.tok.text)) == ColumnKind::Date);
            return false;
        }
        // A dotted column name: alias.COLUMN.
        if (end - b == 3 && isName(first) && isSym(*e[b + 1], ".") && isName(*e[b + 2]))
            return columnKind && columnKind(oracle::upper(e[b + 2]->tok.text)) == ColumnKind::Date;
        if (isWord(first, "CASE")) {
            // Any THEN or ELSE result of this CASE (not of a nested one) that is a date.
            const std::size_t last = ends[b] >= 0 ? static_cast<std::size_t>(ends[b]) : end;
            for (std::size_t k = b + 1; k < last && k < end;) {
                if (isWord(*e[k], "CASE") && ends[k] >= 0) {
                    k = static_cast<std::size_t>(ends[k]) + 1;
                    continue;
                }
                if (!isWord(*e[k], "THEN") && !isWord(*e[k], "ELSE")) {
                    ++k;
                    continue;
                }
                std::size_t j = k + 1;
                while (j < last && j < end && !isWord(*e[j], "WHEN") && !isWord(*e[j], "ELSE"))
                    j = isWord(*e[j], "CASE") && ends[j] >= 0 ? static_cast<std::size_t>(ends[j]) + 1 : j + 1;
                if (expr(e, ends, k + 1, std::min(j, end)))
                    return true;
                k = j;
            }
            return false;
        }
        if (end - b != 2 || first.group || first.tok.kind != TokenKind::Word || !e[b + 1]->group)
            return false;
        const std::string fn = oracle::upper(first.tok.text);
        static const std::set<std::string> dateFunctions = {"TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY"};
        static const std::set<std::string> firstArgument = {"TRUNC", "ROUND", "NVL", "COALESCE", "GREATEST",
                                                            "LEAST", "MIN",   "MAX", "ORA_ONE"};
        const bool known = dateFunctions.count(fn) || firstArgument.count(fn) || fn == "NVL2" || fn == "DECODE" ||
                           fn == "ORA_ADD" || fn == "ORA_SUB";
        if (!known)
            return false;
        const SigNodes kids = kidsOf(*e[b + 1]);
        const auto args = split(kids);
        if (args.empty())
            return false;
        if (dateFunctions.count(fn))
            return true;
        const auto kidEnds = caseEnds(kids);
        auto date = [&](std::size_t k) {
            return k < args.size() && expr(kids, kidEnds, args[k].first, args[k].second);
        };
        if (fn == "NVL" || fn == "COALESCE") {
            // Typed by the first argument that is not a bare NULL (NVL(NULL, SYSDATE) is a date).
            for (std::size_t k = 0; k < args.size(); ++k)
                if (args[k].second != args[k].first + 1 || !isWord(*kids[args[k].first], "NULL"))
                    return date(k);
            return false;
        }
        if (firstArgument.count(fn))
            return date(0);
        if (fn == "NVL2")
            return date(1);
        if (fn == "DECODE")
            return date(2);
        if (fn == "ORA_ADD") {
            // A date plus days; a - b + c is ORA_ADD(a, ORA_NEG(b), c), and a date less a date is
            // a number of days.
            int dates = 0;
            for (std::size_t k = 0; k < args.size(); ++k) {
                if (args[k].second == args[k].first + 2 && isWord(*kids[args[k].first], "ORA_NEG") &&
                    kids[args[k].first + 1]->group) {
                    if (whole(kidsOf(*kids[args[k].first + 1])))
                        return false;
                    continue;
                }
                dates += date(k) ? 1 : 0;
            }
            return dates == 1;
        }
        for (std::size_t k = 1; k < args.size(); ++k) // ORA_SUB
            if (date(k))
                return false;
        return date(0);
    }
};

bool dateExpression(const List& e, const ColumnKinds& columnKind, std::string* bind)
{
    SigNodes nodes;
    nodes.reserve(e.size());
    for (const auto& n : e)
        if (significant(n))
            nodes.push_back(&n);
    return DateProbe{columnKind, bind}.whole(nodes);
}

// The same for the significant nodes of l[first..last]; with `bind`, also a date when the value
// bound there is one (the bind's name in *bind).
bool dateRange(const List& l, long first, long last, const ColumnKinds& columnKind, std::string* bind = nullptr)
{
    SigNodes nodes;
    for (long j = first; j >= 0 && j <= last; ++j)
        if (significant(l[static_cast<std::size_t>(j)]))
            nodes.push_back(&l[static_cast<std::size_t>(j)]);
    return DateProbe{columnKind, bind}.whole(nodes);
}

// The items of a query's select list, each as its significant nodes without its alias, and the
// alias (empty when it has none).
struct SelectItem {
    List expression;
    std::string alias;
};
std::vector<SelectItem> selectItems(const List& query)
{
    std::vector<SelectItem> out;
    auto s = sigIndexes(query);
    if (s.empty() || !isWord(query[static_cast<std::size_t>(s[0])], "SELECT"))
        return out;
    std::size_t k = 1;
    if (k < s.size() && isWord(query[static_cast<std::size_t>(s[k])], "DISTINCT"))
        ++k;
    List item;
    auto finish = [&] {
        std::string alias;
        if (item.size() >= 2 && isName(item.back()) && isWord(item[item.size() - 2], "AS")) {
            alias = upperWord(item.back());
            item.resize(item.size() - 2);
        } else if (item.size() >= 2 && isName(item.back()) && !isSym(item[item.size() - 2], ".") &&
                   !isWord(item.back(), "END")) {
            alias = upperWord(item.back());
            item.pop_back();
        }
        out.push_back({std::move(item), std::move(alias)});
        item.clear();
    };
    for (; k < s.size(); ++k) {
        const Node& n = query[static_cast<std::size_t>(s[k])];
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

std::vector<bool> dateColumns(const List& tree, const ColumnKinds& columnKind, std::vector<std::string>& binds)
{
    std::vector<bool> out;
    binds.clear();
    for (const auto& item : selectItems(tree)) {
        const bool date = dateExpression(item.expression, columnKind, nullptr);
        std::string bind;
        if (!date && dateExpression(item.expression, columnKind, &bind) && !bind.empty()) {
            binds.resize(out.size() + 1);
            binds.back() = bind;
        }
        out.push_back(date);
    }
    return out;
}

// The names the statement's subqueries give dates under (SELECT NVL(D, SYSDATE) VALIDADE ...),
// innermost first, so that a query over an inline view reads its date columns as dates; a name
// the schema knows keeps its own kind.
ColumnKinds withSubqueryDates(const List& tree, const ColumnKinds& columnKind)
{
    if (!columnKind)
        return columnKind;
    auto names = std::make_shared<std::set<std::string>>();
    ColumnKinds kinds = [columnKind, names](const std::string& name) {
        const ColumnKind k = columnKind(name);
        return k == ColumnKind::Unknown && names->count(name) ? ColumnKind::Date : k;
    };
    std::function<void(const List&)> visit = [&](const List& l) {
        for (const auto& n : l) {
            if (!n.group)
                continue;
            visit(n.kids);
            if (!startsQuery(n))
                continue;
            for (const auto& item : selectItems(n.kids))
                if (!item.alias.empty() && dateExpression(item.expression, kinds, nullptr))
                    names->insert(item.alias);
        }
    };
    visit(tree);
    return names->empty() ? columnKind : kinds;
}

// The binds an INSERT (VALUES or SELECT, with its column list) or an UPDATE ... SET gives alone to
// the columns the caller knows as DATE, NUMBER or text columns, for the runner to check or convert
// the values bound (Rewritten::dateTargetBinds, numberTargetBinds, textTargetBinds; a text
// column's value stands as the rewrite leaves it, TO_CHAR(:B)). A number literal given a DATE
// column is refused here, as Oracle refuses it. The engine cannot tell itself: a DATE column holds
// day numbers, a whole day the same integer as a number.
void targetBinds(List& tree, const ColumnKinds& dateKinds, const ColumnKinds& columnKind, Rewritten& r)
{
    if (!columnKind)
        return;
    const auto bindAt = [](const List& level, long k) -> const Node* {
        const Node& n = level[static_cast<std::size_t>(k)];
        return !n.group && n.tok.kind == TokenKind::Bind ? &n : nullptr;
    };
    const auto name = [](const Node& bind) { return oracle::upper(bind.tok.text.substr(1)); };
    eachAssignedValue(tree, [&](const std::string& column, List& level, long first, long last) {
        if (dateKinds(column) == ColumnKind::Date) {
            long k = first;
            while (k < last &&
                   (isSym(level[static_cast<std::size_t>(k)], "-") || isSym(level[static_cast<std::size_t>(k)], "+") ||
                    !significant(level[static_cast<std::size_t>(k)])))
                ++k;
            const Node& value = level[static_cast<std::size_t>(k)];
            if (k != last || value.group)
                return;
            if (value.tok.kind == TokenKind::Number)
                throw DatabaseError("ORA-00932: inconsistent datatypes: expected DATE got NUMBER (" + column + ")",
                                    932);
            if (k == first && bindAt(level, k))
                r.dateTargetBinds.insert(r.dateTargetBinds.begin(), name(value));
            return;
        }
        const ColumnKind kind = columnKind(column);
        if (kind == ColumnKind::Number && first == last && bindAt(level, first))
            r.numberTargetBinds.insert(r.numberTargetBinds.begin(), name(*bindAt(level, first)));
        const long call = nextSig(level, first);
        if (kind != ColumnKind::Text || call != last || !isWord(level[static_cast<std::size_t>(first)], "TO_CHAR") ||
            !level[static_cast<std::size_t>(call)].group)
            return;
        const List& args = level[static_cast<std::size_t>(call)].kids;
        const long only = nextSig(args, -1);
        if (only >= 0 && nextSig(args, only) < 0 && bindAt(args, only))
            r.textTargetBinds.insert(r.textTargetBinds.begin(), name(*bindAt(args, only)));
    });
}

// ---------------------------------------------------------------------------------------------
// A text compared with a number is compared as a number, as Oracle converts it: "C > 9999" over
// a text C, or "CODIGO > :P" with a number bound. The side that may be a text becomes
// ORA_NUMSIDE(side, other), which converts it only when the other side is a number (ORA-01722
// for a text that is no number). A column every table declares a number or a date is left as
// it is (the engine converts for it, and its index stays usable). A text column compared for
// equality with a bind gets the bind as text (ORA_NUMTEXT), so that its index stays usable: exact
// while a text is bound (text against text); the statement's other form, with the column
// converted, runs when a number is bound (TextEqualities). A text column against a number literal
// is converted, as Oracle converts it ('010' = 10, ORA-01722 for 'abc').
struct TextEqualities {
    bool exact = false;             // every text column compared with a number is converted
    std::vector<std::string> binds; // binds compared with a text column as texts (not exact)
};

bool numberSide(const List& l, const std::vector<long>& s, long first, long last)
{
    auto at = [&](long k) -> const Node& { return l[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])]; };
    if (first < last && (isSym(at(first), "-") || isSym(at(first), "+")))
        ++first;
    return first == last && !at(first).group &&
           (at(first).tok.kind == TokenKind::Number || at(first).tok.kind == TokenKind::Bind);
}

bool plainValue(const List& l, const std::vector<long>& s, long first, long last)
{
    const Node& n = l[static_cast<std::size_t>(s[static_cast<std::size_t>(first)])];
    return first == last && !n.group &&
           (n.tok.kind == TokenKind::Number || n.tok.kind == TokenKind::Bind || n.tok.kind == TokenKind::String ||
            isWord(n, "NULL"));
}

// A group without parentheses holding the nodes: a rewrite put in one node's place.
Node bareGroup(List kids)
{
    Node g;
    g.group = true;
    g.tok = Token{TokenKind::Symbol, "", 0};
    g.kids = std::move(kids);
    return g;
}

// A value read as a number, as Oracle converts a text beside a number: ORA_NUMSIDE(value, 0).
Node readAsNumber(const Node& value)
{
    return bareGroup(callOf("ORA_NUMSIDE", {List{value}, List{Node{Token{TokenKind::Number, "0", 0}}}}));
}

// l[from..to] replaced by the nodes of with, without moving the rest of the level: they go into
// a group without parentheses in from's place, the other nodes become empty blanks.
void inPlace(List& l, long from, long to, List with)
{
    l[static_cast<std::size_t>(from)] = bareGroup(std::move(with));
    for (long j = from + 1; j <= to; ++j)
        l[static_cast<std::size_t>(j)] = Node{Token{TokenKind::Space, "", 0}};
}

// A column the schema types a number (alone or qualified, not ROWID) at l[s[first..last]], and a
// text literal or a bind alone at l[s[textFirst..textLast]]: the value becomes ORA_NUMSIDE(value,
// 0), a text read as a number as Oracle converts it (ORA-01722 for 'abc'; the engine would match
// no row). The column's index stays usable. Whether it rewrote.
bool textAgainstNumberColumn(List& l, const std::vector<long>& s, long first, long last, long textFirst, long textLast,
                             const ColumnKinds& columnKind)
{
    auto at = [&](long j) -> Node& { return l[static_cast<std::size_t>(s[static_cast<std::size_t>(j)])]; };
    if (!columnKind || textFirst != textLast || at(textFirst).group ||
        (at(textFirst).tok.kind != TokenKind::String && at(textFirst).tok.kind != TokenKind::Bind) ||
        !isName(at(last)) || !(first == last || (last - first == 2 && isSym(at(last - 1), ".") && isName(at(first)))))
        return false;
    const std::string name = oracle::upper(at(last).tok.text);
    if (name == "ROWID" || columnKind(name) != ColumnKind::Number)
        return false;
    Node& text = at(textFirst);
    text = readAsNumber(text);
    return true;
}

void numericComparisons(List& l, const ColumnKinds& columnKind, TextEqualities& equalities)
{
    for (auto& n : l)
        if (n.group)
            numericComparisons(n.kids, columnKind, equalities);
    // One reading of the level, right to left: a rewrite changes the nodes from its left operand
    // on, so the indexes of what is left of it still hold.
    const auto s = sigIndexes(l);
    // Whether a node is in the SET list of an UPDATE, where "=" is an assignment, no comparison.
    std::vector<char> assigning(s.size(), 0);
    for (std::size_t k = 0, inSet = 0; k < s.size(); ++k) {
        const Node& w = l[static_cast<std::size_t>(s[k])];
        if (isWord(w, "SET"))
            inSet = 1;
        else if (isWord(w, "WHERE") || isWord(w, "FROM") || isWord(w, "WHEN") || isWord(w, "ON"))
            inSet = 0;
        assigning[k] = static_cast<char>(inSet);
    }
    for (long k = static_cast<long>(s.size()) - 2; k >= 1; --k) {
        const Node& op = l[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])];
        if (!comparison(op))
            continue;
        const bool equality = op.tok.text == "=" || op.tok.text == "<>" || op.tok.text == "!=";
        if (op.tok.text == "=" && assigning[static_cast<std::size_t>(k)])
            continue;
        const long leftStart = operandStart(l, s, k - 1);
        long rightEnd = 0;
        try {
            rightEnd = operandEnd(l, s, k + 1, op.tok.text.c_str());
        } catch (const DatabaseError&) {
            continue;
        }
        if (textAgainstNumberColumn(l, s, leftStart, k - 1, k + 1, rightEnd, columnKind) ||
            textAgainstNumberColumn(l, s, k + 1, rightEnd, leftStart, k - 1, columnKind)) {
            k = leftStart;
            continue;
        }
        long first = 0, last = 0, numFirst = 0, numLast = 0;
        if (numberSide(l, s, k + 1, rightEnd) && !plainValue(l, s, leftStart, k - 1)) {
            first = leftStart, last = k - 1, numFirst = k + 1, numLast = rightEnd;
        } else if (numberSide(l, s, leftStart, k - 1) && !plainValue(l, s, k + 1, rightEnd)) {
            first = k + 1, last = rightEnd, numFirst = leftStart, numLast = k - 1;
        } else {
            continue;
        }
        // A column name (alone or qualified) the schema types.
        auto at = [&](long j) -> const Node& { return l[static_cast<std::size_t>(s[static_cast<std::size_t>(j)])]; };
        if (columnKind && isName(at(last)) &&
            (first == last || (last - first == 2 && isSym(at(last - 1), ".") && isName(at(first))))) {
            const std::string name = oracle::upper(at(last).tok.text);
            const ColumnKind kind = name == "ROWID" ? ColumnKind::Number : columnKind(name);
            if (kind == ColumnKind::Number || kind == ColumnKind::Date)
                continue;
            const Node& value = at(numLast);
            if (kind == ColumnKind::Text && equality && !equalities.exact && numFirst == numLast &&
                value.tok.kind == TokenKind::Bind) {
                // The bind as a text: the column's index stays usable, and a text column or an
                // expression over one (NVL(P.CODIGO, PE.CODIGO) CODIGO) matches it.
                std::string bind = oracle::upper(value.tok.text);
                if (!bind.empty() && bind.front() == ':')
                    bind.erase(0, 1);
                equalities.binds.push_back(std::move(bind));
                List number;
                for (long j = s[static_cast<std::size_t>(numFirst)]; j <= s[static_cast<std::size_t>(numLast)]; ++j)
                    number.push_back(l[static_cast<std::size_t>(j)]);
                inPlace(l, s[static_cast<std::size_t>(numFirst)], s[static_cast<std::size_t>(numLast)],
                        callOf("ORA_NUMTEXT", {std::move(number)}));
                if (numFirst < k)
                    k = numFirst;
                continue;
            }
        }
        List side, other;
        for (long j = s[static_cast<std::size_t>(first)]; j <= s[static_cast<std::size_t>(last)]; ++j)
            side.push_back(l[static_cast<std::size_t>(j)]);
        for (long j = s[static_cast<std::size_t>(numFirst)]; j <= s[static_cast<std::size_t>(numLast)]; ++j)
            other.push_back(l[static_cast<std::size_t>(j)]);
        // A bound value may be a text where the other side is a number: both sides then.
        const bool bind = !at(numLast).group && at(numLast).tok.kind == TokenKind::Bind;
        List bindCall;
        if (bind) // copies of both sides only where the bind's side is converted too
            bindCall = callOf("ORA_NUMSIDE", {other, side});
        List call = callOf("ORA_NUMSIDE", {std::move(side), std::move(other)});
        inPlace(l, s[static_cast<std::size_t>(first)], s[static_cast<std::size_t>(last)], std::move(call));
        if (bind)
            inPlace(l, s[static_cast<std::size_t>(numFirst)], s[static_cast<std::size_t>(numLast)],
                    std::move(bindCall));
        k = std::min(first, numFirst); // what is left of the rewritten comparison
    }
}

// ---------------------------------------------------------------------------------------------
// A date where Oracle converts it to or from text by the session's NLS_DATE_FORMAT: a date operand
// of || and TO_CHAR(date) without a mask become ORA_DATETEXT(date); a text literal or a bind
// compared with a date (=, <>, <, >, <=, >=, BETWEEN) is read by TO_DATE(text), which reads the
// session's format (the engine would compare a day number with a text).

// The argument ranges [first, last] of a call's group, as indexes into its kids, split at commas.
std::vector<std::pair<long, long>> argumentRanges(const List& kids)
{
    std::vector<std::pair<long, long>> out;
    long first = -1, last = -1;
    for (long j = 0; j < static_cast<long>(kids.size()); ++j) {
        const Node& k = kids[static_cast<std::size_t>(j)];
        if (!significant(k))
            continue;
        if (isSym(k, ",")) {
            out.emplace_back(first, last);
            first = last = -1;
            continue;
        }
        if (first < 0)
            first = j;
        last = j;
    }
    if (first >= 0 || !out.empty())
        out.emplace_back(first, last);
    return out;
}

// l[first..last] wrapped as fn(l[first..last]).
void wrapRange(List& l, long first, long last, const char* fn)
{
    List inner(std::make_move_iterator(l.begin() + first), std::make_move_iterator(l.begin() + last + 1));
    l.erase(l.begin() + first, l.begin() + last + 1);
    l.insert(l.begin() + first, {word(fn), makeGroup(std::move(inner))});
}

// A value that is a date when the value bound at :name is one, turned into text:
// ORA_DATETEXT_IF(:KOVRA_DATE_name, value), the flag bound by the runner (1 for a date).
bool boundDateText(List& l, long first, long last, const ColumnKinds& columnKind)
{
    std::string bind;
    if (!dateRange(l, first, last, columnKind, &bind) || bind.empty())
        return false;
    wrapRange(l, first, last, "ORA_DATETEXT_IF");
    List& args = l[static_cast<std::size_t>(first) + 1].kids;
    const std::string flag = ":" + std::string(kDateFlagPrefix) + bind;
    args.insert(args.begin(), {Node{Token{TokenKind::Bind, flag, 0}}, symbol(",")});
    return true;
}

void dateTexts(List& l, const ColumnKinds& columnKind)
{
    for (long i = 0; i < static_cast<long>(l.size()); ++i) {
        Node& n = l[static_cast<std::size_t>(i)];
        if (n.group) {
            dateTexts(n.kids, columnKind);
            continue;
        }
        if (n.tok.kind != TokenKind::Word || i + 1 >= static_cast<long>(l.size()) ||
            !l[static_cast<std::size_t>(i + 1)].group)
            continue;
        const bool concat = n.tok.text == "ORA_CONCAT";
        if (!concat && !isWord(n, "TO_CHAR"))
            continue;
        Node& g = l[static_cast<std::size_t>(i + 1)];
        dateTexts(g.kids, columnKind);
        auto ranges = argumentRanges(g.kids);
        if (!concat) {
            if (ranges.size() == 1 && ranges[0].first >= 0) {
                if (dateRange(g.kids, ranges[0].first, ranges[0].second, columnKind))
                    n.tok.text = "ORA_DATETEXT";
                else
                    boundDateText(g.kids, ranges[0].first, ranges[0].second, columnKind);
            }
            ++i;
            continue;
        }
        for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
            if (r->first >= 0 && dateRange(g.kids, r->first, r->second, columnKind))
                wrapRange(g.kids, r->first, r->second, "ORA_DATETEXT");
            else if (r->first >= 0)
                boundDateText(g.kids, r->first, r->second, columnKind);
        ++i;
    }
}

// A run that adds and subtracts, d1 - d2 + x: ORA_ADD(d1, ORA_NEG(d2), x) becomes
// ORA_ADD(ORA_DAYS(d1, d2), x), the first date less the first date subtracted.
void addedDifference(List& kids, const std::vector<std::pair<long, long>>& ranges, const ColumnKinds& columnKind)
{
    long date = -1, negated = -1;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        const auto [first, last] = ranges[k];
        if (first < 0)
            return;
        const long inner = nextSig(kids, first);
        if (isWord(kids[static_cast<std::size_t>(first)], "ORA_NEG") && inner == last &&
            kids[static_cast<std::size_t>(inner)].group) {
            const List& of = kids[static_cast<std::size_t>(inner)].kids;
            if (negated < 0 && !of.empty() && dateRange(of, 0, static_cast<long>(of.size()) - 1, columnKind))
                negated = static_cast<long>(k);
        } else if (date < 0 && dateRange(kids, first, last, columnKind)) {
            date = static_cast<long>(k);
        }
    }
    if (date < 0 || negated < 1)
        return;
    const auto [dFirst, dLast] = ranges[static_cast<std::size_t>(date)];
    const auto [nFirst, nLast] = ranges[static_cast<std::size_t>(negated)];
    List pair(kids.begin() + dFirst, kids.begin() + dLast + 1);
    pair.push_back(symbol(","));
    const List& subtracted = kids[static_cast<std::size_t>(nextSig(kids, nFirst))].kids;
    pair.insert(pair.end(), subtracted.begin(), subtracted.end());
    List days{word("ORA_DAYS"), makeGroup(std::move(pair))};
    // The later of the two first, so that the earlier stays where it is; the subtracted one goes
    // with the comma before it.
    const long cut = ranges[static_cast<std::size_t>(negated) - 1].second + 1;
    if (date > negated) {
        kids.erase(kids.begin() + dFirst, kids.begin() + dLast + 1);
        kids.insert(kids.begin() + dFirst, days.begin(), days.end());
        kids.erase(kids.begin() + cut, kids.begin() + nLast + 1);
    } else {
        kids.erase(kids.begin() + cut, kids.begin() + nLast + 1);
        kids.erase(kids.begin() + dFirst, kids.begin() + dLast + 1);
        kids.insert(kids.begin() + dFirst, days.begin(), days.end());
    }
}

// A date minus a date is Oracle's number of days between them, to the second (a DATE has no
// fraction of a second): ORA_SUB(d1, d2) becomes ORA_DAYS(d1, d2), which reads the difference
// of the two day numbers as whole seconds over 86,400 (58 hours is 2.41666666666667 days, and
// TRUNC((d2 - d1) * 24) 58; the day numbers' own difference is a little less). In a run
// (d1 - d2 - 1) the first two are taken apart: ORA_SUB(ORA_DAYS(d1, d2), 1).
void dateDifferences(List& l, const ColumnKinds& columnKind)
{
    for (std::size_t i = 0; i < l.size(); ++i) {
        Node& n = l[i];
        if (n.group) {
            dateDifferences(n.kids, columnKind);
            continue;
        }
        if (n.tok.kind != TokenKind::Word || (n.tok.text != "ORA_SUB" && n.tok.text != "ORA_ADD") ||
            i + 1 >= l.size() || !l[i + 1].group)
            continue;
        Node& g = l[i + 1];
        dateDifferences(g.kids, columnKind);
        const auto ranges = argumentRanges(g.kids);
        ++i;
        if (n.tok.text == "ORA_ADD") {
            addedDifference(g.kids, ranges, columnKind);
            continue;
        }
        if (ranges.size() < 2 || ranges[0].first < 0 || ranges[1].first < 0 ||
            !dateRange(g.kids, ranges[0].first, ranges[0].second, columnKind) ||
            !dateRange(g.kids, ranges[1].first, ranges[1].second, columnKind))
            continue;
        if (ranges.size() == 2) {
            n.tok.text = "ORA_DAYS";
            continue;
        }
        // ORA_SUB(d1, d2, x...) -> ORA_SUB(ORA_DAYS(d1, d2), x...)
        List pair(std::make_move_iterator(g.kids.begin() + ranges[0].first),
                  std::make_move_iterator(g.kids.begin() + ranges[1].second + 1));
        g.kids.erase(g.kids.begin() + ranges[0].first, g.kids.begin() + ranges[1].second + 1);
        g.kids.insert(g.kids.begin() + ranges[0].first, {word("ORA_DAYS"), makeGroup(std::move(pair))});
    }
}

// Calls whose meaning over a date the engine cannot tell from a day number: TRUNC(d) and
// ROUND(d) are to the day (TRUNC(d, 'DD'): a date before 1899 is a negative number, which a
// number's TRUNC would move to the next day); the text functions (UPPER(d), SUBSTR(d, 1, 5),
// LPAD(d, 12), LENGTH(d) ...) take the date's text in the session's format.
void dateCalls(List& l, const ColumnKinds& columnKind)
{
    for (long i = 0; i < static_cast<long>(l.size()); ++i) {
        Node& n = l[static_cast<std::size_t>(i)];
        if (n.group) {
            dateCalls(n.kids, columnKind);
            continue;
        }
        if (n.tok.kind != TokenKind::Word || i + 1 >= static_cast<long>(l.size()) ||
            !l[static_cast<std::size_t>(i + 1)].group)
            continue;
        static const std::set<std::string> textFunctions = {
            "UPPER",       "LOWER",          "INITCAP",       "LENGTH",       "SUBSTR",      "INSTR",
            "LPAD",        "RPAD",           "LTRIM",         "RTRIM",        "REPLACE",     "TRANSLATE",
            "REGEXP_LIKE", "REGEXP_REPLACE", "REGEXP_SUBSTR", "REGEXP_INSTR", "REGEXP_COUNT"};
        const bool toTheDay = isWord(n, "TRUNC") || isWord(n, "ROUND");
        const bool text = textFunctions.count(upperWord(n)) > 0;
        if (!toTheDay && !text)
            continue;
        Node& g = l[static_cast<std::size_t>(i + 1)];
        dateCalls(g.kids, columnKind);
        auto ranges = argumentRanges(g.kids);
        ++i;
        // TRUNC and ROUND of a date alone; a text function's first argument.
        if (ranges.empty() || (toTheDay && ranges.size() != 1) || ranges[0].first < 0 ||
            !dateRange(g.kids, ranges[0].first, ranges[0].second, columnKind))
            continue;
        if (text)
            wrapRange(g.kids, ranges[0].first, ranges[0].second, "ORA_DATETEXT");
        else
            g.kids.insert(g.kids.begin() + ranges[0].second + 1, {symbol(","), space(), stringLit("DD")});
    }
}

bool textOrBind(const Node& n)
{
    return !n.group && ((n.tok.kind == TokenKind::String && n.tok.text != "''") || n.tok.kind == TokenKind::Bind);
}

void dateComparisons(List& l, const ColumnKinds& columnKind)
{
    for (auto& n : l)
        if (n.group)
            dateComparisons(n.kids, columnKind);
    const auto s = sigIndexes(l);
    const long count = static_cast<long>(s.size());
    auto at = [&](long k) -> const Node& { return l[static_cast<std::size_t>(s[static_cast<std::size_t>(k)])]; };
    std::vector<long> wrap;                   // significant indexes of the texts to read as dates
    std::vector<std::pair<long, long>> texts; // significant ranges of the dates to read as texts
    auto date = [&](long first, long last) {
        return dateRange(l, s[static_cast<std::size_t>(first)], s[static_cast<std::size_t>(last)], columnKind);
    };
    bool assigning = false; // in the SET list of an UPDATE: "D = :D" gives the column its value
    for (long k = 1; k + 1 < count; ++k) {
        const Node& op = at(k);
        if (isWord(at(k - 1), "SET"))
            assigning = true;
        else if (isWord(at(k - 1), "WHERE") || isWord(at(k - 1), "FROM") || isWord(at(k - 1), "WHEN") ||
                 isWord(at(k - 1), "ON"))
            assigning = false;
        if (assigning && isSym(op, "="))
            continue;
        if (isWord(op, "BETWEEN")) {
            // d BETWEEN x AND y: the texts among x and y, when d is a date.
            long andAt = k + 2;
            if (andAt + 1 >= count || !isWord(at(andAt), "AND"))
                continue;
            const long start = operandStart(l, s, k - 1);
            if (!date(start, k - 1))
                continue;
            if (textOrBind(at(k + 1)))
                wrap.push_back(k + 1);
            if (textOrBind(at(andAt + 1)) && (andAt + 2 >= count || !at(andAt + 2).group))
                wrap.push_back(andAt + 1);
            continue;
        }
        if (isWord(op, "IN") || isWord(op, "LIKE")) {
            // d [NOT] IN ('01/12/2026', :D): the texts of the list read as dates; d [NOT] LIKE
            // '12/%': the date's text.
            const long leftEnd = isWord(at(k - 1), "NOT") ? k - 2 : k - 1;
            if (leftEnd < 0 || isWord(at(leftEnd), "WHERE") || isWord(at(leftEnd), "AND") || isWord(at(leftEnd), "OR"))
                continue;
            const long start = operandStart(l, s, leftEnd);
            if (!date(start, leftEnd))
                continue;
            if (isWord(op, "LIKE")) {
                texts.emplace_back(start, leftEnd);
                continue;
            }
            Node& list = l[static_cast<std::size_t>(s[static_cast<std::size_t>(k + 1)])];
            if (!list.group || startsQuery(list))
                continue;
            const auto items = argumentRanges(list.kids);
            for (auto r = items.rbegin(); r != items.rend(); ++r)
                if (r->first >= 0 && r->first == r->second && textOrBind(list.kids[static_cast<std::size_t>(r->first)]))
                    wrapRange(list.kids, r->first, r->second, "TO_DATE");
            continue;
        }
        if (!comparison(op))
            continue;
        const long leftStart = operandStart(l, s, k - 1);
        long rightEnd = 0;
        try {
            rightEnd = operandEnd(l, s, k + 1, op.tok.text.c_str());
        } catch (const DatabaseError&) {
            continue;
        }
        if (rightEnd == k + 1 && textOrBind(at(k + 1)) && date(leftStart, k - 1))
            wrap.push_back(k + 1);
        else if (leftStart == k - 1 && textOrBind(at(k - 1)) && date(k + 1, rightEnd))
            wrap.push_back(k - 1);
    }
    std::sort(wrap.begin(), wrap.end());
    wrap.erase(std::unique(wrap.begin(), wrap.end()), wrap.end());
    // Each wrap from the last position back, so that none moves another's.
    std::vector<std::tuple<long, long, const char*>> wraps;
    wraps.reserve(wrap.size() + texts.size());
    for (long w : wrap)
        wraps.emplace_back(w, w, "TO_DATE");
    for (const auto& [first, last] : texts)
        wraps.emplace_back(first, last, "ORA_DATETEXT");
    std::sort(wraps.begin(), wraps.end(), [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
    for (const auto& [first, last, fn] : wraps)
        wrapRange(l, s[static_cast<std::size_t>(first)], s[static_cast<std::size_t>(last)], fn);
}

// ---------------------------------------------------------------------------------------------
// A scalar subquery gives one row or none: the engine would take the first of several, Oracle
// refuses them (ORA-01427). Its one select item becomes ORA_ONE(item, COUNT(*) OVER ()), which
// sees how many rows the subquery has. A subquery of IN, EXISTS, ANY/ALL, FROM, JOIN, a set
// operator or a WITH, one whose rows are cut (LIMIT) or made distinct, and one that aggregates
// without groups (always one row), is left as it is.

// Whether the nodes hold an aggregate call of their own level (MAX(X), COUNT(*); not MAX(A, B),
// an analytic COUNT(*) OVER (...) nor one inside a nested subquery).
bool holdsAggregate(const List& l, std::size_t from, std::size_t to)
{
    static const std::set<std::string> aggregates = {"AVG",     "COUNT",  "MAX",      "MIN",    "SUM",
                                                     "LISTAGG", "STDDEV", "VARIANCE", "MEDIAN", "ORA_LISTAGG"};
    for (std::size_t i = from; i < to; ++i) {
        const Node& n = l[i];
        if (n.group) {
            const auto s = sigIndexes(n.kids);
            if (!s.empty() && (isWord(n.kids[static_cast<std::size_t>(s[0])], "SELECT") ||
                               isWord(n.kids[static_cast<std::size_t>(s[0])], "WITH")))
                continue;
            if (holdsAggregate(n.kids, 0, n.kids.size()))
                return true;
            continue;
        }
        if (n.tok.kind != TokenKind::Word || !aggregates.count(oracle::upper(n.tok.text)))
            continue;
        const long args = nextSig(l, static_cast<long>(i));
        if (args < 0 || !l[static_cast<std::size_t>(args)].group)
            continue;
        const long after = nextSig(l, args);
        if (after >= 0 && isWord(l[static_cast<std::size_t>(after)], "OVER"))
            continue;
        const std::string name = oracle::upper(n.tok.text);
        const List& inside = l[static_cast<std::size_t>(args)].kids;
        const bool oneArgument =
            std::none_of(inside.begin(), inside.end(), [](const Node& k) { return isSym(k, ","); });
        if (oneArgument || name == "LISTAGG" || name == "ORA_LISTAGG")
            return true;
    }
    return false;
}

bool scalarPosition(const List& l, long i, bool arguments, bool inFrom)
{
    const long prev = prevSig(l, i);
    if (prev < 0)
        return arguments;
    const Node& p = l[static_cast<std::size_t>(prev)];
    if (p.group)
        return false;
    if (isSym(p, ","))
        return !inFrom;
    if (p.tok.kind == TokenKind::Symbol)
        return !isSym(p, ".");
    if (p.tok.kind != TokenKind::Word)
        return false;
    static const std::set<std::string> scalarAfter = {"SELECT", "WHERE", "AND",    "OR",       "WHEN",   "THEN",
                                                      "ELSE",   "SET",   "HAVING", "LIKE",     "BY",     "RETURN",
                                                      "NOT",    "IS",    "ON",     "DISTINCT", "BETWEEN"};
    return scalarAfter.count(oracle::upper(p.tok.text)) > 0;
}

void scalarSubqueries(List& l, bool arguments)
{
    bool inFrom = false;
    for (long i = 0; i < static_cast<long>(l.size()); ++i) {
        Node& n = l[static_cast<std::size_t>(i)];
        if (!n.group) {
            if (isWord(n, "FROM") || isWord(n, "JOIN"))
                inFrom = true;
            else if (isWord(n, "WHERE") || isWord(n, "SELECT") || isWord(n, "GROUP") || isWord(n, "ORDER") ||
                     isWord(n, "HAVING") || isWord(n, "ON") || isWord(n, "SET") || isWord(n, "VALUES"))
                inFrom = false;
            continue;
        }
        const long prev = prevSig(l, i);
        const bool call =
            prev >= 0 && !l[static_cast<std::size_t>(prev)].group &&
            (l[static_cast<std::size_t>(prev)].tok.kind == TokenKind::Word &&
             (!operatorWord(l[static_cast<std::size_t>(prev)]) || isWord(l[static_cast<std::size_t>(prev)], "VALUES")));
        scalarSubqueries(n.kids, call);
        const auto s = sigIndexes(n.kids);
        if (s.empty() || !isWord(n.kids[static_cast<std::size_t>(s[0])], "SELECT") ||
            !scalarPosition(l, i, arguments, inFrom))
            continue;
        // The one select item, and the subquery's shape at its own level.
        long from = -1, commas = 0;
        bool plain = true, grouped = false;
        for (std::size_t k = 1; k < s.size(); ++k) {
            const Node& m = n.kids[static_cast<std::size_t>(s[k])];
            if (from < 0 && isSym(m, ","))
                ++commas;
            if (from < 0 && isWord(m, "FROM"))
                from = static_cast<long>(k);
            if (isWord(m, "LIMIT") || isWord(m, "UNION") || isWord(m, "INTERSECT") || isWord(m, "EXCEPT") ||
                (k == 1 && (isWord(m, "DISTINCT") || isWord(m, "UNIQUE") || isWord(m, "ALL"))))
                plain = false;
            if (from >= 0 && isWord(m, "GROUP"))
                grouped = true;
        }
        if (!plain || commas > 0 || from < 2)
            continue;
        if (!grouped && holdsAggregate(n.kids, static_cast<std::size_t>(s[1]),
                                       static_cast<std::size_t>(s[static_cast<std::size_t>(from)])))
            continue;
        long first = 1, last = from - 1;
        if (last == first && isSym(n.kids[static_cast<std::size_t>(s[static_cast<std::size_t>(first)])], "*"))
            continue;
        // Without its alias (SELECT NOME N ..., SELECT NOME AS N ...).
        if (last > first) {
            const Node& a = n.kids[static_cast<std::size_t>(s[static_cast<std::size_t>(last)])];
            const Node& b = n.kids[static_cast<std::size_t>(s[static_cast<std::size_t>(last - 1)])];
            if (isName(a) && !isWord(a, "END") && (isWord(b, "AS") || (valueEnd(b) && !isSym(b, "."))))
                last -= isWord(b, "AS") ? 2 : 1;
        }
        if (last < first)
            continue;
        const long a = s[static_cast<std::size_t>(first)], b = s[static_cast<std::size_t>(last)];
        List item(std::make_move_iterator(n.kids.begin() + a), std::make_move_iterator(n.kids.begin() + b + 1));
        item.push_back(symbol(","));
        item.push_back(space());
        item.push_back(word("COUNT(*) OVER ()"));
        n.kids.erase(n.kids.begin() + a, n.kids.begin() + b + 1);
        n.kids.insert(n.kids.begin() + a, {word("ORA_ONE"), makeGroup(std::move(item))});
    }
}

// X IN (a list of literals with a number among them) compares as numbers, as Oracle converts the
// texts ('1' IN ('1.0', 1), CODIGO IN (10) over a text '010'): the list's texts and X, unless the
// schema types it a number or a date, become ORA_NUMSIDE(..., 0) (ORA-01722 for a text that is
// no number).
void numericInLists(List& l, const ColumnKinds& columnKind)
{
    for (auto& n : l)
        if (n.group)
            numericInLists(n.kids, columnKind);
    const auto s = sigIndexes(l);
    auto at = [&](long j) -> Node& { return l[static_cast<std::size_t>(s[static_cast<std::size_t>(j)])]; };
    const Node zero{Token{TokenKind::Number, "0", 0}};
    for (long k = static_cast<long>(s.size()) - 2; k >= 1; --k) {
        if (!isWord(at(k), "IN") || !at(k + 1).group)
            continue;
        Node& list = at(k + 1);
        bool number = false, literals = true;
        for (const auto& item : list.kids) {
            if (!significant(item))
                continue;
            if (item.group || (item.tok.kind != TokenKind::String && item.tok.kind != TokenKind::Number &&
                               !isSym(item, ",") && !isSym(item, "-"))) {
                literals = false;
                break;
            }
            number = number || item.tok.kind == TokenKind::Number;
        }
        if (!literals)
            continue;
        long e = k - 1;
        if (isWord(at(e), "NOT"))
            --e;
        const bool leftOperand = e >= 0 && !operatorWord(at(e)) && !isSym(at(e), ",");
        const long start = leftOperand ? operandStart(l, s, e) : 0;
        ColumnKind kind = ColumnKind::Unknown;
        bool rowid = false;
        if (leftOperand && columnKind && isName(at(e)) &&
            (start == e || (e - start == 2 && isSym(at(e - 1), ".") && isName(at(start))))) {
            const std::string name = oracle::upper(at(e).tok.text);
            rowid = name == "ROWID";
            kind = rowid ? ColumnKind::Number : columnKind(name);
        }
        // A number column's list of texts is read as numbers as well (ORA-01722 for 'abc').
        if (!number && (kind != ColumnKind::Number || rowid))
            continue;
        for (auto& item : list.kids)
            if (!item.group && item.tok.kind == TokenKind::String)
                item = readAsNumber(item);
        if (!leftOperand || numberSide(l, s, start, e) || kind == ColumnKind::Number || kind == ColumnKind::Date)
            continue;
        List side;
        for (long j = s[static_cast<std::size_t>(start)]; j <= s[static_cast<std::size_t>(e)]; ++j)
            side.push_back(l[static_cast<std::size_t>(j)]);
        inPlace(l, s[static_cast<std::size_t>(start)], s[static_cast<std::size_t>(e)],
                callOf("ORA_NUMSIDE", {std::move(side), List{zero}}));
        k = start;
    }
}

// CAST(value AS type) as Oracle converts: to NUMBER(p,s) or INTEGER rounded to the scale (ORA-01438
// past the precision), to NUMBER from a text that is one (ORA-01722 otherwise), to DATE by the
// session's date format, and to VARCHAR2(n) or CHAR(n) as TO_CHAR writes the value, cut to n (CHAR
// padded to n). The engine's own CAST truncates and keeps any value.
void castCalls(List& l)
{
    eachCall(l, "CAST", [](List& level, long i) {
        const long call = i + 1;
        const auto f = castForm(level[static_cast<std::size_t>(call)]);
        if (!f)
            return call;
        const auto number = [](int v) { return Node{Token{TokenKind::Number, std::to_string(v), 0}}; };
        const Node value = makeGroup(f->expression);
        const bool numeric = f->type == "NUMBER" || f->type == "NUMERIC" || f->type == "DECIMAL" || f->type == "DEC";
        const bool integer = f->type == "INTEGER" || f->type == "INT" || f->type == "SMALLINT";
        const bool text = f->type == "VARCHAR2" || f->type == "VARCHAR" || f->type == "NVARCHAR2";
        const bool fixed = f->type == "CHAR" || f->type == "NCHAR";
        const auto call2 = [](const char* fn, List kids) { return List{word(fn), makeGroup(std::move(kids))}; };
        List repl;
        if ((numeric && !f->sizes.empty()) || (integer && f->sizes.empty()))
            repl = call2("ORA_FIT",
                         {value, symbol(","), stringLit("N"), symbol(","), number(integer ? 38 : f->sizes[0]),
                          symbol(","), number(f->sizes.size() > 1 ? f->sizes[1] : 0), symbol(","), word("NULL")});
        else if ((numeric || f->type == "FLOAT") && f->sizes.empty())
            repl = call2("ORA_FIT", {value, symbol(","), stringLit("F"), symbol(","), number(0), symbol(","), number(0),
                                     symbol(","), word("NULL")});
        else if (f->type == "DATE" && f->sizes.empty())
            repl = call2("TO_DATE", {value});
        else if (text && f->sizes.size() == 1)
            repl = call2("SUBSTR", {word("TO_CHAR"), makeGroup({value}), symbol(","), number(1), symbol(","),
                                    number(f->sizes[0])});
        else if (fixed && f->sizes.size() <= 1)
            repl = call2(
                "RPAD", {word("TO_CHAR"), makeGroup({value}), symbol(","), number(f->sizes.empty() ? 1 : f->sizes[0])});
        else
            return call;
        level.erase(level.begin() + i, level.begin() + call + 1);
        level.insert(level.begin() + i, repl.begin(), repl.end()); // a name and its group
        return call;
    });
}

List rewriteTree(const std::string& sql, const RoutineRegistry& routines, const ColumnKinds& schemaKind,
                 TextEqualities& equalities)
{
    std::vector<Token> tokens = tokenize(sql);
    // The forms a statement rarely holds are looked for only where their words are: a walk of
    // every level per form would cost a long statement more than the rest of its rewriting.
    bool connect = false, rownum = false, plus = false;
    for (const auto& t : tokens) {
        if (t.kind == TokenKind::Word) {
            connect = connect || oracle::iequals(t.text, "CONNECT");
            rownum = rownum || oracle::iequals(t.text, "ROWNUM");
        } else if (t.kind == TokenKind::Symbol && t.text == "+") {
            plus = true;
        }
    }
    List tree = buildTree(std::move(tokens));
    const auto isFunction = [&](const std::string& name) { return !routines.functionName(name).empty(); };
    if (connect)
        levelRows(tree); // FROM DUAL CONNECT BY LEVEL <= n
    groupingRules(tree, isFunction);
    resultNames(tree, isFunction);
    concatCalls(tree);
    castCalls(tree);
    if (plus)
        outerJoins(tree); // (+)
    if (rownum)
        rownumLimits(tree);
    checkSubset(tree, true);
    checkCaseResults(tree);
    temporaryTables(tree);
    Names names{routines, {}, {}, {}};
    names.process(tree);
    operators(tree);
    numericLiterals(tree);
    const ColumnKinds columnKind = withSubqueryDates(tree, schemaKind);
    if (schemaKind)
        convertAssigned(tree, [&](const std::string& column, AssignedValue value) -> const char* {
            const ColumnKind kind = schemaKind(column);
            if (kind == ColumnKind::Text && (value == AssignedValue::Other || value == AssignedValue::Bind))
                return "TO_CHAR";
            return kind == ColumnKind::Number && value == AssignedValue::Text ? "TO_NUMBER" : nullptr;
        });
    dateTexts(tree, columnKind);
    dateCalls(tree, columnKind);
    dateDifferences(tree, columnKind);
    auto first = sigIndexes(tree);
    if (!first.empty() && !isWord(tree[static_cast<std::size_t>(first[0])], "CREATE") &&
        !isWord(tree[static_cast<std::size_t>(first[0])], "ALTER"))
        dateComparisons(tree, columnKind);
    if (columnKind && !first.empty() && !isWord(tree[static_cast<std::size_t>(first[0])], "CREATE") &&
        !isWord(tree[static_cast<std::size_t>(first[0])], "ALTER"))
        numericComparisons(tree, columnKind, equalities); // never into a stored definition
    if (!first.empty() && !isWord(tree[static_cast<std::size_t>(first[0])], "CREATE") &&
        !isWord(tree[static_cast<std::size_t>(first[0])], "ALTER"))
        numericInLists(tree, columnKind);
    if (!first.empty() && !isWord(tree[static_cast<std::size_t>(first[0])], "CREATE") &&
        !isWord(tree[static_cast<std::size_t>(first[0])], "ALTER"))
        scalarSubqueries(tree, false);
    nullOrdering(tree);
    auto s = sigIndexes(tree);
    if (!s.empty() && (isWord(tree[static_cast<std::size_t>(s[0])], "CREATE") ||
                       isWord(tree[static_cast<std::size_t>(s[0])], "ALTER")))
        defaults(tree);
    return tree;
}

// The binds whose date flag the statement reads (see boundDateText), each once.
void dateFlags(const List& l, std::vector<std::string>& names)
{
    for (const auto& n : l) {
        if (n.group)
            dateFlags(n.kids, names);
        else if (n.tok.kind == TokenKind::Bind && n.tok.text.size() > kDateFlagPrefix.size() + 1 &&
                 std::string_view(n.tok.text).substr(1, kDateFlagPrefix.size()) == kDateFlagPrefix) {
            std::string name = n.tok.text.substr(kDateFlagPrefix.size() + 1);
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    }
}

} // namespace

std::string rewriteStatement(const std::string& sql, const RoutineRegistry& routines)
{
    TextEqualities equalities;
    List tree = rewriteTree(sql, routines, {}, equalities);
    std::string out;
    out.reserve(sql.size() + 32);
    render(tree, out);
    return out;
}

Rewritten rewriteQuery(const std::string& sql, const RoutineRegistry& routines, const ColumnKinds& columnKind)
{
    TextEqualities equalities;
    List tree = rewriteTree(sql, routines, columnKind, equalities);
    Rewritten r;
    r.sql.reserve(sql.size() + 32);
    render(tree, r.sql);
    if (!equalities.binds.empty()) {
        TextEqualities exact{true, {}};
        render(rewriteTree(sql, routines, columnKind, exact), r.numberSql);
        r.numberBinds = std::move(equalities.binds);
    }
    dateFlags(tree, r.dateFlagBinds);
    const ColumnKinds kinds = withSubqueryDates(tree, columnKind);
    r.dateColumns = dateColumns(tree, kinds, r.dateBinds);
    targetBinds(tree, kinds, columnKind, r);
    return r;
}

} // namespace kovra::sqlite
