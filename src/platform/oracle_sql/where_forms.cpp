// Conditions of a WHERE clause that the engine has no operator for, rewritten into the query's
// other clauses: Oracle's outer joins "(+)" become LEFT JOINs of the FROM list, and ROWNUM
// limits become LIMIT. A form that cannot be rewritten with its meaning kept is refused.
#include "platform/db/errors.h"
#include "platform/oracle_sql/rewrite_tree.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace kovra::sqlite::rewrite {

namespace {

using Index = std::size_t;

const Node& at(const List& l, long i) { return l[static_cast<Index>(i)]; }

bool compoundWord(const Node& n)
{
    return isWord(n, "UNION") || isWord(n, "MINUS") || isWord(n, "INTERSECT") || isWord(n, "EXCEPT");
}

// A WHERE clause ends at the level's next clause.
bool endsWhere(const Node& n)
{
    return compoundWord(n) || isWord(n, "GROUP") || isWord(n, "ORDER") || isWord(n, "HAVING") || isWord(n, "CONNECT") ||
           isWord(n, "START") || isWord(n, "FOR") || isWord(n, "LIMIT") || isWord(n, "WINDOW") || isSym(n, ";");
}

// One SELECT of a level: [begin, end) in the level's nodes, with its FROM and WHERE keywords.
struct Arm {
    long begin = 0, end = 0;
    long from = -1, where = -1;
    long whereEnd = -1; // first node after the WHERE clause
};

std::vector<Arm> arms(const List& l)
{
    std::vector<Arm> out;
    for (long i = 0; i < static_cast<long>(l.size()); ++i) {
        if (!isWord(at(l, i), "SELECT"))
            continue;
        Arm a;
        a.begin = i;
        long k = i + 1;
        for (; k < static_cast<long>(l.size()); ++k) {
            const Node& n = at(l, k);
            if (compoundWord(n) || isSym(n, ";"))
                break;
            if (a.from < 0 && isWord(n, "FROM"))
                a.from = k;
            else if (a.from >= 0 && a.where < 0 && isWord(n, "WHERE"))
                a.where = k;
            else if (a.where >= 0 && a.whereEnd < 0 && endsWhere(n))
                a.whereEnd = k;
        }
        a.end = k;
        if (a.where >= 0 && a.whereEnd < 0)
            a.whereEnd = a.end;
        out.push_back(a);
        i = k - 1;
    }
    return out;
}

// The top-level conditions joined by AND in [begin, end) (the AND of BETWEEN belongs to it).
std::vector<std::pair<long, long>> conjuncts(const List& l, long begin, long end)
{
    std::vector<std::pair<long, long>> out;
    long start = begin;
    bool between = false;
    for (long k = begin; k < end; ++k) {
        const Node& n = at(l, k);
        if (isWord(n, "BETWEEN"))
            between = true;
        else if (isWord(n, "AND")) {
            if (between) {
                between = false;
                continue;
            }
            out.emplace_back(start, k);
            start = k + 1;
        }
    }
    out.emplace_back(start, end);
    return out;
}

// Nodes [begin, end) without leading and trailing blanks, comments made blanks (a line comment
// would swallow what the rewrite puts after it).
List piece(const List& l, long begin, long end)
{
    while (begin < end && !significant(at(l, begin)))
        ++begin;
    while (end > begin && !significant(at(l, end - 1)))
        --end;
    List out(l.begin() + begin, l.begin() + end);
    for (auto& n : out)
        if (!n.group && n.tok.kind == TokenKind::Comment)
            n = space();
    return out;
}

void append(List& to, const List& from) { to.insert(to.end(), from.begin(), from.end()); }

// ---------------------------------------------------------------------------------------------
// Outer joins

bool outerMark(const Node& n)
{
    if (!n.group)
        return false;
    auto s = sigIndexes(n.kids);
    return s.size() == 1 && isSym(n.kids[static_cast<Index>(s[0])], "+");
}

bool containsMark(const List& l)
{
    for (const auto& n : l)
        if (outerMark(n) || (n.group && containsMark(n.kids)))
            return true;
    return false;
}

[[noreturn]] void refuse(const std::string& why)
{
    throw DatabaseError("ORA-01719: outer join operator (+) in a form this engine cannot rewrite: " + why);
}

// Qualifiers ("X" of X.COL) named in the nodes, and the qualifiers of the columns marked (+);
// the marks are taken out.
void scanCondition(List& l, std::vector<std::string>& named, std::vector<std::string>& marked)
{
    for (long i = 0; i < static_cast<long>(l.size()); ++i) {
        Node& n = l[static_cast<Index>(i)];
        if (outerMark(n)) {
            long col = prevSig(l, i);
            long dot = col >= 0 ? prevSig(l, col) : -1;
            long q = dot >= 0 ? prevSig(l, dot) : -1;
            if (col < 0 || !isName(at(l, col)))
                refuse("(+) follows no column");
            if (dot < 0 || !isSym(at(l, dot), ".") || q < 0 || !isName(at(l, q)))
                refuse("the column " + upperWord(at(l, col)) + "(+) is not qualified by its table");
            marked.push_back(upperWord(at(l, q)));
            l.erase(l.begin() + i);
            --i;
            continue;
        }
        if (n.group) {
            bool marks = containsMark(n.kids);
            if (marks)
                for (const auto& k : n.kids)
                    if (isWord(k, "OR") || isWord(k, "SELECT"))
                        refuse("a condition with (+) under OR or in a subquery");
            scanCondition(n.kids, named, marked);
            continue;
        }
        long nx = i + 1;
        if (isName(n) && nx < static_cast<long>(l.size()) && isSym(at(l, nx), "."))
            named.push_back(upperWord(n));
    }
}

struct FromItem {
    List nodes;
    std::string alias;
    bool outer = false;
    List on;                        // conditions of its LEFT JOIN
    std::vector<std::string> needs; // aliases its conditions name
};

void outerJoinsOfArm(List& l, const Arm& a)
{
    if (a.from < 0 || a.where < 0)
        return;
    bool marks = false;
    for (long k = a.where + 1; k < a.whereEnd && !marks; ++k)
        marks = outerMark(at(l, k)) || (at(l, k).group && containsMark(at(l, k).kids));
    if (!marks)
        return;

    // The FROM list: tables and inline views, each with its alias.
    std::vector<FromItem> items;
    long start = a.from + 1;
    for (long k = a.from + 1; k <= a.where; ++k) {
        if (k < a.where && isWord(at(l, k), "JOIN"))
            refuse("the FROM list also has JOIN clauses");
        if (k < a.where && !isSym(at(l, k), ","))
            continue;
        FromItem item;
        item.nodes = piece(l, start, k);
        auto s = sigIndexes(item.nodes);
        if (s.empty())
            refuse("an empty FROM item");
        const Node& last = item.nodes[static_cast<Index>(s.back())];
        if (!isName(last))
            refuse("a FROM item without a name");
        item.alias = upperWord(last);
        items.push_back(std::move(item));
        start = k + 1;
    }
    auto find = [&](const std::string& alias) -> FromItem* {
        for (auto& it : items)
            if (it.alias == alias)
                return &it;
        return nullptr;
    };

    // Each condition with (+) goes to the ON clause of its outer-joined table.
    List rest;
    for (auto [b, e] : conjuncts(l, a.where + 1, a.whereEnd)) {
        List cond = piece(l, b, e);
        if (!containsMark(cond)) {
            if (!cond.empty()) {
                if (!rest.empty())
                    append(rest, {space(), word("AND"), space()});
                append(rest, cond);
            }
            continue;
        }
        for (const auto& n : cond)
            if (isWord(n, "OR") || isWord(n, "IN"))
                refuse("a condition with (+) under OR or IN");
        std::vector<std::string> named, marked;
        scanCondition(cond, named, marked);
        std::sort(marked.begin(), marked.end());
        marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
        if (marked.size() != 1)
            throw DatabaseError("ORA-01468: a predicate may reference only one outer-joined table");
        FromItem* outer = find(marked[0]);
        if (!outer)
            refuse(marked[0] + " is not a table of this FROM list");
        outer->outer = true;
        if (!outer->on.empty())
            append(outer->on, {space(), word("AND"), space()});
        append(outer->on, cond);
        for (const auto& q : named)
            if (q != outer->alias && find(q))
                outer->needs.push_back(q);
    }

    // Inner tables first, as written; each outer-joined table after the tables its ON names.
    std::vector<const FromItem*> order;
    std::map<std::string, bool> placed;
    for (const auto& it : items)
        if (!it.outer) {
            order.push_back(&it);
            placed[it.alias] = true;
        }
    for (bool progress = true; progress;) {
        progress = false;
        for (const auto& it : items) {
            if (!it.outer || placed[it.alias])
                continue;
            if (std::all_of(it.needs.begin(), it.needs.end(), [&](const std::string& q) { return placed[q]; })) {
                order.push_back(&it);
                placed[it.alias] = true;
                progress = true;
            }
        }
    }
    if (order.size() != items.size())
        throw DatabaseError("ORA-01416: two tables cannot be outer-joined to each other");
    if (!items.empty() && order.front()->outer)
        refuse("every table of the FROM list is outer-joined");

    List out{space()};
    for (std::size_t k = 0; k < order.size(); ++k) {
        const FromItem& it = *order[k];
        if (it.outer) {
            append(out, {space(), word("LEFT"), space(), word("JOIN"), space()});
            append(out, it.nodes);
            append(out, {space(), word("ON"), space()});
            append(out, it.on);
        } else {
            if (k > 0)
                append(out, {symbol(","), space()});
            append(out, it.nodes);
        }
    }
    if (!rest.empty()) {
        append(out, {space(), word("WHERE"), space()});
        append(out, rest);
    }
    out.push_back(space());
    l.erase(l.begin() + a.from + 1, l.begin() + a.whereEnd);
    l.insert(l.begin() + a.from + 1, out.begin(), out.end());
}

// ---------------------------------------------------------------------------------------------
// ROWNUM limits

enum class Rows { All, None, Limit };

struct RownumCondition {
    Rows rows = Rows::All;
    List limit; // the LIMIT expression
};

// "ROWNUM op n" (or "n op ROWNUM") as Oracle answers it: rows are numbered as they qualify, so
// a condition no first row meets selects nothing.
std::optional<RownumCondition> rownumCondition(const List& cond)
{
    auto s = sigIndexes(cond);
    if (s.size() != 3)
        return std::nullopt;
    const Node* left = &cond[static_cast<Index>(s[0])];
    const Node* op = &cond[static_cast<Index>(s[1])];
    const Node* right = &cond[static_cast<Index>(s[2])];
    std::string o = op->group ? "" : op->tok.text;
    if (isWord(*right, "ROWNUM") && !isWord(*left, "ROWNUM")) {
        std::swap(left, right);
        static const std::map<std::string, std::string> mirror = {
            {"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}, {"=", "="}};
        auto m = mirror.find(o);
        o = m == mirror.end() ? "" : m->second;
    }
    if (!isWord(*left, "ROWNUM"))
        return std::nullopt;
    if (o.empty() || op->tok.kind != TokenKind::Symbol)
        throw DatabaseError("ORA-00900: ROWNUM compared with " + (op->group ? std::string("(") : op->tok.text) +
                            " is not supported on this engine");
    RownumCondition c;
    if (!right->group && right->tok.kind == TokenKind::Bind && o == "<=") {
        c.rows = Rows::Limit;
        c.limit = {word("GREATEST"), makeGroup({word("0"), symbol(","), space(), word("CAST"),
                                                makeGroup({*right, space(), word("AS"), space(), word("INTEGER")})})};
        return c;
    }
    if (right->group || right->tok.kind != TokenKind::Number)
        throw DatabaseError("ORA-00900: ROWNUM " + o + " needs a number here on this engine");
    double n = oracle::parseNumber(right->tok.text);
    double limit = 0;
    if (o == "=")
        limit = n == 1 ? 1 : 0;
    else if (o == "<")
        limit = std::ceil(n) - 1;
    else if (o == "<=")
        limit = std::floor(n);
    else if (o == ">")
        return RownumCondition{n < 1 ? Rows::All : Rows::None, {}};
    else if (o == ">=")
        return RownumCondition{n <= 1 ? Rows::All : Rows::None, {}};
    else
        throw DatabaseError("ORA-00900: ROWNUM " + o + " is not supported on this engine");
    if (limit < 1)
        return RownumCondition{Rows::None, {}};
    c.rows = Rows::Limit;
    c.limit = {Node{Token{TokenKind::Number, oracle::numberText(std::min(limit, 9e15)), 0}}};
    return c;
}

bool aggregateCall(const List& l, long k)
{
    static const std::set<std::string> aggregates = {"COUNT", "SUM", "MIN", "MAX", "AVG"};
    const Node& n = at(l, k);
    if (n.group || n.tok.kind != TokenKind::Word || !aggregates.count(oracle::upper(n.tok.text)))
        return false;
    long g = nextSig(l, k);
    if (g < 0 || !at(l, g).group)
        return false;
    long over = nextSig(l, g);
    return over < 0 || !isWord(at(l, over), "OVER");
}

// A query over one table or inline view that groups, counts or sorts the rows its ROWNUM condition
// keeps ("SELECT COUNT(*) FROM T WHERE ROWNUM <= 2"): Oracle numbers the rows as they qualify and
// groups or sorts them after, which is the table's rows cut first, in an inline view under the
// same name ("FROM (SELECT * FROM T WHERE ... LIMIT 2) T"). rest holds the arm's other conditions.
// False, changing nothing, when the FROM list names several sources.
bool limitedSource(List& l, const Arm& a, const List& rest, const List& limit)
{
    if (a.from < 0 || a.where < 0)
        return false;
    std::vector<long> src;
    for (long k = a.from + 1; k < a.where; ++k)
        if (significant(at(l, k)))
            src.push_back(k);
    if (src.empty())
        return false;
    for (long k : src)
        if (isSym(at(l, k), ",") || isWord(at(l, k), "JOIN"))
            return false;
    // The name the rest of the query calls the source by: its alias, or its table's name.
    std::string name;
    const Node& last = at(l, src.back());
    if (last.group)
        return false; // an inline view without an alias: none to keep
    if (last.tok.kind != TokenKind::Word && last.tok.kind != TokenKind::QuotedIdent)
        return false;
    name = last.tok.text;
    List inner{word("SELECT"), space(), symbol("*"), space(), word("FROM"), space()};
    append(inner, piece(l, a.from + 1, a.where));
    if (!rest.empty()) {
        append(inner, {space(), word("WHERE"), space()});
        append(inner, rest);
    }
    // On a line of its own: a line comment before it must not swallow it.
    append(inner, {Node{Token{TokenKind::Space, "\n", 0}}, word("LIMIT"), space()});
    append(inner, limit);
    List view{space(), makeGroup(std::move(inner)), space(), Node{Token{last.tok.kind, name, 0}}, space()};
    l.erase(l.begin() + a.from + 1, l.begin() + a.whereEnd);
    l.insert(l.begin() + a.from + 1, view.begin(), view.end());
    return true;
}

// The same over several tables (a FROM list, inner and cross JOINs): the rows are cut as they
// qualify by the ROWIDs of their sources, so that the rest of the query keeps the names it gives
// them ("... WHERE (rest) AND (A.ROWID, B.ROWID) IN (SELECT A.ROWID, B.ROWID FROM <the same
// sources> WHERE rest LIMIT 2)"): each row of such a join is one set of its sources' rows.
// False, changing nothing, when a source is an inline view (it has no ROWID) or outer-joined
// (its ROWID may be NULL).
bool limitedJoin(List& l, const Arm& a, const List& rest, const List& limit)
{
    if (a.from < 0 || a.where < 0)
        return false;
    std::vector<List> qualifiers;
    List source;
    bool condition = false, several = false;
    auto close = [&] {
        if (source.empty())
            return true;
        const Node& last = source.back();
        if (last.group || !(last.tok.kind == TokenKind::Word || last.tok.kind == TokenKind::QuotedIdent))
            return false;
        // "T", "S.T" or "S.T [AS] X": the name the query calls the source by is the last.
        qualifiers.push_back({last});
        source.clear();
        return true;
    };
    for (long k = a.from + 1; k < a.where; ++k) {
        const Node& n = at(l, k);
        if (!significant(n))
            continue;
        if (isWord(n, "LEFT") || isWord(n, "RIGHT") || isWord(n, "FULL") || isWord(n, "OUTER") || isWord(n, "NATURAL"))
            return false;
        if (isSym(n, ",") || isWord(n, "JOIN") || isWord(n, "INNER") || isWord(n, "CROSS")) {
            if (!condition && !close())
                return false;
            condition = false;
            several = true;
            continue;
        }
        if (isWord(n, "ON") || isWord(n, "USING")) {
            if (!close())
                return false;
            condition = true;
            continue;
        }
        if (condition)
            continue;
        if (n.group)
            return false; // an inline view, a table function
        if (!isWord(n, "AS"))
            source.push_back(n);
    }
    if (!condition && !close())
        return false;
    if (!several || qualifiers.size() < 2)
        return false;
    // Each source's ROWID, on both sides of the IN. A view's ROWID is NULL on the embedded engine:
    // such a row is refused (ORA-01410, a text no ROWID reads), never taken for no row. SQLite
    // takes a ROWID for never NULL, so its LENGTH is asked; the refusal is no constant, so that the
    // server does not fold it where a ROWID is never NULL.
    List kept;
    for (std::size_t k = 0; k < qualifiers.size(); ++k) {
        if (k)
            append(kept, {symbol(","), space()});
        List id = qualifiers[k];
        append(id, {symbol("."), word("ROWID")});
        append(kept, {word("CASE"), space(), word("WHEN"), space(), word("LENGTH")});
        kept.push_back(makeGroup(id));
        append(kept, {space(), word("IS"), space(), word("NULL"), space(), word("THEN"), space(), word("CHARTOROWID")});
        List text{Node{Token{TokenKind::String, "'1E19'", 0}}, space(), symbol("||"), space()};
        append(text, id);
        kept.push_back(makeGroup(std::move(text)));
        append(kept, {space(), word("ELSE"), space()});
        append(kept, id);
        append(kept, {space(), word("END")});
    }
    List inner{word("SELECT"), space()};
    append(inner, kept);
    append(inner, {space(), word("FROM"), space()});
    append(inner, piece(l, a.from + 1, a.where));
    if (!rest.empty()) {
        append(inner, {space(), word("WHERE"), space()});
        append(inner, rest);
    }
    // On a line of its own: a line comment before it must not swallow it.
    append(inner, {Node{Token{TokenKind::Space, "\n", 0}}, word("LIMIT"), space()});
    append(inner, limit);
    List cond{word("WHERE"), space()};
    if (!rest.empty())
        append(cond, {makeGroup(rest), space(), word("AND"), space()});
    append(cond, {makeGroup(std::move(kept)), space(), word("IN"), space(), makeGroup(std::move(inner)), space()});
    l.erase(l.begin() + a.where, l.begin() + a.whereEnd);
    l.insert(l.begin() + a.where, cond.begin(), cond.end());
    return true;
}

// A ROWNUM condition beside an OR of the same level (A OR B AND ROWNUM = 1, which is A OR (B AND
// ROWNUM = 1)): refused, since the cut is taken for the whole clause's.
void refuseRownumBesideOr(const List& l, long begin, long end)
{
    for (long k = begin; k < end; ++k)
        if (isWord(at(l, k), "OR"))
            throw DatabaseError("ORA-00900: ROWNUM beside OR in one condition is not supported on this engine; put "
                                "the conditions the OR joins in parentheses");
}

// A WHERE clause's conditions [begin, end) read apart: the cut its ROWNUM conditions make (none:
// no row qualifies) and its other conditions joined by AND.
struct RownumCut {
    List rest;
    bool none = false;
    std::optional<List> limit;
};

RownumCut rownumCut(const List& l, long begin, long end)
{
    refuseRownumBesideOr(l, begin, end);
    RownumCut cut;
    for (auto [b, e] : conjuncts(l, begin, end)) {
        List cond = piece(l, b, e);
        auto c = rownumCondition(cond);
        if (!c) {
            if (!cond.empty()) {
                if (!cut.rest.empty())
                    append(cut.rest, {space(), word("AND"), space()});
                append(cut.rest, cond);
            }
            continue;
        }
        if (c->rows == Rows::None)
            cut.none = true;
        if (c->rows == Rows::Limit) {
            if (cut.limit)
                throw DatabaseError(
                    "ORA-00900: two ROWNUM limits in one WHERE clause are not supported on this engine");
            cut.limit = c->limit;
        }
    }
    return cut;
}

void rownumOfArm(List& l, const Arm& a, bool compound)
{
    if (a.where < 0)
        return;
    bool any = false;
    for (long k = a.where + 1; k < a.whereEnd && !any; ++k)
        any = isWord(at(l, k), "ROWNUM");
    if (!any)
        return;
    auto [rest, none, limit] = rownumCut(l, a.where + 1, a.whereEnd);
    if (limit && !none) {
        // Oracle numbers rows before it groups, sorts or joins queries: a LIMIT here would come after.
        bool later = compound;
        for (long k = a.begin; k < a.end && !later; ++k)
            later = isWord(at(l, k), "GROUP") || isWord(at(l, k), "ORDER") || isWord(at(l, k), "DISTINCT") ||
                    isWord(at(l, k), "HAVING") || (k < (a.from < 0 ? a.end : a.from) && aggregateCall(l, k));
        if (later && !compound && (limitedSource(l, a, rest, *limit) || limitedJoin(l, a, rest, *limit)))
            return;
        if (later)
            throw DatabaseError("ORA-00900: ROWNUM limits rows before grouping, sorting or compound queries; on this "
                                "engine write the limit over an inline view that groups or sorts");
    }
    if (none) {
        if (!rest.empty())
            append(rest, {space(), word("AND"), space()});
        append(rest, {word("0"), space(), symbol("="), space(), word("1")});
        limit.reset();
    }
    List out{space()};
    if (!rest.empty()) {
        append(out, {word("WHERE"), space()});
        append(out, rest);
        out.push_back(space());
    }
    long whereEnd = a.whereEnd;
    l.erase(l.begin() + a.where, l.begin() + whereEnd);
    l.insert(l.begin() + a.where, out.begin(), out.end());
    if (limit) {
        long end = a.end - (whereEnd - a.where) + static_cast<long>(out.size());
        // On a line of its own: a line comment before it must not swallow it.
        List tail{Node{Token{TokenKind::Space, "\n", 0}}, word("LIMIT"), space()};
        append(tail, *limit);
        tail.push_back(space());
        l.insert(l.begin() + end, tail.begin(), tail.end());
    }
}

// "SELECT ... FROM DUAL [WHERE ...] CONNECT BY LEVEL <= n" (or "< n"), Oracle's row generator:
// the rows 1 to n of LEVEL, as an inline view of a WITH that names itself in DUAL's place (the
// first row always, as Oracle gives the root whatever the condition). Any other CONNECT BY is
// left to the engine's refusal.
void levelRowsOfArm(List& l, const Arm& a)
{
    if (a.from < 0)
        return;
    std::vector<long> s;
    for (long k = a.from + 1; k < a.end; ++k)
        if (significant(at(l, k)))
            s.push_back(k);
    auto sig = [&](std::size_t j) -> const Node& { return at(l, s[j]); };
    if (s.empty() || !isWord(sig(0), "DUAL"))
        return;
    std::size_t c = 1;
    if (a.where >= 0) {
        c = 0;
        while (c < s.size() && s[c] < a.whereEnd)
            ++c;
    }
    if (c + 4 >= s.size() || !isWord(sig(c), "CONNECT") || !isWord(sig(c + 1), "BY") || !isWord(sig(c + 2), "LEVEL") ||
        !(isSym(sig(c + 3), "<=") || isSym(sig(c + 3), "<")))
        return;
    // The limit: up to the clause that follows it (ORDER BY) or the arm's end.
    std::size_t e = c + 4;
    while (e < s.size() && !isWord(sig(e), "ORDER") && !isWord(sig(e), "GROUP") && !isWord(sig(e), "START"))
        ++e;
    if (e == c + 4)
        return;
    const bool inclusive = isSym(sig(c + 3), "<=");
    List limit = piece(l, s[c + 4], s[e - 1] + 1);
    List levels = {word("WITH"), space(), word("RECURSIVE"), space(), word("ORA_LEVELS"), space(), word("AS"), space()};
    List anchor = {word("SELECT"),    space(), word("1"),          space(), word("AS"),     space(),
                   word("ORA_LEVEL"), space(), word("FROM"),       space(), word("DUAL"),   space(),
                   word("UNION"),     space(), word("ALL"),        space(), word("SELECT"), space(),
                   word("ORA_LEVEL"), space(), symbol("+"),        space(), word("1"),      space(),
                   word("FROM"),      space(), word("ORA_LEVELS"), space(), word("WHERE"),  space(),
                   word("ORA_LEVEL"), space(), symbol("<"),        space()};
    if (inclusive)
        anchor.push_back(makeGroup(std::move(limit)));
    else
        append(anchor, {makeGroup(std::move(limit)), space(), symbol("-"), space(), word("1")});
    levels.push_back(makeGroup(std::move(anchor)));
    append(levels, {space(), word("SELECT"), space(), word("ORA_LEVEL"), space(), word("AS"), space(), word("LEVEL"),
                    space(), word("FROM"), space(), word("ORA_LEVELS")});
    const List view{makeGroup(std::move(levels)), space(), word("ORA_LEVEL_ROWS")};
    // The CONNECT BY clause out, then DUAL in: the later nodes first.
    const long clauseEnd = e < s.size() ? s[e] : a.end;
    l.erase(l.begin() + s[c], l.begin() + clauseEnd);
    l.insert(l.begin() + s[c], space());
    l.erase(l.begin() + s[0]);
    l.insert(l.begin() + s[0], view.begin(), view.end());
}

// Every query arm of every level, the innermost levels first and each level's arms right to left
// (a rewrite of an arm moves only the nodes from it on): rule(level, arm, arms of the level).
template <class Rule>
void eachArm(List& l, const Rule& rule)
{
    for (auto& n : l)
        if (n.group)
            eachArm(n.kids, rule);
    const auto as = arms(l);
    for (auto it = as.rbegin(); it != as.rend(); ++it)
        rule(l, *it, as.size());
}

} // namespace

void levelRows(List& l)
{
    eachArm(l, [](List& level, const Arm& a, std::size_t) { levelRowsOfArm(level, a); });
}

void outerJoins(List& l)
{
    eachArm(l, [](List& level, const Arm& a, std::size_t) { outerJoinsOfArm(level, a); });
}

// Every "name." of l, at any depth, as "to.".
void renameQualifier(List& l, const std::string& name, const char* to)
{
    for (long k = 0; k < static_cast<long>(l.size()); ++k) {
        Node& n = l[static_cast<std::size_t>(k)];
        if (n.group) {
            renameQualifier(n.kids, name, to);
            continue;
        }
        const long next = nextSig(l, k);
        if (isName(n) && oracle::iequals(n.tok.text, name) && next >= 0 &&
            isSym(l[static_cast<std::size_t>(next)], "."))
            n = word(to);
    }
}

// "DELETE FROM T WHERE ... AND ROWNUM <= n" and "UPDATE T SET ... WHERE ... AND ROWNUM = 1": the
// first n rows that meet the other conditions, as Oracle numbers them, chosen by their ROWIDs
// ("WHERE ROWID IN (SELECT ROWID FROM T WHERE ... LIMIT n)"); a ROWNUM condition no first row
// meets changes no row. Other statements are left as they are.
void rownumOfWrite(List& l)
{
    const auto s = sigIndexes(l);
    if (s.size() < 3 || !(isWord(at(l, s[0]), "DELETE") || isWord(at(l, s[0]), "UPDATE")))
        return;
    long where = -1;
    for (long k : s)
        if (isWord(at(l, k), "WHERE")) {
            where = k;
            break;
        }
    if (where < 0)
        return;
    long whereEnd = static_cast<long>(l.size());
    for (long k = where + 1; k < whereEnd; ++k)
        if (isWord(at(l, k), "RETURNING"))
            whereEnd = k;
    bool any = false;
    for (long k = where + 1; k < whereEnd && !any; ++k)
        any = isWord(at(l, k), "ROWNUM");
    if (!any)
        return;
    // The target, as written: DELETE [FROM] name [alias] / UPDATE name [alias] SET.
    std::size_t b = 1;
    if (isWord(at(l, s[0]), "DELETE") && isWord(at(l, s[1]), "FROM"))
        b = 2;
    std::size_t e = b;
    while (e < s.size() && s[e] < where && !isWord(at(l, s[e]), "SET"))
        ++e;
    if (e == b)
        return;
    auto [rest, none, limit] = rownumCut(l, where + 1, whereEnd);
    List cond{word("WHERE"), space()};
    if (none) {
        append(cond, {word("0"), space(), symbol("="), space(), word("1")});
    } else if (limit) {
        // The rows chosen by a query of their own over the target: under a name of its own when
        // the statement gives the target an alias, which the conditions then name instead (an
        // engine that writes the target's alias as its table's name would read them as the
        // target's otherwise).
        List inner{word("SELECT"), space(), word("ROWID"), space(), word("FROM"), space()};
        if (e - b >= 2 && isName(at(l, s[e - 1])) && !isSym(at(l, s[e - 2]), ".")) {
            const std::string alias = at(l, s[e - 1]).tok.text;
            append(inner, piece(l, s[b], s[e - 2] + 1));
            append(inner, {space(), word("KOVRA_ROWNUM_ROWS")});
            renameQualifier(rest, alias, "KOVRA_ROWNUM_ROWS");
        } else {
            append(inner, piece(l, s[b], s[e - 1] + 1));
        }
        if (!rest.empty()) {
            append(inner, {space(), word("WHERE"), space()});
            append(inner, rest);
        }
        // On a line of its own: a line comment before it must not swallow it.
        append(inner, {Node{Token{TokenKind::Space, "\n", 0}}, word("LIMIT"), space()});
        append(inner, *limit);
        append(cond, {word("ROWID"), space(), word("IN"), space(), makeGroup(std::move(inner))});
    } else if (!rest.empty()) {
        append(cond, rest);
    } else {
        append(cond, {word("1"), space(), symbol("="), space(), word("1")});
    }
    cond.push_back(space());
    l.erase(l.begin() + where, l.begin() + whereEnd);
    l.insert(l.begin() + where, cond.begin(), cond.end());
}

void rownumLimits(List& l)
{
    rownumOfWrite(l);
    eachArm(l, [](List& level, const Arm& a, std::size_t count) { rownumOfArm(level, a, count > 1); });
}

} // namespace kovra::sqlite::rewrite
