#include "platform/db/errors.h"
#include "platform/oracle_sql/rewrite_tree.h"

namespace kovra::sqlite::rewrite {

void concatCalls(List& l)
{
    for (long i = 0; i < static_cast<long>(l.size()); ++i) {
        Node& n = l[static_cast<std::size_t>(i)];
        if (n.group) {
            concatCalls(n.kids);
            continue;
        }
        const long call = i + 1;
        if (!isWord(n, "CONCAT") || call >= static_cast<long>(l.size()) || !l[static_cast<std::size_t>(call)].group)
            continue;
        if (const long before = prevSig(l, i); before >= 0 && isSym(l[static_cast<std::size_t>(before)], "."))
            continue; // a package's own CONCAT
        Node& args = l[static_cast<std::size_t>(call)];
        concatCalls(args.kids); // a CONCAT among the arguments
        List first, second;
        int commas = 0;
        for (auto& k : args.kids) {
            if (isSym(k, ",")) {
                ++commas;
                continue;
            }
            (commas == 0 ? first : second).push_back(std::move(k));
        }
        const auto blank = [](const List& part) {
            for (const auto& k : part)
                if (significant(k))
                    return false;
            return true;
        };
        if (commas != 1 || blank(first) || blank(second))
            throw DatabaseError("ORA-00909: invalid number of arguments (CONCAT takes two)");
        args.kids = List{makeGroup(std::move(first)), space(), symbol("||"), space(), makeGroup(std::move(second))};
        l.erase(l.begin() + i); // the group, now at i, is done
    }
}

} // namespace kovra::sqlite::rewrite
