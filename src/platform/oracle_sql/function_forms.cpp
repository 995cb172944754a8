/*
 * Turns CONCAT calls in a token tree into the || operator, editing the tree in place, and splits a
 * group of the form "value AS type" into its parts, copying them and leaving the group untouched.
 */
#include "platform/db/errors.h"
#include "platform/oracle_sql/rewrite_tree.h"

#include <algorithm>
#include <cstdlib>

namespace kovra::sqlite::rewrite {

void concatCalls(List& l)
{
    eachCall(l, "CONCAT", [](List& level, long i) {
        if (const long before = prevSig(level, i); before >= 0 && isSym(level[static_cast<std::size_t>(before)], "."))
            return i + 1; // a package's own CONCAT
        Node& args = level[static_cast<std::size_t>(i + 1)];
        List first, second;
        int commas = 0;
        for (auto& k : args.kids) {
            // Only commas of this level count, as nested ones sit inside child groups: CONCAT(a,
            // f(b, c)) has one.
            if (isSym(k, ",")) {
                ++commas;
                continue;
            }
            (commas == 0 ? first : second).push_back(std::move(k));
        }
        const auto blank = [](const List& part) {
            return std::none_of(part.begin(), part.end(), [](const Node& k) { return significant(k); });
        };
        if (commas != 1 || blank(first) || blank(second))
            throw DatabaseError("ORA-00909: invalid number of arguments (CONCAT takes two)");
        // Each argument gets its own group so that its operators cannot mix with ||: CONCAT(a, b +
        // c) becomes ((a) || (b + c)).
        args.kids = List{makeGroup(std::move(first)), space(), symbol("||"), space(), makeGroup(std::move(second))};
        // Done last, because args refers into level and the erase shifts its elements.
        level.erase(level.begin() + i); // the group, now at i
        return i;
    });
}

std::optional<CastForm> castForm(const Node& group)
{
    // The last AS of the group's level parts the value from the type.
    long as = -1;
    // The scan runs to the end so that a later AS wins; one inside nested parentheses is not seen.
    for (long k = 0; k < static_cast<long>(group.kids.size()); ++k)
        if (isWord(group.kids[static_cast<std::size_t>(k)], "AS"))
            as = k;
    if (as < 0)
        return std::nullopt;
    CastForm f;
    f.expression.assign(group.kids.begin(), group.kids.begin() + as);
    List type;
    for (auto k = group.kids.begin() + as + 1; k != group.kids.end(); ++k)
        if (significant(*k))
            type.push_back(*k);
    // A type is one word with at most one group after it, so DOUBLE PRECISION yields nullopt here
    // or just below, while NUMBER(10, 2) gives NUMBER with sizes 10 and 2.
    if (type.empty() || type.size() > 2 || type[0].group || type[0].tok.kind != TokenKind::Word)
        return std::nullopt;
    f.type = upperWord(type[0]);
    if (type.size() == 2) {
        if (!type[1].group)
            return std::nullopt;
        for (const auto& k : type[1].kids) {
            if (!significant(k) || isSym(k, ","))
                continue;
            if (k.tok.kind != TokenKind::Number)
                return std::nullopt; // VARCHAR2(10 CHAR), NUMBER(*, 2): as written
            f.sizes.push_back(std::atoi(k.tok.text.c_str()));
        }
        if (f.sizes.empty())
            return std::nullopt;
    }
    return f;
}

} // namespace kovra::sqlite::rewrite
