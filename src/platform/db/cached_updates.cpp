/*
 * Carries a query's row changes to the database through the statements of its update object, and
 * tracks which rows still differ from what was fetched. Changes go out either one at a time
 * through writeThrough or together through applyUpdates, and both end in writeRow, which fills the
 * parameters from the row's values. Applying does not clear the rows' marks: commitUpdates does
 * that afterwards, and without it a second apply would send the same changes again. cancelUpdates
 * goes the other way and puts the original values back in memory.
 */
#include "platform/db/query_impl.h"

#include "platform/db/sql_text.h"

#include <algorithm>
#include <mutex>

namespace kovra::db {

using namespace detail;

// Runs the statements of one kind of change for one row. Returns false when there are none.
bool Query::Impl::writeRow(const std::vector<std::string>& lines, std::span<const Value> now,
                           const std::span<const Value>* before, Session& s)
{
    // One change may need several statements; they run in their written order and share the same
    // row values.
    auto statements = sqlStatements(lines);
    bool first = true, ran = false;
    for (const auto& st : statements) {
        if (sqlIsBlank(st))
            continue;
        Params p;
        for (const auto& name : sqlParamNames(st)) {
            std::string upper = foldName(name);
            int idx = -1;
            const std::span<const Value>* src = nullptr;
            // OLD_ is tried first: OLD_ID takes the original value of column ID. A column whose
            // real name starts with OLD_ is still found by the next test, provided no column bears
            // the rest of the name.
            if (upper.rfind("OLD_", 0) == 0 && (idx = findFieldIndex(std::string_view(name).substr(4))) >= 0) {
                src = before;
            } else if ((idx = findFieldIndex(name)) >= 0) {
                src = &now;
            } else if (upper.rfind("NEW_", 0) == 0 && (idx = findFieldIndex(std::string_view(name).substr(4))) >= 0) {
                src = &now;
            } else {
                throw DatabaseError("No value for parameter '" + name + "' of the update statement");
            }
            // An insert has no original row, so its OLD_ parameters are bound as null.
            Value v = src ? (*src)[static_cast<size_t>(idx)] : Value();
            p.emplace_back(name, std::move(v));
        }
        ResultSet rs = s.execute(st, p);
        ran = true;
        // Only the first statement run proves that the record is still there; later ones may
        // rightly touch no row. The 16 characters examined hold a six-letter verb after up to ten
        // blanks.
        if (first) {
            std::string w = foldName(st.substr(0, std::min<size_t>(st.size(), 16)));
            auto lead = w.find_first_not_of(" \t\r\n");
            bool dml =
                lead != std::string::npos && (w.compare(lead, 6, "UPDATE") == 0 || w.compare(lead, 6, "DELETE") == 0);
            if (dml && rs.rowsAffected == 0)
                throw DatabaseError("Update failed: the record was changed or removed by another user");
        }
        first = false;
    }
    return ran;
}

// Writes one change through the update object inside its own transaction or savepoint.
void Query::Impl::writeThrough(UpdateStatus kind, std::span<const Value> now, const std::span<const Value>* before)
{
    if (!updates)
        return;
    const auto& lines = kind == UpdateStatus::Inserted  ? updates->insertSql
                        : kind == UpdateStatus::Deleted ? updates->deleteSql
                                                        : updates->modifySql;
    // A kind of change with no SQL is skipped before a transaction is started, so it is not an
    // error.
    if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return sqlIsBlank(l); }))
        return;
    auto s = q->session();
    auto conn = s->connection();
    // Held until the commit, so that other users of the connection who take this lock cannot slip
    // a statement into the transaction.
    std::lock_guard g(conn->lock());
    Transaction t = s->startTransaction();
    writeRow(lines, now, before, *s);
    t.commit();
}

void Query::setUpdateObject(std::shared_ptr<UpdateSql> updates) { d_->updates = std::move(updates); }
std::shared_ptr<UpdateSql> Query::updateObject() const { return d_->updates; }

bool Query::updatesPending() const
{
    if (!d_->active)
        return false;
    for (const auto& r : d_->all)
        if (r->status != UpdateStatus::Unmodified)
            return true;
    return false;
}

UpdateStatus Query::updateStatus() const
{
    Row* r = d_->current();
    if (!r || !d_->active)
        return UpdateStatus::Unmodified;
    return r->status;
}

void Query::applyUpdates()
{
    d_->checkActive();
    // A row still being edited is posted first, or its latest values would be left out of the
    // apply.
    if (d_->state == DataSetState::Edit || d_->state == DataSetState::Insert)
        post();
    std::vector<Row*> pending;
    for (Row* r : d_->all)
        if (r->status != UpdateStatus::Unmodified)
            pending.push_back(r);
    // This comes before the update object is required, so a query without one may be applied as
    // long as nothing changed.
    if (pending.empty())
        return;
    if (!d_->updates)
        throw DatabaseError("Cannot apply cached updates: the query has no update object");
    // Replays the changes by their sequence number, not by row position: a row numbered 3 is
    // written before one numbered 5 even if it stands below it.
    std::stable_sort(pending.begin(), pending.end(), [](const Row* a, const Row* b) { return a->seq < b->seq; });

    auto s = session();
    auto conn = s->connection();
    std::lock_guard g(conn->lock());
    // All or nothing: a failure leaves the caller's transaction as it was before the apply.
    Transaction t = s->startTransaction();
    for (Row* r : pending) {
        const std::span<const Value> before = d_->original(*r);
        switch (r->status) {
        case UpdateStatus::Inserted:
            d_->writeRow(d_->updates->insertSql, d_->values(*r), nullptr, *s);
            break;
        case UpdateStatus::Modified:
            d_->writeRow(d_->updates->modifySql, d_->values(*r), &before, *s);
            break;
        case UpdateStatus::Deleted:
            // The original values serve as the current ones too, so both ID and OLD_ID find the
            // stored record even if the row was edited before its deletion.
            d_->writeRow(d_->updates->deleteSql, before, &before, *s);
            break;
        default:
            break;
        }
    }
    t.commit();
}

void Query::commitUpdates()
{
    if (!d_->active)
        return;
    auto& all = d_->all;
    // Rows marked deleted are dropped for good here; until now they were kept so that applyUpdates
    // could write them and cancelUpdates bring them back.
    all.erase(std::remove_if(all.begin(), all.end(), [](const Row* r) { return r->deleted; }), all.end());
    for (Row* r : all) {
        // A row still being inserted has not been applied, so it keeps its mark.
        if (d_->inserting && r == d_->current())
            continue;
        d_->olds.erase(r);
        r->status = UpdateStatus::Unmodified;
        r->seq = 0;
    }
}

void Query::cancelUpdates()
{
    if (!d_->active)
        return;
    // The open edit is dropped first, so that the rows below are all in a settled state.
    if (d_->state == DataSetState::Edit || d_->state == DataSetState::Insert)
        cancel();
    auto& all = d_->all;
    all.erase(std::remove_if(all.begin(), all.end(), [](const Row* r) { return r->status == UpdateStatus::Inserted; }),
              all.end());
    for (auto& r : all) {
        if (auto it = d_->olds.find(r); it != d_->olds.end()) {
            // The saved values are moved back, which empties the saved copy; its entry is
            // therefore erased right after.
            std::move(it->second.begin(), it->second.end(), d_->values(*r).begin());
            d_->olds.erase(it);
        }
        r->deleted = false;
        r->status = UpdateStatus::Unmodified;
        r->seq = 0;
    }
    int rec = d_->cur;
    d_->rebuildView();
    if (d_->view.empty()) {
        d_->cur = -1;
        d_->bof = d_->eof = true;
    } else {
        // The cursor keeps its position where it can: at 7 with 5 rows left it goes to 4, and -1
        // becomes 0.
        d_->cur = std::clamp(rec, 0, static_cast<int>(d_->view.size()) - 1);
        d_->bof = d_->eof = false;
    }
    // Sent last, when rows, view and cursor agree again, since listeners may read them.
    d_->notify(Change::Reset, d_->cur);
}

} // namespace kovra::db
