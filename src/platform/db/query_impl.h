#pragma once
// The state behind a Query: its SQL and parameters, the fetched rows with the cursor, the edit
// buffer, the update object and the listeners. Internal to the data layer; each concern's
// members are defined in its own file (query.cpp, row_store.cpp, edit_states.cpp,
// cached_updates.cpp, query_listeners.cpp).
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "platform/db/value_coercion.h"
#include "platform/db/value_store.h"

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace kovra::db {

// Trivially destructible, so that the rows of a large result go at once: a row's values as
// fetched or last applied, while they differ from its values, are kept by its query
// (Query::Impl::olds).
struct Row {
    std::int64_t id = 0;
    Value* values = nullptr; // one per field, in the query's value store
    std::uint64_t seq = 0;   // order of the pending change
    UpdateStatus status = UpdateStatus::Unmodified;
    bool deleted = false;
};
static_assert(std::is_trivially_destructible_v<Row>);

// A statement's result as a query keeps it.
struct FetchedRows {
    std::vector<Column> columns;
    detail::ValueStore values;
};

struct Query::Impl {
    Query* q = nullptr;
    std::shared_ptr<Session> session;
    std::string alias;

    std::vector<std::string> sql;
    std::string statement; // the lines as one text
    bool blank = true;     // the text holds no statement (comments and blanks only)
    std::vector<Param> params;
    std::vector<std::pair<std::string, FieldType>> defs;
    std::vector<std::unique_ptr<Field>> fields;
    // Field position per name as asked (see findFieldIndex), looked up without a copy of the name.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> fieldIndex;

    bool active = false;
    DataSetState state = DataSetState::Inactive;
    // The rows since the open: their values in one store (no list per row), and the rows
    // themselves, the fetched ones in one block, the inserted ones after (stable addresses).
    detail::ValueStore cells;
    std::vector<Row> fetched; // never grows after the open
    std::deque<Row> added;
    std::vector<Row*> all;  // in fetch order, pending deletes included
    std::vector<Row*> view; // the rows the cursor walks
    // The values as fetched or last applied of the rows changed since (cached updates).
    std::unordered_map<const Row*, std::vector<Value>> olds;
    int cur = -1;
    bool bof = true, eof = true;
    std::int64_t nextId = 0;
    std::uint64_t nextSeq = 0;
    std::int64_t rowsAffected = 0;

    std::vector<Value> buffer; // edit buffer
    bool modified = false;
    bool inserting = false;   // the row at cur is a placeholder of insert state
    int beforeInsertRow = -1; // the current record before insert/append, where cancel returns

    std::shared_ptr<UpdateSql> updates;
    std::vector<std::pair<int, Listener>> listeners;
    int nextListener = 1;

    void fire(const std::function<void(Query&)>& f)
    {
        if (f)
            f(*q);
    }

    void checkActive() const
    {
        if (!active)
            throw DatabaseError("Cannot perform this operation on a closed dataset");
    }

    Row* current() const
    {
        return cur >= 0 && cur < static_cast<int>(view.size()) ? view[static_cast<size_t>(cur)] : nullptr;
    }

    const Value& valueOf(int col) const
    {
        static const Value null;
        checkActive();
        if (state == DataSetState::Edit || state == DataSetState::Insert)
            return buffer[static_cast<size_t>(col)];
        Row* r = current();
        return r ? r->values[col] : null;
    }

    // A row's values, and its values as fetched or last applied.
    // (Values written through the span may hold memory of their own: the store is told so.)
    std::span<Value> values(const Row& r) const
    {
        cells.noteOwning();
        return {r.values, cells.width()};
    }
    std::span<const Value> original(const Row& r) const
    {
        const auto it = olds.find(&r);
        return it == olds.end() ? values(r) : std::span<const Value>(it->second);
    }

    int findFieldIndex(std::string_view name) const
    {
        // A print reads the same few fields by name on every row: each name is matched against
        // the fields once (until the fields change).
        if (auto it = fieldIndex.find(name); it != fieldIndex.end())
            return it->second;
        int found = -1;
        for (size_t i = 0; i < fields.size(); ++i)
            if (sameName(fields[i]->fieldName(), name)) {
                found = static_cast<int>(i);
                break;
            }
        if (fieldIndex.size() >= 256)
            fieldIndex.clear();
        fieldIndex.emplace(std::string(name), found);
        return found;
    }
    // The fields changed: names are matched again.
    void fieldsChanged() { fieldIndex.clear(); }

    // The statement text: the lines each ended by "\n", kept from the last change of the lines.
    const std::string& text() const { return statement; }

    std::vector<Value> nulls() const { return std::vector<Value>(fields.size()); }

    // Listeners (query_listeners.cpp).
    void notify(Change c, int row);

    // SQL and parameters (query.cpp).
    void reparse();
    Params boundParams() const;
    ResultSet run();

    // Row store and cursor (row_store.cpp).
    FetchedRows fetch();
    void buildFields(const FetchedRows& rows);
    void conformRows(FetchedRows& rows);
    void load(FetchedRows&& rows);
    void clearRows();
    void checkBrowseMode();
    void setCursor(int row);
    size_t positionInAll(const Row* r) const;
    void eraseFromAll(const Row* r);
    void rebuildView();

    // Edit states (edit_states.cpp).
    void checkCanModify() const;
    void startInsert(bool atEnd);
    void dropInsert();

    // Cached updates and the update object (cached_updates.cpp).
    bool writeRow(const std::vector<std::string>& lines, std::span<const Value> now,
                  const std::span<const Value>* before, Session& s);
    void writeThrough(UpdateStatus kind, std::span<const Value> now, const std::span<const Value>* before);
};

} // namespace kovra::db
