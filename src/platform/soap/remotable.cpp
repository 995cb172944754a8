/*
 * Keeps a process-wide count of live objects and maintains the owner link of contracts.
 * checkAdoptable turns down a second owner or a cycle. adopt sets the link without checking, so
 * the check must come first.
 */
#include "platform/soap/remotable.h"

#include <atomic>

namespace kovra::soap {

namespace {
std::atomic<std::size_t> liveObjects{0};
} // namespace

OwnershipError::~OwnershipError() = default;

std::size_t liveObjectCount() { return liveObjects.load(std::memory_order_relaxed); }

namespace detail {
void countCreated() { liveObjects.fetch_add(1, std::memory_order_relaxed); }
void countDestroyed() { liveObjects.fetch_sub(1, std::memory_order_relaxed); }
} // namespace detail

Remotable::Remotable() { detail::countCreated(); }

Remotable::~Remotable() { detail::countDestroyed(); }

void Remotable::checkAdoptable(const Remotable* child) const
{
    if (!child)
        return;
    if (child->owner_)
        throw OwnershipError("the object already belongs to a contract");
    // Starting at this object also catches a contract being placed directly in itself.
    for (const Remotable* p = this; p; p = p->owner_)
        if (p == child)
            throw OwnershipError("a contract cannot be placed inside itself");
}

void Remotable::adopt(Remotable* child)
{
    if (child)
        child->owner_ = this;
}

void Remotable::release(Remotable* child)
{
    if (child)
        child->owner_ = nullptr;
}

} // namespace kovra::soap
