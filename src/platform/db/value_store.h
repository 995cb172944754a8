#pragma once
// The values of a query's rows, a row's values side by side, in blocks that never move: a row's
// values stay where they are while rows are added, and fetching a large result costs one
// allocation per block instead of one per row. Internal to the data layer.
#include "platform/db/value.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace kovra::db::detail {

class ValueStore {
public:
    // Empties the store; rows have `width` values from now on.
    void reset(std::size_t width);
    // Room for one more row: `width` NULL values.
    Value* add();

    std::size_t width() const { return width_; }
    std::size_t rows() const { return rows_; }
    Value* row(std::size_t i) const { return blocks_[i / perBlock_].get() + (i % perBlock_) * width_; }

private:
    std::vector<std::unique_ptr<Value[]>> blocks_;
    std::size_t width_ = 0;
    std::size_t perBlock_ = 1; // rows per block
    std::size_t rows_ = 0;
};

} // namespace kovra::db::detail
