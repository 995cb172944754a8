// The values a statement gives the columns it writes, and Oracle's conversions of them: a number
// or a date given a text column is written as the session writes it (its decimal mark, its date
// format), as TO_CHAR would, where each engine would write its own form of the value; a text
// given a number column is read by the session's decimal mark.
#include "platform/oracle_sql/rewrite_tree.h"

namespace kovra::sqlite::rewrite {

namespace {

struct Assigned {
    std::string column;
    List* level;
    long first, last;
};

// The significant nodes of level[s[b..e)] split at its commas: each piece's first and last
// positions in s.
std::vector<std::pair<std::size_t, std::size_t>> commaPieces(const List& level, const std::vector<long>& s,
                                                             std::size_t b, std::size_t e)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t from = b;
    for (std::size_t k = b; k <= e; ++k)
        if (k == e || isSym(level[static_cast<std::size_t>(s[k])], ",")) {
            if (k > from)
                out.emplace_back(from, k - 1);
            from = k + 1;
        }
    return out;
}

// The column a name written as NAME, T.NAME or S.T.NAME at level[s[b..e]] names, upper case; empty
// for anything else.
std::string columnName(const List& level, const std::vector<long>& s, std::size_t b, std::size_t e)
{
    if ((e - b) % 2 != 0)
        return {};
    for (std::size_t k = b; k <= e; ++k) {
        const Node& n = level[static_cast<std::size_t>(s[k])];
        if ((k - b) % 2 == 0 ? !isName(n) : !isSym(n, "."))
            return {};
    }
    const Node& last = level[static_cast<std::size_t>(s[e])];
    return last.tok.kind == TokenKind::Word ? oracle::upper(last.tok.text)
                                            : last.tok.text.substr(1, last.tok.text.size() - 2);
}

// The select list of each arm of the query at level[s[b..]] (SELECT ... UNION ALL SELECT ...), in
// the columns' order: each item's ends, without its alias.
void selectItems(List& level, const std::vector<long>& s, std::size_t b, const std::vector<std::string>& columns,
                 std::vector<Assigned>& out)
{
    const auto at = [&](std::size_t k) -> const Node& { return level[static_cast<std::size_t>(s[k])]; };
    while (b < s.size() && isWord(at(b), "SELECT")) {
        std::size_t k = b + 1;
        if (k < s.size() && (isWord(at(k), "DISTINCT") || isWord(at(k), "ALL") || isWord(at(k), "UNIQUE")))
            ++k;
        std::size_t end = k;
        while (end < s.size() && !isWord(at(end), "FROM") && !isWord(at(end), "UNION") && !isWord(at(end), "MINUS") &&
               !isWord(at(end), "INTERSECT") && !isWord(at(end), "EXCEPT"))
            ++end;
        const auto items = commaPieces(level, s, k, end);
        if (items.size() == columns.size())
            for (std::size_t i = 0; i < items.size(); ++i) {
                const auto [f, l] = items[i];
                // "value [AS] name": a name after a value (not after an operator, a dot or a word
                // an operand follows).
                const Node& before = at(l - 1);
                const bool aliased =
                    l > f && isName(at(l)) && !clauseWords().count(upperWord(at(l))) && !isWord(at(l), "NULL") &&
                    (before.group ||
                     (before.tok.kind != TokenKind::Symbol &&
                      (isWord(before, "AS") || isWord(before, "END") || !clauseWords().count(upperWord(before)))));
                const std::size_t last = !aliased ? l : isWord(before, "AS") ? l - 2 : l - 1;
                if (last >= f && !columns[i].empty())
                    out.push_back({columns[i], &level, s[f], s[last]});
            }
        // The next arm, past this one's FROM, WHERE and GROUP BY.
        while (end < s.size() && !isWord(at(end), "UNION") && !isWord(at(end), "MINUS") &&
               !isWord(at(end), "INTERSECT") && !isWord(at(end), "EXCEPT"))
            ++end;
        b = end + 1;
        if (b < s.size() && isWord(at(b), "ALL"))
            ++b;
    }
}

std::vector<Assigned> assignedValues(List& l)
{
    std::vector<Assigned> out;
    const auto s = sigIndexes(l);
    const auto at = [&](std::size_t k) -> Node& { return l[static_cast<std::size_t>(s[k])]; };
    if (s.size() >= 4 && isWord(at(0), "INSERT") && isWord(at(1), "INTO")) {
        // INSERT INTO name [alias] (columns) VALUES (values) | SELECT ...
        std::size_t k = 2;
        while (k < s.size() && !at(k).group && !isWord(at(k), "VALUES") && !isWord(at(k), "SELECT"))
            ++k;
        if (k + 1 >= s.size() || !at(k).group)
            return out; // no column list: the columns are the table's, in its order
        std::vector<std::string> columns;
        {
            Node& list = at(k);
            const auto ls = sigIndexes(list.kids);
            for (const auto& [f, e] : commaPieces(list.kids, ls, 0, ls.size()))
                columns.push_back(columnName(list.kids, ls, f, e));
        }
        if (isWord(at(k + 1), "VALUES") && k + 2 < s.size() && at(k + 2).group) {
            Node& values = at(k + 2);
            const auto vs = sigIndexes(values.kids);
            const auto pieces = commaPieces(values.kids, vs, 0, vs.size());
            if (pieces.size() == columns.size())
                for (std::size_t i = 0; i < pieces.size(); ++i)
                    if (!columns[i].empty())
                        out.push_back({columns[i], &values.kids, vs[pieces[i].first], vs[pieces[i].second]});
        } else if (isWord(at(k + 1), "SELECT")) {
            selectItems(l, s, k + 1, columns, out);
        }
    } else if (!s.empty() && isWord(at(0), "UPDATE")) {
        // UPDATE name [alias] SET column = value, ... [WHERE ...]
        std::size_t k = 1;
        while (k < s.size() && !isWord(at(k), "SET"))
            ++k;
        std::size_t end = k + 1;
        while (end < s.size() && !isWord(at(end), "WHERE") && !isWord(at(end), "RETURNING"))
            ++end;
        for (const auto& [f, e] : commaPieces(l, s, k + 1, end)) {
            std::size_t eq = f;
            while (eq <= e && !isSym(at(eq), "="))
                ++eq;
            if (eq == f || eq >= e)
                continue; // (A, B) = (SELECT ...) is a list, not one column
            const std::string column = columnName(l, s, f, eq - 1);
            if (!column.empty())
                out.push_back({column, &l, s[eq + 1], s[e]});
        }
    }
    return out;
}

} // namespace

void eachAssignedValue(List& l, const std::function<void(const std::string&, List&, long, long)>& visit)
{
    auto values = assignedValues(l);
    // From the last, so that a value wrapped in its place leaves the earlier ones where they are.
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        visit(it->column, *it->level, it->first, it->last);
}

void convertAssigned(List& l, const std::function<const char*(const std::string&, AssignedValue)>& conversion)
{
    eachAssignedValue(l, [&](const std::string& column, List& level, long first, long last) {
        const Node& only = level[static_cast<std::size_t>(first)];
        AssignedValue value = AssignedValue::Other;
        if (first == last && !only.group && only.tok.kind == TokenKind::String)
            value = AssignedValue::Text;
        else if (first == last && !only.group && only.tok.kind == TokenKind::Bind)
            value = AssignedValue::Bind;
        else if (first == last && (isWord(only, "NULL") || isWord(only, "DEFAULT")))
            value = AssignedValue::Nothing;
        const char* convert = value == AssignedValue::Nothing ? nullptr : conversion(column, value);
        if (!convert)
            return;
        List inner(std::make_move_iterator(level.begin() + first), std::make_move_iterator(level.begin() + last + 1));
        level.erase(level.begin() + first, level.begin() + last + 1);
        level.insert(level.begin() + first, {word(convert), makeGroup(std::move(inner))});
    });
}

} // namespace kovra::sqlite::rewrite
