/*
 * Moves a dataset between browsing, editing and inserting. Changes gather in buffer while the row
 * keeps its values; post moves them into the row, and cancel drops them. With cachedUpdates a
 * change is marked on the row with a sequence number, otherwise writeThrough runs at once. view
 * holds the rows shown and cur the position in it, while all also keeps rows deleted under cached
 * updates, so both lists must be changed together.
 */
#include "platform/db/query_impl.h"

#include <algorithm>

namespace kovra::db {

using namespace detail;

void Query::Impl::checkCanModify() const
{
    if (!q->canModify())
        throw DatabaseError("Cannot modify a read-only dataset");
}

// Enters insert state with a new record before the current one, or after the last one
// (cancel returns to the record that was current).
void Query::Impl::startInsert(bool atEnd)
{
    fire(q->beforeInsert);
    fire(q->beforeScroll);
    int pos = atEnd ? static_cast<int>(view.size()) : (view.empty() || cur < 0 ? 0 : cur);
    // Where cancel returns to. An insert pushes the current record one place down, and removing
    // the new one brings it back to pos; an append leaves cur where it was.
    beforeInsertRow = atEnd ? cur : pos;
    Row* raw = &added.emplace_back();
    raw->id = nextId++;
    raw->values = cells.add();
    // Positions in view and all differ once all holds deleted rows: with A, B (deleted) and C,
    // inserting before C is position 1 in view but 2 in all.
    size_t at = pos < static_cast<int>(view.size()) ? positionInAll(view[static_cast<size_t>(pos)]) : all.size();
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), raw);
    view.insert(view.begin() + pos, raw);
    cur = pos;
    bof = eof = false;
    buffer = nulls();
    inserting = true;
    state = DataSetState::Insert;
    notify(Change::RowInserted, pos);
    notify(Change::StateChanged, pos);
    // The record is already in place, so the handler can fill it in; if it throws, the record must
    // be taken out again.
    try {
        fire(q->onNewRecord);
    } catch (...) {
        dropInsert();
        throw;
    }
    // Values set by onNewRecord do not count as a modification.
    modified = false;
    fire(q->afterInsert);
    fire(q->afterScroll);
}

// Leaves insert state dropping the new record (no events).
void Query::Impl::dropInsert()
{
    // Both are read first, because the erasures below change what cur refers to.
    int pos = cur;
    Row* r = current();
    buffer.clear();
    modified = false;
    state = DataSetState::Browse;
    view.erase(view.begin() + pos);
    eraseFromAll(r);
    inserting = false;
    if (view.empty()) {
        cur = -1;
        bof = eof = true;
    } else {
        cur = std::clamp(beforeInsertRow, 0, static_cast<int>(view.size()) - 1);
    }
    notify(Change::RowRemoved, pos);
    notify(Change::StateChanged, cur);
    notify(Change::Scrolled, cur);
}

DataSetState Query::state() const { return d_->state; }
bool Query::modified() const { return d_->modified; }
bool Query::canModify() const { return cachedUpdates || d_->updates != nullptr; }

void Query::edit()
{
    d_->checkActive();
    if (d_->state == DataSetState::Edit || d_->state == DataSetState::Insert)
        return;
    // With no row to edit, a new one is started instead.
    if (d_->view.empty()) {
        insert();
        return;
    }
    d_->checkCanModify();
    d_->fire(beforeEdit);
    const auto now = d_->values(*d_->current());
    d_->buffer.assign(now.begin(), now.end());
    d_->modified = false;
    d_->state = DataSetState::Edit;
    d_->notify(Change::StateChanged, d_->cur);
    d_->fire(afterEdit);
}

void Query::insert()
{
    d_->checkBrowseMode();
    d_->checkCanModify();
    d_->startInsert(false);
}

void Query::append()
{
    d_->checkBrowseMode();
    d_->checkCanModify();
    d_->startInsert(true);
}

void Query::post()
{
    d_->checkActive();
    if (d_->state != DataSetState::Edit && d_->state != DataSetState::Insert)
        return;
    // Fired ahead of the required check, so a handler can still supply a missing value. A throw
    // from here until the buffer is moved leaves the state and buffer as they are, to be corrected
    // or cancelled.
    d_->fire(beforePost);
    for (const auto& f : d_->fields)
        if (f->required && d_->buffer[static_cast<size_t>(f->index_)].isNull())
            throw DatabaseError("Field '" + f->displayName() + "' must have a value");
    Row* r = d_->current();
    bool inserting = d_->state == DataSetState::Insert;
    if (cachedUpdates) {
        if (inserting) {
            r->status = UpdateStatus::Inserted;
            r->seq = ++d_->nextSeq;
        } else if (r->status == UpdateStatus::Unmodified && !sameRow(d_->values(*r), d_->buffer)) {
            // Runs for the first real change of an unmodified row. Later edits keep these first
            // old values and the sequence number, and a row with status Inserted stays so when
            // edited again.
            const auto now = d_->values(*r);
            d_->olds[r].assign(now.begin(), now.end());
            r->status = UpdateStatus::Modified;
            r->seq = ++d_->nextSeq;
        }
    } else {
        // The write comes before the row takes the new values, so that a failure leaves the row
        // unchanged.
        const std::span<const Value> before = d_->original(*r);
        d_->writeThrough(inserting ? UpdateStatus::Inserted : UpdateStatus::Modified, d_->buffer,
                         inserting ? nullptr : &before);
        d_->olds.erase(r);
    }
    std::move(d_->buffer.begin(), d_->buffer.end(), d_->values(*r).begin());
    d_->buffer.clear();
    d_->inserting = false;
    d_->modified = false;
    d_->state = DataSetState::Browse;
    d_->notify(Change::Edited, d_->cur);
    d_->notify(Change::StateChanged, d_->cur);
    d_->fire(afterPost);
}

void Query::cancel()
{
    d_->checkActive();
    if (d_->state != DataSetState::Edit && d_->state != DataSetState::Insert)
        return;
    d_->fire(beforeCancel);
    bool wasInsert = d_->state == DataSetState::Insert;
    if (wasInsert) {
        d_->dropInsert();
    } else {
        d_->buffer.clear();
        d_->modified = false;
        d_->state = DataSetState::Browse;
        d_->notify(Change::Edited, d_->cur);
        d_->notify(Change::StateChanged, d_->cur);
    }
    d_->fire(afterCancel);
    // Dropping an insert changes the current record; cancelling an edit does not.
    if (wasInsert)
        d_->fire(afterScroll);
}

void Query::deleteRecord()
{
    d_->checkActive();
    // A record not yet posted is simply cancelled, without the delete events.
    if (d_->state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (d_->view.empty())
        throw DatabaseError("Cannot perform this operation on an empty dataset");
    d_->checkCanModify();
    d_->fire(beforeDelete);
    d_->fire(beforeScroll);
    Row* r = d_->current();
    int pos = d_->cur;
    if (cachedUpdates) {
        // A cached insert leaves no trace when deleted; another row leaves the view but stays in
        // all, marked as deleted.
        if (r->status == UpdateStatus::Inserted) {
            d_->view.erase(d_->view.begin() + pos);
            d_->eraseFromAll(r);
            r = nullptr;
        } else {
            r->deleted = true;
            r->status = UpdateStatus::Deleted;
            r->seq = ++d_->nextSeq;
            d_->view.erase(d_->view.begin() + pos);
        }
    } else {
        const std::span<const Value> before = d_->original(*r);
        // Written before the row is removed, so a failed delete keeps it in both lists.
        d_->writeThrough(UpdateStatus::Deleted, before, &before);
        d_->view.erase(d_->view.begin() + pos);
        d_->eraseFromAll(r);
    }
    d_->buffer.clear();
    d_->modified = false;
    bool wasEdit = d_->state == DataSetState::Edit;
    d_->state = DataSetState::Browse;
    if (d_->view.empty()) {
        d_->cur = -1;
        d_->bof = d_->eof = true;
    } else {
        // The following row takes the deleted one's place, or the previous one when the last was
        // deleted: of three rows, deleting position 2 leaves cur at 1.
        d_->cur = std::min(pos, static_cast<int>(d_->view.size()) - 1);
        d_->bof = d_->eof = false;
    }
    d_->notify(Change::RowRemoved, pos);
    if (wasEdit)
        d_->notify(Change::StateChanged, d_->cur);
    d_->fire(afterDelete);
    d_->fire(afterScroll);
}

} // namespace kovra::db
