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
      rows_(std::exchange(other.rows_, 0)), next_(std::exchange(other.next_, nullptr)),
      left_(std::exchange(other.left_, 0)), owning_(std::exchange(other.owning_, false))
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
        next_ = std::exchange(other.next_, nullptr);
        left_ = std::exchange(other.left_, 0);
        owning_ = std::exchange(other.owning_, false);
    }
    return *this;
}

ValueStore::~ValueStore() { destroyRows(); }

void ValueStore::destroyRows()
{
    if (!owning_) {
        // Numbers, dates, NULL and short texts only: nothing to give back.
        rows_ = 0;
        next_ = nullptr;
        left_ = 0;
        return;
    }
    // A block's rows side by side: one run of values, where only texts and blobs hold memory
    // of their own (numbers, dates and NULL need no destructor).
    std::size_t left = rows_;
    for (auto& block : blocks_) {
        const std::size_t n = std::min(left, perBlock_);
        for (Value *v = block.get(), *end = v + n * width_; v != end; ++v)
            if (v->isText() || v->isBlob())
                std::destroy_at(v);
        left -= n;
        if (left == 0)
            break;
    }
    rows_ = 0;
    next_ = nullptr;
    left_ = 0;
    owning_ = false;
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
    if (left_ == 0) {
        std::unique_ptr<Value, Free> block(static_cast<Value*>(::operator new(perBlock_* width_ * sizeof(Value))));
        next_ = block.get();
        left_ = perBlock_;
        blocks_.push_back(std::move(block));
    }
    --left_;
    Value* r = next_;
    std::uninitialized_value_construct_n(r, width_);
    next_ += width_;
    ++rows_;
    return r;
}

} // namespace kovra::db::detail
