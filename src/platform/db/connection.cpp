#include "platform/db/connection.h"

#include "platform/db/errors.h"
#include "platform/db/format.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace kovra::db {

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
    std::vector<Pending> ready;
    {
        std::lock_guard guard(lock_);
        savepoints_.clear();
        ready.swap(pending_);
    }
    if (!committed)
        return;
    for (auto& p : ready) {
        // The transaction is committed whatever the work does; a failure is reported, never
        // allowed to stop the rest or to reach the statement that committed.
        try {
            p.work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "work after commit failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "work after commit failed\n");
        }
    }
}

} // namespace kovra::db
