/*
 * Keeps the callbacks that follow a query and calls them in the order they were added.
 */
#include "platform/db/query_impl.h"

#include <algorithm>

namespace kovra::db {

using namespace detail;

void Query::Impl::notify(Change c, int row)
{
    if (listeners.empty())
        return;
    // Looping over a copy lets a listener add or remove listeners; one removed meanwhile is still
    // called this round.
    auto copy = listeners;
    for (auto& [id, l] : copy)
        if (l)
            l(c, row);
}

int Query::addListener(Listener l)
{
    int id = d_->nextListener++;
    d_->listeners.emplace_back(id, std::move(l));
    return id;
}

void Query::removeListener(int id)
{
    auto& ls = d_->listeners;
    ls.erase(std::remove_if(ls.begin(), ls.end(), [id](const auto& p) { return p.first == id; }), ls.end());
}

} // namespace kovra::db
