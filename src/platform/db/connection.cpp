#include "platform/db/connection.h"

#include "platform/db/errors.h"
#include "platform/db/format.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace kovra::db {

namespace {

// The storage of the rows lists freed on this thread: emptied rows with their room, and the
// largest list's own room. Bounded, so that one very large result is not kept for ever.
struct RowPool {
    static constexpr std::size_t kMaxRowBytes = std::size_t{32} << 20;
    static constexpr std::size_t kMaxListBytes = std::size_t{8} << 20;

    ~RowPool();
    std::vector<std::vector<Value>> rows;
    std::size_t rowBytes = 0;
    RowList::Base list;
};

// Set once this thread's pool is gone (a list freed later, at the thread's end, frees its rows).
thread_local bool tPoolGone = false;

RowPool::~RowPool() { tPoolGone = true; }

RowPool* rowPool() noexcept
{
    if (tPoolGone)
        return nullptr;
    thread_local RowPool pool;
    return &pool;
}

} // namespace

RowList& RowList::operator=(RowList&& other) noexcept
{
    if (this != &other) {
        giveBack();
        Base::operator=(std::move(static_cast<Base&>(other)));
    }
    return *this;
}

RowList::~RowList() { giveBack(); }

void RowList::giveBack() noexcept
{
    if (capacity() == 0)
        return;
    RowPool* pool = rowPool();
    if (!pool) {
        clear();
        return;
    }
    try {
        for (auto& row : *this) {
            const std::size_t bytes = row.capacity() * sizeof(Value);
            if (bytes == 0)
                continue;
            if (pool->rowBytes + bytes > RowPool::kMaxRowBytes)
                break;
            row.clear();
            pool->rows.push_back(std::move(row));
            pool->rowBytes += bytes;
        }
    } catch (...) {
        // The pool could not grow: what is left is freed as usual.
    }
    clear();
    if (capacity() > pool->list.capacity() && capacity() * sizeof(value_type) <= RowPool::kMaxListBytes)
        swap(pool->list);
}

std::vector<Value>& RowList::appendRow(std::size_t columns)
{
    RowPool* pool = rowPool();
    if (pool && capacity() == 0 && pool->list.capacity() > 0)
        swap(pool->list);
    if (pool && !pool->rows.empty()) {
        auto& row = emplace_back(std::move(pool->rows.back()));
        pool->rows.pop_back();
        pool->rowBytes -= row.capacity() * sizeof(Value);
        row.resize(columns);
        return row;
    }
    return emplace_back(columns);
}

void sendRows(ResultSet&& rs, RowSink& sink)
{
    const std::size_t width = rs.columns.size();
    sink.columns(std::move(rs.columns));
    for (auto& row : rs.rows)
        std::move(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(std::min(width, row.size())), sink.nextRow());
    sink.affected(rs.rowsAffected);
}

void Connection::runReadOnly(const std::function<void()>& /*work*/)
{
    throw DatabaseError("this engine cannot run statements read-only");
}

bool Connection::hasProcedure(const std::string& /*writtenName*/) { return false; }

void Connection::runRelaxedDurability(const std::function<void()>& work) { work(); }

void Connection::setUser(const std::string& /*user*/) { throw DatabaseError("this engine has no session user to set"); }

ResultSet executeReadOnly(Connection& conn, const std::string& sql, const Params& params)
{
    ResultSet rs;
    conn.runReadOnly([&] { rs = conn.execute(sql, params); });
    return rs;
}

void Connection::fetch(const std::string& sql, const Params& params, RowSink& sink)
{
    sendRows(execute(sql, params), sink);
}

void Connection::afterCommit(std::function<void()> work)
{
    if (!work)
        return;
    std::lock_guard guard(lock_);
    if (!inTransaction()) {
        work();
        return;
    }
    pending_.push_back({savepoints_.size(), std::move(work)});
}

std::size_t Connection::pendingAfterCommit()
{
    std::lock_guard guard(lock_);
    return pending_.size();
}

namespace {
// Position of the innermost savepoint of that name, or the size when there is none.
std::size_t findSavepoint(const std::vector<std::string>& stack, const std::string& name)
{
    for (std::size_t i = stack.size(); i-- > 0;)
        if (sameName(stack[i], name))
            return i;
    return stack.size();
}
} // namespace

void Connection::noteSavepoint(const std::string& name)
{
    std::lock_guard guard(lock_);
    savepoints_.push_back(name);
}

void Connection::noteReleaseSavepoint(const std::string& name)
{
    std::lock_guard guard(lock_);
    const std::size_t at = findSavepoint(savepoints_, name);
    if (at == savepoints_.size())
        return;
    // Work queued inside the released savepoints now belongs to the one around them.
    for (auto& p : pending_)
        p.depth = std::min(p.depth, at);
    savepoints_.resize(at);
}

void Connection::noteRollbackToSavepoint(const std::string& name)
{
    std::lock_guard guard(lock_);
    const std::size_t at = findSavepoint(savepoints_, name);
    if (at == savepoints_.size())
        return;
    // The savepoint itself stays open after a rollback to it.
    std::erase_if(pending_, [&](const Pending& p) { return p.depth > at; });
    savepoints_.resize(at + 1);
}

void Connection::transactionEnded(bool committed)
{
    auto work = transactionInDoubt(); // the transaction's work, taken out of the queue
    if (committed)
        runAfterCommit(work);
}

Connection::AfterCommitWork Connection::transactionInDoubt()
{
    std::lock_guard guard(lock_);
    savepoints_.clear();
    AfterCommitWork work;
    work.reserve(pending_.size());
    for (auto& p : pending_)
        work.push_back(std::move(p.work));
    pending_.clear();
    return work;
}

void Connection::runAfterCommit(AfterCommitWork& work)
{
    for (auto& w : work) {
        // The transaction is committed whatever the work does; a failure is reported, never
        // allowed to stop the rest or to reach the statement that committed.
        try {
            w();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "work after commit failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "work after commit failed\n");
        }
    }
}

} // namespace kovra::db
