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

    std::size_t width() const { return width_; }
    std::size_t rows() const { return rows_; }
    Value* row(std::size_t i) const { return blocks_[i / perBlock_].get() + (i % perBlock_) * width_; }

private:
    struct Free {
        void operator()(Value* p) const { ::operator delete(p); }
    };
    void destroyRows();

    std::vector<std::unique_ptr<Value, Free>> blocks_; // raw room for perBlock_ rows each
    std::size_t width_ = 0;
    std::size_t perBlock_ = 1;
    std::size_t rows_ = 0; // rows made, in order
};

} // namespace kovra::db::detail
