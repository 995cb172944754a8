// The names of a query's result columns as Oracle gives them (see rewrite_tree.h).
#include "platform/oracle_sql/rewrite_tree.h"

namespace kovra::sqlite::rewrite {

namespace {

// An expression's text as Oracle names its column: upper case, without blanks or comments.
void nameText(const List& l, std::size_t from, std::size_t to, std::string& out)
{
    for (std::size_t k = from; k <= to && k < l.size(); ++k) {
        const Node& n = l[k];
        if (!significant(n))
            continue;
        if (n.group) {
            out += '(';
            nameText(n.kids, 0, n.kids.size() == 0 ? 0 : n.kids.size() - 1, out);
            out += ')';
            continue;
        }
        out += n.tok.kind == TokenKind::QuotedIdent ? n.tok.text : oracle::upper(n.tok.text);
    }
}

// Whether the item's last node is an alias ("NVL(A, 0) X", "A + 1 AS X", "COUNT(*) "Total"").
bool aliased(const List& l, const std::vector<long>& item)
{
    if (item.size() < 2)
        return false;
    const Node& last = l[static_cast<std::size_t>(item.back())];
    if (!isName(last) || isWord(last, "END") || isWord(last, "NULL"))
        return false;
    const Node& before = l[static_cast<std::size_t>(item[item.size() - 2])];
    return before.group || before.tok.kind != TokenKind::Symbol;
}

// Whether the item is a column's name ("ID", "I.ID", "S.T.ID") or "*" / "T.*".
bool plainName(const List& l, const std::vector<long>& item, std::string& joined)
{
    for (std::size_t k = 0; k < item.size(); ++k) {
        const Node& n = l[static_cast<std::size_t>(item[k])];
        const bool name = k % 2 == 0;
        if (name ? !(isName(n) || isSym(n, "*")) : !isSym(n, "."))
            return false;
        if (isSym(n, "*") && k + 1 != item.size())
            return false;
        joined += n.group ? std::string() : (n.tok.kind == TokenKind::Word ? oracle::upper(n.tok.text) : n.tok.text);
    }
    return item.size() % 2 == 1;
}

} // namespace

void resultNames(List& l, const std::function<bool(const std::string&)>& isFunction)
{
    const auto s = sigIndexes(l);
    // WITH ... AS (...) SELECT: the query's own select list follows its common tables, whose
    // definitions are groups of this level.
    std::size_t select = 0;
    if (!s.empty() && isWord(l[static_cast<std::size_t>(s[0])], "WITH"))
        while (select < s.size() && !isWord(l[static_cast<std::size_t>(s[select])], "SELECT"))
            ++select;
    if (select >= s.size() || !(isWord(l[static_cast<std::size_t>(s[select])], "SELECT")))
        return;
    std::size_t k = select + 1;
    while (k < s.size() &&
           (isWord(l[static_cast<std::size_t>(s[k])], "DISTINCT") ||
            isWord(l[static_cast<std::size_t>(s[k])], "UNIQUE") || isWord(l[static_cast<std::size_t>(s[k])], "ALL")))
        ++k;
    std::vector<std::vector<long>> items(1);
    for (; k < s.size(); ++k) {
        const Node& n = l[static_cast<std::size_t>(s[k])];
        if (isWord(n, "FROM") || isWord(n, "INTO") || isSym(n, ";"))
            break;
        if (isSym(n, ",")) {
            items.emplace_back();
            continue;
        }
        items.back().push_back(s[k]);
    }
    if (k == s.size() && !items.empty() && items.back().empty())
        return;
    // From the last item, so that the positions of the earlier ones hold.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const auto& item = *it;
        if (item.empty() || aliased(l, item))
            continue;
        std::string joined;
        if (plainName(l, item, joined) && !(item.size() > 1 && isFunction(joined)) && joined != "ROWNUM")
            continue; // the engine names a column by its name
        std::string name;
        nameText(l, static_cast<std::size_t>(item.front()), static_cast<std::size_t>(item.back()), name);
        if (name.find('"') != std::string::npos)
            continue;
        const auto at = l.begin() + item.back() + 1;
        l.insert(at, {space(), word("AS"), space(), Node{Token{TokenKind::QuotedIdent, "\"" + name + "\"", 0}}});
    }
}

} // namespace kovra::sqlite::rewrite
