#include "platform/db/value_store.h"

#include <algorithm>
#include <new>
#include <utility>

namespace kovra::db::detail {

namespace {
// About 64 KiB of values per block.
constexpr std::size_t kBlockValues = std::size_t{64} * 1024 / sizeof(Value);
} // namespace

ValueStore::ValueStore(ValueStore&& other) noexcept
    : blocks_(std::move(other.blocks_)), width_(other.width_), perBlock_(other.perBlock_),
      rows_(std::exchange(other.rows_, 0))
{
    other.blocks_.clear();
}

ValueStore& ValueStore::operator=(ValueStore&& other) noexcept
{
    if (this != &other) {
        destroyRows();
        blocks_ = std::move(other.blocks_);
        other.blocks_.clear();
        width_ = other.width_;
        perBlock_ = other.perBlock_;
        rows_ = std::exchange(other.rows_, 0);
    }
    return *this;
}

ValueStore::~ValueStore() { destroyRows(); }

void ValueStore::destroyRows()
{
    for (std::size_t i = 0; i < rows_; ++i)
        std::destroy_n(row(i), width_);
    rows_ = 0;
}

void ValueStore::reset(std::size_t width)
{
    destroyRows();
    blocks_.clear();
    width_ = width;
    perBlock_ = std::max<std::size_t>(1, kBlockValues / std::max<std::size_t>(1, width));
}

Value* ValueStore::add()
{
    if (rows_ == blocks_.size() * perBlock_) {
        std::unique_ptr<Value, Free> block(static_cast<Value*>(::operator new(perBlock_* width_ * sizeof(Value))));
        blocks_.push_back(std::move(block));
    }
    Value* r = row(rows_);
    std::uninitialized_value_construct_n(r, width_);
    ++rows_;
    return r;
}

} // namespace kovra::db::detail
