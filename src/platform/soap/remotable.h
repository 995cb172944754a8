#pragma once
// Base of every SOAP data contract, and the owning array of contract objects.
//
// Ownership is structural: a contract holds its nested contracts, decimal and date-time values and
// the items of its arrays of contracts through std::unique_ptr. Each contract object knows the
// contract that holds it, so that an object is never placed in two contracts, nor inside its own
// subtree (which would make it unreachable or destroy it twice).
#include "platform/soap/soap_api.h"
#include "platform/soap/type_info.h"

#include <concepts>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kovra::soap {

// Misuse of contract ownership: an object given to a second owner, or placed inside itself.
class KOVRA_SOAP_API OwnershipError : public std::logic_error {
public:
    using std::logic_error::logic_error;
    ~OwnershipError() override;
};

// Contracts, decimal and date-time values alive in the process (for leak checks and tests).
KOVRA_SOAP_API std::size_t liveObjectCount();

namespace detail {
KOVRA_SOAP_API void countCreated();
KOVRA_SOAP_API void countDestroyed();
} // namespace detail

class KOVRA_SOAP_API Remotable {
public:
    Remotable();
    virtual ~Remotable();
    Remotable(const Remotable&) = delete;
    Remotable& operator=(const Remotable&) = delete;

    virtual const ClassInfo& classInfo() const = 0;

    // The contract that holds this object in a property or array slot, or null.
    const Remotable* owner() const { return owner_; }

    // Throws OwnershipError unless `child` may be placed in a property or array of this object:
    // it must not have an owner already and must be neither this object nor one of its owners.
    void checkAdoptable(const Remotable* child) const;

protected:
    // Called by contracts when they take over or give back an object (null is allowed).
    void adopt(Remotable* child);
    static void release(Remotable* child);

private:
    Remotable* owner_ = nullptr;
};

// An array of contract objects: the array owns its items; a slot may be empty (a nil item).
// Clearing or destroying the array frees the items in index order, each slot emptied before its
// object is freed.
template <class T>
class ObjectArray {
public:
    using Slot = std::unique_ptr<T>;

    ObjectArray() = default;
    ObjectArray(ObjectArray&& other) noexcept : items_(std::move(other.items_)) { other.items_.clear(); }
    ObjectArray& operator=(ObjectArray&& other) noexcept
    {
        if (this != &other) {
            clear();
            items_ = std::move(other.items_);
            other.items_.clear();
        }
        return *this;
    }
    ObjectArray(const ObjectArray&) = delete;
    ObjectArray& operator=(const ObjectArray&) = delete;
    ~ObjectArray() { clear(); }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    // Item i, or null for an empty slot. Throws std::out_of_range past the end.
    T* at(std::size_t i) const { return items_.at(i).get(); }
    T* operator[](std::size_t i) const { return items_[i].get(); }

    // Takes over the item (null appends an empty slot).
    template <class U>
    requires std::derived_from<U, T>
    void append(std::unique_ptr<U>&& item)
    {
        if (item && item->owner())
            throw OwnershipError("the object already belongs to a contract");
        items_.emplace_back(std::move(item));
    }
    void append(std::nullptr_t) { items_.emplace_back(); }

    // Hands back item i and leaves its slot empty.
    Slot take(std::size_t i) { return std::move(items_.at(i)); }

    void clear()
    {
        for (auto& slot : items_) {
            Slot item = std::move(slot); // the slot is empty before its object is freed
            item.reset();
        }
        items_.clear();
    }

    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

private:
    std::vector<Slot> items_;
};

} // namespace kovra::soap
