// Oracle's refusals of a select list beside GROUP BY and of an ORDER BY beside DISTINCT, which an
// engine that picks some row's value takes (see rewrite_tree.h).
#include "platform/db/errors.h"
#include "platform/oracle_sql/rewrite_tree.h"

namespace kovra::sqlite::rewrite {

namespace {

using Range = std::pair<long, long>; // [first, last] of significant nodes of a level

const Node& at(const List& l, long i) { return l[static_cast<std::size_t>(i)]; }

bool compoundWord(const Node& n)
{
    return isWord(n, "UNION") || isWord(n, "MINUS") || isWord(n, "INTERSECT") || isWord(n, "EXCEPT");
}

bool subquery(const Node& n)
{
    if (!n.group)
        return false;
    const long first = nextSig(n.kids, -1);
    return first >= 0 && (isWord(at(n.kids, first), "SELECT") || isWord(at(n.kids, first), "WITH"));
}

// Words that are no column's name where a column could stand.
bool keyword(const std::string& w)
{
    static const std::set<std::string> words = {
        "CASE",   "WHEN",     "THEN",         "ELSE",         "END",     "AND",      "OR",        "NOT",     "NULL",
        "IS",     "IN",       "LIKE",         "BETWEEN",      "ESCAPE",  "DISTINCT", "ALL",       "AS",      "FROM",
        "EXISTS", "ANY",      "SOME",         "SYSDATE",      "USER",    "ROWNUM",   "ROWID",     "LEVEL",   "DATE",
        "NUMBER", "VARCHAR2", "VARCHAR",      "CHAR",         "INTEGER", "INT",      "TIMESTAMP", "FLOAT",   "DECIMAL",
        "YEAR",   "MONTH",    "DAY",          "HOUR",         "MINUTE",  "SECOND",   "INTERVAL",  "LEADING", "TRAILING",
        "BOTH",   "NEXTVAL",  "CURRVAL",      "TRUE",         "FALSE",   "PRIOR",    "ASC",       "DESC",    "NULLS",
        "FIRST",  "LAST",     "SYSTIMESTAMP", "CURRENT_DATE", "UID"};
    return words.count(w) > 0;
}

// The items of a comma list of l between first and last (significant node indexes).
std::vector<std::vector<long>> items(const List& l, long first, long last)
{
    std::vector<std::vector<long>> out(1);
    for (long k = first; k >= 0 && k <= last; k = nextSig(l, k)) {
        if (isSym(at(l, k), ","))
            out.emplace_back();
        else
            out.back().push_back(k);
    }
    if (out.back().empty())
        out.pop_back();
    return out;
}

// An expression's text for comparing: upper case, without blanks, a column's qualifier left out.
void normalText(const List& l, const std::vector<long>& nodes, std::string& out)
{
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const Node& n = at(l, nodes[k]);
        if (n.group) {
            out += '(';
            std::vector<long> kids;
            for (long j = nextSig(n.kids, -1); j >= 0; j = nextSig(n.kids, j))
                kids.push_back(j);
            normalText(n.kids, kids, out);
            out += ')';
            continue;
        }
        if (isName(n) && k + 2 < nodes.size() && isSym(at(l, nodes[k + 1]), ".") && isName(at(l, nodes[k + 2]))) {
            ++k; // "A.COL" is "COL"
            continue;
        }
        out += upperWord(n);
    }
}

// The column names an expression reads outside aggregates, analytic functions and subqueries
// (the last part of a dotted name, with its qualifier or ""), leaving out functions.
struct ColumnRef {
    std::string qualifier, name;
};
void columnRefs(const List& l, const std::vector<long>& nodes,
                const std::function<bool(const std::string&)>& isFunction, std::vector<ColumnRef>& out)
{
    static const std::set<std::string> aggregates = {"COUNT",  "SUM",      "MIN",     "MAX",
                                                     "AVG",    "LISTAGG",  "STDDEV",  "VARIANCE",
                                                     "MEDIAN", "GROUPING", "COLLECT", "WM_CONCAT"};
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const Node& n = at(l, nodes[k]);
        if (n.group) {
            if (subquery(n))
                continue;
            std::vector<long> kids;
            for (long j = nextSig(n.kids, -1); j >= 0; j = nextSig(n.kids, j))
                kids.push_back(j);
            columnRefs(n.kids, kids, isFunction, out);
            continue;
        }
        if (!isName(n))
            continue;
        // WITHIN GROUP (ORDER BY ...), KEEP (...) and OVER (...) belong to the call before them.
        if (isWord(n, "WITHIN") || isWord(n, "KEEP") || isWord(n, "OVER")) {
            std::size_t skip = k + 1;
            if (isWord(n, "WITHIN") && skip < nodes.size() && isWord(at(l, nodes[skip]), "GROUP"))
                ++skip;
            if (skip < nodes.size() && at(l, nodes[skip]).group)
                k = skip;
            continue;
        }
        // A dotted name: its parts.
        std::size_t end = k;
        std::string joined = upperWord(n);
        while (end + 2 < nodes.size() && isSym(at(l, nodes[end + 1]), ".") && isName(at(l, nodes[end + 2]))) {
            end += 2;
            joined += "." + upperWord(at(l, nodes[end]));
        }
        const bool call = end + 1 < nodes.size() && at(l, nodes[end + 1]).group;
        const std::string last = upperWord(at(l, nodes[end]));
        const bool over = call && end + 2 < nodes.size() && isWord(at(l, nodes[end + 2]), "OVER");
        if (call && (aggregates.count(last) || over)) {
            k = end + 1 + (over ? 2 : 0); // the call, and its window
            continue;
        }
        if (call) {
            k = end; // a function: its arguments are read as the group comes
            continue;
        }
        if (!keyword(last) && !(end > k && isFunction(joined)) && at(l, nodes[end]).tok.kind == TokenKind::Word) {
            ColumnRef r;
            r.name = last;
            if (end >= k + 2)
                r.qualifier = upperWord(at(l, nodes[end - 2]));
            out.push_back(r);
        }
        k = end;
    }
}

// The parts of an expression a GROUP BY expression can match: a dotted name ("I.CODIGO") is one,
// any other node one; [first, last] index the expression's nodes.
struct Atom {
    std::size_t first, last;
};
std::vector<Atom> atomsOf(const List& l, const std::vector<long>& nodes)
{
    std::vector<Atom> out;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        std::size_t end = k;
        if (isName(at(l, nodes[k])))
            while (end + 2 < nodes.size() && isSym(at(l, nodes[end + 1]), ".") && isName(at(l, nodes[end + 2])))
                end += 2;
        out.push_back({k, end});
        k = end;
    }
    return out;
}
std::string atomText(const List& l, const std::vector<long>& nodes, const Atom& a)
{
    std::string t;
    normalText(
        l, std::vector<long>(nodes.begin() + static_cast<long>(a.first), nodes.begin() + static_cast<long>(a.last) + 1),
        t);
    return t;
}

// How tightly a node binds as an operator between two operands: * and / before + - and || (one
// level in Oracle), before the comparisons; 0 for a node that is no such operator, and for a sign
// (an operator with no operand before it, which binds its operand before any other).
int binding(const List& l, const std::vector<long>& nodes, const std::vector<Atom>& atoms, std::size_t k)
{
    const Node& n = at(l, nodes[atoms[k].first]);
    if (n.group || n.tok.kind != TokenKind::Symbol)
        return 0;
    const std::string& t = n.tok.text;
    // Whether the node before ends an operand (a name, a value, a group, END of a CASE), not a
    // word or an operator an operand follows.
    const auto operand = [&](std::size_t j) {
        static const std::set<std::string> before = {"CASE",     "WHEN",  "THEN",   "ELSE", "AND",     "OR",
                                                     "NOT",      "IS",    "IN",     "LIKE", "BETWEEN", "ESCAPE",
                                                     "DISTINCT", "ALL",   "AS",     "FROM", "EXISTS",  "ANY",
                                                     "SOME",     "PRIOR", "SELECT", "BY",   "WHERE",   "HAVING"};
        const Node& m = at(l, nodes[atoms[j].first]);
        return m.group || (m.tok.kind != TokenKind::Symbol && !before.count(upperWord(m)));
    };
    const bool sign = (t == "-" || t == "+") && (k == 0 || !operand(k - 1));
    if (sign)
        return 4;
    if (t == "*" || t == "/")
        return 3;
    if (t == "+" || t == "-" || t == "||")
        return 2;
    if (t == "=" || t == "<>" || t == "!=" || t == "<" || t == ">" || t == "<=" || t == ">=")
        return 1;
    return 0;
}

// Whether atoms [first, end) are one operand of the expression as Oracle reads it, not the
// beginning or end of a longer one: A + B in A + B * C is not (B is multiplied first), nor in
// X - A + B; in A + B + C or (A + B) * 2 it is.
bool wholeOperand(const List& l, const std::vector<long>& nodes, const std::vector<Atom>& atoms, std::size_t first,
                  std::size_t end)
{
    int weakest = 5; // the loosest operator inside; none: one operand already
    for (std::size_t k = first; k < end; ++k)
        if (const int b = binding(l, nodes, atoms, k); b > 0 && b < 4 && k > first)
            weakest = std::min(weakest, b);
    if (weakest == 5)
        return true;
    const int before = first > 0 ? binding(l, nodes, atoms, first - 1) : 0;
    const int after = end < atoms.size() ? binding(l, nodes, atoms, end) : 0;
    return before < weakest && after <= weakest;
}

// The GROUP BY expressions, each as the texts of its parts.
using GroupForms = std::vector<std::vector<std::string>>;

// The columns an expression reads outside aggregates, analytic functions, subqueries and the
// parts of it that are a GROUP BY expression (Oracle takes an expression built of grouped
// expressions, constants and aggregates; "A" beside GROUP BY NVL(A, 0) is no such part).
void ungroupedColumns(const List& l, const std::vector<long>& nodes, const GroupForms& groups,
                      const std::function<bool(const std::string&)>& isFunction, std::vector<ColumnRef>& out)
{
    static const std::set<std::string> aggregates = {"COUNT",  "SUM",      "MIN",     "MAX",
                                                     "AVG",    "LISTAGG",  "STDDEV",  "VARIANCE",
                                                     "MEDIAN", "GROUPING", "COLLECT", "WM_CONCAT"};
    const auto atoms = atomsOf(l, nodes);
    std::vector<std::string> texts(atoms.size());
    std::vector<bool> known(atoms.size(), false), covered(atoms.size(), false);
    auto text = [&](std::size_t k) -> const std::string& {
        if (!known[k]) {
            texts[k] = atomText(l, nodes, atoms[k]);
            known[k] = true;
        }
        return texts[k];
    };
    for (std::size_t s = 0; s < atoms.size(); ++s)
        for (const auto& g : groups) {
            if (g.empty() || s + g.size() > atoms.size())
                continue;
            bool same = true;
            for (std::size_t j = 0; j < g.size() && same; ++j)
                same = text(s + j) == g[j];
            if (same && wholeOperand(l, nodes, atoms, s, s + g.size()))
                for (std::size_t j = 0; j < g.size(); ++j)
                    covered[s + j] = true;
        }
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        if (covered[k])
            continue;
        const Node& n = at(l, nodes[atoms[k].first]);
        if (n.group) {
            if (subquery(n))
                continue;
            std::vector<long> kids;
            for (long j = nextSig(n.kids, -1); j >= 0; j = nextSig(n.kids, j))
                kids.push_back(j);
            ungroupedColumns(n.kids, kids, groups, isFunction, out);
            continue;
        }
        if (!isName(n))
            continue;
        const auto groupAt = [&](std::size_t j) { return j < atoms.size() && at(l, nodes[atoms[j].first]).group; };
        // WITHIN GROUP (ORDER BY ...), KEEP (...) and OVER (...) belong to the call before them.
        if (isWord(n, "WITHIN") || isWord(n, "KEEP") || isWord(n, "OVER")) {
            std::size_t skip = k + 1;
            if (isWord(n, "WITHIN") && skip < atoms.size() && isWord(at(l, nodes[atoms[skip].first]), "GROUP"))
                ++skip;
            if (groupAt(skip))
                k = skip;
            continue;
        }
        const Node& lastPart = at(l, nodes[atoms[k].last]);
        const std::string last = upperWord(lastPart);
        if (groupAt(k + 1)) {
            const bool over = k + 2 < atoms.size() && isWord(at(l, nodes[atoms[k + 2].first]), "OVER");
            if (aggregates.count(last) || over)
                k += over ? 3 : 1; // the call, and its window
            continue;              // a function: its arguments are read as the group comes
        }
        std::string joined;
        for (std::size_t j = atoms[k].first; j <= atoms[k].last; ++j)
            joined += at(l, nodes[j]).group ? std::string() : upperWord(at(l, nodes[j]));
        if (!keyword(last) && !(atoms[k].last > atoms[k].first && isFunction(joined)) &&
            lastPart.tok.kind == TokenKind::Word) {
            ColumnRef r;
            r.name = last;
            if (atoms[k].last >= atoms[k].first + 2)
                r.qualifier = upperWord(at(l, nodes[atoms[k].last - 2]));
            out.push_back(r);
        }
    }
}

// The names a FROM list gives its sources (aliases and tables' names), upper case.
std::set<std::string> sourceNames(const List& l, long from, long end)
{
    std::set<std::string> out;
    for (long k = nextSig(l, from); k >= 0 && k < end; k = nextSig(l, k))
        if (isName(at(l, k)))
            out.insert(upperWord(at(l, k)));
    return out;
}

struct Arm {
    long select = -1, from = -1, where = -1, group = -1, groupEnd = -1, order = -1, end = -1;
    bool distinct = false;
};

void checkArm(const List& l, const Arm& a, bool compound, const std::function<bool(const std::string&)>& isFunction)
{
    long listFirst = nextSig(l, a.select);
    while (listFirst >= 0 && (isWord(at(l, listFirst), "DISTINCT") || isWord(at(l, listFirst), "UNIQUE") ||
                              isWord(at(l, listFirst), "ALL")))
        listFirst = nextSig(l, listFirst);
    const long listEnd = a.from >= 0 ? a.from : a.end;
    const long listLast = prevSig(l, listEnd);
    if (listFirst < 0 || listLast < listFirst)
        return;
    auto select = items(l, listFirst, listLast);
    // An item's alias is not part of its expression.
    std::set<std::string> aliases;
    for (auto& item : select) {
        if (item.size() >= 2 && isName(at(l, item.back())) && !isWord(at(l, item.back()), "END") &&
            !isWord(at(l, item.back()), "NULL") &&
            (at(l, item[item.size() - 2]).group || at(l, item[item.size() - 2]).tok.kind != TokenKind::Symbol)) {
            aliases.insert(upperWord(at(l, item.back())));
            item.pop_back();
            if (!item.empty() && isWord(at(l, item.back()), "AS"))
                item.pop_back();
        }
    }
    const long sourcesEnd = a.where >= 0 ? a.where : (a.group >= 0 ? a.group : (a.order >= 0 ? a.order : a.end));
    const std::set<std::string> sources = a.from >= 0 ? sourceNames(l, a.from, sourcesEnd) : std::set<std::string>();
    auto ours = [&](const ColumnRef& r) { return r.qualifier.empty() || sources.count(r.qualifier) > 0; };

    if (a.group >= 0) {
        const long by = nextSig(l, a.group);
        const long first = by < 0 ? -1 : nextSig(l, by);
        const long last = prevSig(l, a.groupEnd);
        std::set<std::string> groupTexts, groupNames;
        GroupForms forms;
        bool groupingSets = false; // ROLLUP, CUBE, GROUPING SETS: their expressions are inside them
        for (const auto& g : items(l, first, last)) {
            std::string t;
            normalText(l, g, t);
            groupTexts.insert(t);
            groupingSets = groupingSets || isWord(at(l, g.front()), "ROLLUP") || isWord(at(l, g.front()), "CUBE") ||
                           isWord(at(l, g.front()), "GROUPING");
            std::vector<std::string> form;
            for (const auto& atom : atomsOf(l, g))
                form.push_back(atomText(l, g, atom));
            forms.push_back(form);
            if (g.size() == 1 && at(l, g.front()).group && !subquery(at(l, g.front()))) {
                // "(A + B)" groups what "A + B" is.
                const List& kids = at(l, g.front()).kids;
                std::vector<long> inner;
                for (long j = nextSig(kids, -1); j >= 0; j = nextSig(kids, j))
                    inner.push_back(j);
                std::vector<std::string> innerForm;
                for (const auto& atom : atomsOf(kids, inner))
                    innerForm.push_back(atomText(kids, inner, atom));
                forms.push_back(innerForm);
            }
            for (long k : g)
                if (isName(at(l, k)))
                    groupNames.insert(upperWord(at(l, k)));
                else if (at(l, k).group) {
                    std::vector<ColumnRef> inner;
                    columnRefs(
                        l, {k}, [](const std::string&) { return false; }, inner);
                    for (const auto& r : inner)
                        groupNames.insert(r.name);
                }
        }
        for (const auto& item : select) {
            if (item.empty() || isSym(at(l, item.back()), "*"))
                continue;
            std::string t;
            normalText(l, item, t);
            if (groupTexts.count(t))
                continue;
            std::vector<ColumnRef> refs;
            columnRefs(l, item, isFunction, refs);
            for (const auto& r : refs)
                if (ours(r) && !groupNames.count(r.name))
                    throw DatabaseError("ORA-00979: not a GROUP BY expression", 979);
            // A column named only inside a GROUP BY expression, read outside it.
            if (groupingSets)
                continue;
            std::vector<ColumnRef> ungrouped;
            ungroupedColumns(l, item, forms, isFunction, ungrouped);
            for (const auto& r : ungrouped)
                if (ours(r))
                    throw DatabaseError("ORA-00979: not a GROUP BY expression", 979);
        }
    }

    if (a.distinct && a.order >= 0 && !compound) {
        std::set<std::string> selectTexts, selectNames = aliases;
        for (const auto& item : select) {
            std::string t;
            normalText(l, item, t);
            selectTexts.insert(t);
            std::vector<ColumnRef> refs;
            columnRefs(
                l, item, [](const std::string&) { return false; }, refs);
            for (const auto& r : refs)
                selectNames.insert(r.name);
            for (long k : item)
                if (isName(at(l, k)))
                    selectNames.insert(upperWord(at(l, k)));
        }
        const long by = nextSig(l, a.order);
        const long first = by < 0 ? -1 : nextSig(l, by);
        for (auto item : items(l, first, prevSig(l, a.end))) {
            while (!item.empty() && (isWord(at(l, item.back()), "ASC") || isWord(at(l, item.back()), "DESC") ||
                                     isWord(at(l, item.back()), "FIRST") || isWord(at(l, item.back()), "LAST") ||
                                     isWord(at(l, item.back()), "NULLS")))
                item.pop_back();
            if (item.empty() || (item.size() == 1 && at(l, item[0]).tok.kind == TokenKind::Number))
                continue;
            std::string t;
            normalText(l, item, t);
            if (selectTexts.count(t))
                continue;
            std::vector<ColumnRef> refs;
            columnRefs(l, item, isFunction, refs);
            for (const auto& r : refs)
                if (ours(r) && !selectNames.count(r.name))
                    throw DatabaseError("ORA-01791: not a SELECTed expression", 1791);
        }
    }
}

} // namespace

void groupingRules(const List& l, const std::function<bool(const std::string&)>& isFunction)
{
    for (const auto& n : l)
        if (n.group)
            groupingRules(n.kids, isFunction);
    std::vector<Arm> arms;
    bool compound = false;
    for (long k = nextSig(l, -1); k >= 0; k = nextSig(l, k)) {
        const Node& n = at(l, k);
        if (isWord(n, "SELECT")) {
            if (!arms.empty() && arms.back().end < 0)
                arms.back().end = k;
            Arm a;
            a.select = k;
            const long nx = nextSig(l, k);
            a.distinct = nx >= 0 && (isWord(at(l, nx), "DISTINCT") || isWord(at(l, nx), "UNIQUE"));
            arms.push_back(a);
            continue;
        }
        if (arms.empty() || arms.back().end >= 0)
            continue;
        Arm& a = arms.back();
        if (compoundWord(n) || isSym(n, ";")) {
            compound = compound || compoundWord(n);
            a.end = k;
            if (a.group >= 0 && a.groupEnd < 0)
                a.groupEnd = k;
        } else if (isWord(n, "FROM") && a.from < 0) {
            a.from = k;
        } else if (isWord(n, "WHERE") && a.where < 0) {
            a.where = k;
        } else if (isWord(n, "GROUP") && nextSig(l, k) >= 0 && isWord(at(l, nextSig(l, k)), "BY")) {
            a.group = k;
        } else if ((isWord(n, "HAVING") || isWord(n, "ORDER")) && a.group >= 0 && a.groupEnd < 0) {
            a.groupEnd = k;
        }
        if (isWord(n, "ORDER") && nextSig(l, k) >= 0 && isWord(at(l, nextSig(l, k)), "BY"))
            a.order = k;
    }
    if (!arms.empty() && arms.back().end < 0) {
        arms.back().end = static_cast<long>(l.size());
        if (arms.back().group >= 0 && arms.back().groupEnd < 0)
            arms.back().groupEnd = static_cast<long>(l.size());
    }
    for (const auto& a : arms)
        checkArm(l, a, compound, isFunction);
}

} // namespace kovra::sqlite::rewrite
