#pragma once
// The values of a query's rows, a row's values side by side, in blocks that never move: a row's
// values stay where they are while rows are added, and fetching a large result costs one
// allocation per block instead of one per row. A row's values are made as the row is added, so
// a block is written once, while the engine fills it in. Internal to the data layer.
#include "platform/db/value.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace kovra::db::detail {

// The longest text a std::string keeps within itself.
inline const std::size_t kTextInPlace = std::string().capacity();

class ValueStore {
public:
    ValueStore() = default;
    ValueStore(ValueStore&& other) noexcept;
    ValueStore& operator=(ValueStore&& other) noexcept;
    ValueStore(const ValueStore&) = delete;
    ValueStore& operator=(const ValueStore&) = delete;
    ~ValueStore();

    // Empties the store; rows have `width` values from now on.
    void reset(std::size_t width);
    // Room for one more row: `width` NULL values.
    Value* add();

    // Whether a value may hold memory of its own (a long text, a blob): the store is emptied
    // without visiting its values while none does. Whoever writes values into the store tells it:
    // noteValues for a row it wrote, noteOwning when it cannot tell.
    void noteValues(const Value* row) const
    {
        for (const Value *v = row, *end = row + width_; v != end; ++v)
            if (v->isBlob() || (v->isText() && std::get<std::string>(v->storage()).capacity() > kTextInPlace))
                owning_ = true;
    }
    void noteOwning() const { owning_ = true; }

    std::size_t width() const { return width_; }
    std::size_t rows() const { return rows_; }
    Value* row(std::size_t i) const { return blocks_[i / perBlock_].get() + (i % perBlock_) * width_; }
    // Calls f(i, values) for every row in order (a block at a time, no division per row).
    template <class F>
    void forEachRow(F&& f) const
    {
        std::size_t i = 0;
        for (const auto& block : blocks_) {
            Value* r = block.get();
            for (std::size_t k = 0; k < perBlock_ && i < rows_; ++k, ++i, r += width_)
                f(i, r);
        }
    }

private:
    struct Free {
        void operator()(Value* p) const { ::operator delete(p); }
    };
    void destroyRows();

    std::vector<std::unique_ptr<Value, Free>> blocks_; // raw room for perBlock_ rows each
    std::size_t width_ = 0;
    std::size_t perBlock_ = 1;
    std::size_t rows_ = 0;        // rows made, in order
    Value* next_ = nullptr;       // where the next row goes in the last block
    std::size_t left_ = 0;        // rows the last block still has room for
    mutable bool owning_ = false; // see noteValues
};

} // namespace kovra::db::detail
