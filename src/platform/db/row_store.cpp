/*
 * Loads a statement's rows into memory and moves a cursor over them. fetch() collects the values
 * through a sink, then load() builds the fields, converts dates and points Row objects into the
 * value store. The cursor indexes view, which leaves out pending deletes, while all keeps them.
 * Moves first settle a pending edit with checkBrowseMode(), then set the bof and eof flags and the
 * cursor between the beforeScroll and afterScroll events.
 */
#include "platform/db/query_impl.h"

#include "platform/db/datetime.h"
#include "platform/db/format.h"

#include <algorithm>

namespace kovra::db {

using namespace detail;

namespace {

// Keeps the rows of a statement as they are stepped, their values side by side.
class RowStoreSink : public RowSink {
public:
    explicit RowStoreSink(FetchedRows& f) : f_(f) {}
    // Also when the statement failed part-way: the rows it gave are let go with their memory.
    ~RowStoreSink() override { finish(); }
    RowStoreSink(const RowStoreSink&) = delete;
    RowStoreSink& operator=(const RowStoreSink&) = delete;
    void columns(std::vector<Column> columns) override
    {
        // last_ points into the store that is about to be reset.
        last_ = nullptr;
        f_.values.reset(columns.size());
        f_.columns = std::move(columns);
    }
    Value* nextRow() override
    {
        // The row the engine filled last is looked at while it is still in the cache.
        if (last_)
            f_.values.noteValues(last_);
        return last_ = f_.values.add();
    }
    // Runs twice on the normal path, from fetch() and from the destructor; the cleared last_ makes
    // the second run do nothing.
    void finish()
    {
        if (last_)
            f_.values.noteValues(last_);
        last_ = nullptr;
    }

private:
    FetchedRows& f_;
    Value* last_ = nullptr;
};

} // namespace

FetchedRows Query::Impl::fetch()
{
    if (blank)
        throw DatabaseError("No SQL statement available");
    FetchedRows rows;
    RowStoreSink sink(rows);
    q->session()->fetch(text(), boundParams(), sink);
    // Must come before the return: the sink is destroyed after the result is built, when the
    // values may already have been moved out of rows.
    sink.finish();
    return rows;
}

void Query::Impl::buildFields(const FetchedRows& rows)
{
    const auto& columns = rows.columns;
    // Fields are matched by name and reused, so pointers to them and their settings survive a
    // reopen. Those left in old are destroyed on return.
    std::vector<std::unique_ptr<Field>> old = std::move(fields);
    fields.clear();
    fieldsChanged();
    fields.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        std::string name = columns[i].name;
        if (findFieldIndex(name) >= 0) {
            int n = 1;
            // Repeated names get the first free number: ID, ID, ID become ID, ID_1, ID_2.
            while (findFieldIndex(name + "_" + std::to_string(n)) >= 0)
                ++n;
            name += "_" + std::to_string(n);
        }
        FieldType type = columns[i].type;
        for (const auto& [dn, dt] : defs)
            if (sameName(dn, name)) {
                // A declared type overrides the engine's; the first matching declaration counts.
                type = dt;
                break;
            }
        if (type == FieldType::Unknown)
            type = inferType(rows.values, i);
        std::unique_ptr<Field> f;
        for (auto& o : old)
            if (o && sameName(o->name_, name)) {
                // The move leaves a null in old, which the test above skips, so one Field cannot
                // serve two columns.
                f = std::move(o);
                break;
            }
        if (f) {
            f->index_ = static_cast<int>(i);
            f->name_ = name;
            f->type_ = type;
        } else {
            f.reset(new Field(q, static_cast<int>(i), name, type));
        }
        fields.push_back(std::move(f));
        // findFieldIndex() also remembers names it did not find. Without clearing it after each
        // added field, a repeated name could still be reported as absent.
        fieldsChanged();
    }
}

// Values of columns declared as dates that the engine returned as numbers or text.
void Query::Impl::conformRows(FetchedRows& rows)
{
    // The columns are picked first so that a result with nothing to convert is not walked. Index i
    // fits both lists because buildFields() makes one field per column.
    std::vector<size_t> cols;
    for (size_t i = 0; i < fields.size(); ++i) {
        FieldType t = fields[i]->type_;
        if ((t == FieldType::Date || t == FieldType::DateTime) && rows.columns[i].type != FieldType::DateTime)
            cols.push_back(i);
    }
    if (cols.empty())
        return;
    rows.values.forEachRow([&](size_t, Value* row) {
        for (size_t c : cols) {
            Value& v = row[c];
            // A number becomes the DateTime value as it is; text that does not parse stays text.
            if (isNumber(v))
                v = DateTime{numberOf(v)};
            else if (v.isText())
                if (auto d = parseDateTime(textOf(v)))
                    v = *d;
        }
    });
}

// all and view point at rows in fetched and added, and olds is keyed by their addresses, so they
// are emptied together.
void Query::Impl::clearRows()
{
    all.clear();
    view.clear();
    fetched.clear();
    added.clear();
    olds.clear();
    cells.reset(0);
}

void Query::Impl::load(FetchedRows&& rows)
{
    // Comes before conformRows(), which reads the field types settled here.
    buildFields(rows);
    conformRows(rows);
    clearRows();
    // The store is moved into place before the rows take pointers to its values.
    cells = std::move(rows.values);
    const size_t n = cells.rows();
    fetched.reserve(n); // made below, each row written once
    all.reserve(n);
    view.reserve(n);
    nextId = 0;
    nextSeq = 0;
    cells.forEachRow([&](size_t i, Value* values) {
        Row& row = fetched.emplace_back();
        // The id equals the fetch position, which gotoBookmark() uses as a shortcut.
        row.id = static_cast<std::int64_t>(i);
        row.values = values;
        view.push_back(&row);
        all.push_back(&row);
    });
    nextId = static_cast<std::int64_t>(n);
    buffer.clear();
    modified = false;
    inserting = false;
    cur = view.empty() ? -1 : 0;
    bof = true;
    eof = view.empty();
}

// Posts a changed record and cancels an untouched one. Either can alter the view and cursor, so
// callers read them afterwards; if the post throws, the move does not happen.
void Query::Impl::checkBrowseMode()
{
    checkActive();
    if (state == DataSetState::Edit || state == DataSetState::Insert) {
        if (modified)
            q->post();
        else
            q->cancel();
    }
}

void Query::Impl::setCursor(int row)
{
    cur = row;
    notify(Change::Scrolled, cur);
}

size_t Query::Impl::positionInAll(const Row* r) const
{
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == r)
            return i;
    // The size of the list means not found, and eraseFromAll() then removes nothing.
    return all.size();
}

void Query::Impl::eraseFromAll(const Row* r)
{
    size_t i = positionInAll(r);
    if (i < all.size())
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
}

// Keeps the order of all but does not touch the cursor, which the caller has to set again.
void Query::Impl::rebuildView()
{
    view.clear();
    for (Row* r : all)
        if (!r->deleted)
            view.push_back(r);
}

void Query::first()
{
    d_->checkBrowseMode();
    d_->fire(beforeScroll);
    // The flags are set before setCursor(), so listeners told of the scroll see them up to date.
    d_->bof = true;
    d_->eof = d_->view.empty();
    d_->setCursor(d_->view.empty() ? -1 : 0);
    d_->fire(afterScroll);
}

void Query::next()
{
    d_->checkBrowseMode();
    d_->fire(beforeScroll);
    if (!d_->eof) {
        if (d_->cur + 1 < static_cast<int>(d_->view.size())) {
            d_->bof = false;
            d_->setCursor(d_->cur + 1);
        } else {
            // The cursor stays on the last row: with 3 rows and cur at 2, next() only sets eof. A
            // loop until eof thus visits row 2 before it ends.
            d_->eof = true;
        }
    }
    d_->fire(afterScroll);
}

void Query::prior()
{
    d_->checkBrowseMode();
    d_->fire(beforeScroll);
    if (!d_->bof) {
        if (d_->cur > 0) {
            d_->eof = false;
            d_->setCursor(d_->cur - 1);
        } else {
            // As in next(), the cursor stays put; stepping back from row 0 only sets bof.
            d_->bof = true;
        }
    }
    d_->fire(afterScroll);
}

void Query::last()
{
    d_->checkBrowseMode();
    d_->fire(beforeScroll);
    d_->eof = true;
    d_->bof = d_->view.empty();
    // An empty view gives 0 - 1, the -1 that means no current row.
    d_->setCursor(static_cast<int>(d_->view.size()) - 1);
    d_->fire(afterScroll);
}

// A closed query reports both ends and no rows, so loops over it end at once.
bool Query::eof() const { return !d_->active || d_->eof; }
bool Query::bof() const { return !d_->active || d_->bof; }
bool Query::isEmpty() const { return !d_->active || d_->view.empty(); }

int Query::recordCount() const
{
    if (!d_->active)
        return 0;
    return static_cast<int>(d_->view.size()) - (d_->inserting ? 1 : 0);
}

int Query::recNo() const { return d_->active && d_->cur >= 0 ? d_->cur + 1 : 0; }
int Query::currentRow() const { return d_->active ? d_->cur : -1; }

void Query::moveTo(int recNo)
{
    d_->checkBrowseMode();
    if (d_->view.empty())
        return;
    // Out-of-range numbers go to the nearest row: with 5 rows, 9 gives row 4 and 0 gives row 0.
    int row = std::clamp(recNo, 1, static_cast<int>(d_->view.size())) - 1;
    d_->fire(beforeScroll);
    d_->bof = d_->eof = false;
    d_->setCursor(row);
    d_->fire(afterScroll);
}

Bookmark Query::bookmark() const
{
    Row* r = d_->current();
    // An id rather than a position, so it holds when other rows are deleted; load() numbers again
    // from 0, so it does not outlast a reopen.
    return r ? r->id : -1;
}

void Query::gotoBookmark(Bookmark b)
{
    d_->checkBrowseMode();
    int found = -1;
    auto& v = d_->view;
    // A row sits at its own id until an earlier one leaves the view. With row 2 deleted, id 5 is
    // at position 4 and the loop finds it.
    if (b >= 0 && b < static_cast<Bookmark>(v.size()) && v[static_cast<size_t>(b)]->id == b)
        found = static_cast<int>(b);
    else
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i]->id == b) {
                found = static_cast<int>(i);
                break;
            }
    if (found < 0)
        throw DatabaseError("Record not found");
    d_->fire(beforeScroll);
    d_->bof = d_->eof = false;
    d_->setCursor(found);
    d_->fire(afterScroll);
}

// Searches from the first row, not from the cursor. Without a match the cursor is not moved,
// though a pending edit has already been settled.
bool Query::locate(const std::string& fieldName, const Value& value)
{
    d_->checkBrowseMode();
    int col = fieldByName(fieldName).index();
    for (size_t i = 0; i < d_->view.size(); ++i)
        if (sameValue(d_->view[i]->values[col], value)) {
            d_->fire(beforeScroll);
            d_->bof = d_->eof = false;
            d_->setCursor(static_cast<int>(i));
            d_->fire(afterScroll);
            return true;
        }
    return false;
}

Value Query::valueAt(int row, int column) const
{
    d_->checkActive();
    if (row < 0 || row >= static_cast<int>(d_->view.size()) || column < 0 ||
        column >= static_cast<int>(d_->fields.size()))
        throw DatabaseError("Row or column out of range");
    // The row being edited is read from the buffer, so a grid shows values not yet posted.
    if (row == d_->cur && (d_->state == DataSetState::Edit || d_->state == DataSetState::Insert))
        return d_->buffer[static_cast<size_t>(column)];
    return d_->view[static_cast<size_t>(row)]->values[column];
}

} // namespace kovra::db
