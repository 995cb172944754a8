#include "platform/db/value_store.h"

#include <algorithm>

namespace kovra::db::detail {

namespace {
// About 64 KiB of values per block.
constexpr std::size_t kBlockValues = 64 * 1024 / sizeof(Value);
} // namespace

void ValueStore::reset(std::size_t width)
{
    blocks_.clear();
    width_ = width;
    perBlock_ = std::max<std::size_t>(1, kBlockValues / std::max<std::size_t>(1, width));
    rows_ = 0;
}

Value* ValueStore::add()
{
    if (rows_ == blocks_.size() * perBlock_)
        blocks_.emplace_back(new Value[perBlock_ * width_]);
    return row(rows_++);
}

} // namespace kovra::db::detail
