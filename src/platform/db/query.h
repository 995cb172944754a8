#pragma once
// Query objects in the manner of the original's database components: SQL as a list of lines,
// ":name" parameters, a fetched result with a cursor, fields by name or position, browse, edit
// and insert states with before/after events, and cached updates applied through an update
// object. A before-event that throws SilentAbort cancels the operation and leaves the state as it was.
#include "platform/db/field.h"
#include "platform/db/session.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovra::db {

class Query;

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// Insert, modify and delete statements of a cached-update query, with ":FIELD" for the new
// value and ":OLD_FIELD" for the value as fetched. With no statements, edits stay in memory.
// Each list holds lines: a line starting with INSERT, UPDATE, DELETE, MERGE, CALL, BEGIN or
// DECLARE starts a statement, other lines continue it; statements of comments only are not run.
// The first statement of a modify or delete that changes no row fails the apply (the record was
// changed or removed by someone else).
struct UpdateSql {
    std::vector<std::string> insertSql;
    std::vector<std::string> modifySql;
    std::vector<std::string> deleteSql;
};

using Bookmark = std::int64_t;

class KOVRA_DB_API Query {
public:
    explicit Query(std::shared_ptr<Session> session);
    explicit Query(const std::string& alias = kDataBase); // session found by alias at open/exec
    void setSession(std::shared_ptr<Session> session);    // null: found by alias again
    const std::string& databaseName() const;              // the alias
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // SQL as lines; the statement text is the lines each ended by "\n". Changing it closes the
    // query and re-reads the parameter list (values of parameters that keep their names are kept).
    std::vector<std::string> sql() const;
    void setSql(const std::vector<std::string>& lines);
    void setSqlText(const std::string& text); // split at newlines
    void addSql(const std::string& line);
    void clearSql();
    std::string sqlText() const;

    // Parameters in order of first appearance; a name used twice is one parameter.
    std::vector<Param>& params();
    Param& paramByName(const std::string& name); // DatabaseError when not in the SQL
    Param* findParam(const std::string& name);

    // Declared field types for columns whose type the engine cannot tell (expressions). A field
    // defined before the first open exists from then on, so its presentation can be set early.
    // Field objects live across close and reopen as long as the result keeps a column of their
    // name (references stay valid, presentation is kept); the types come from the engine and
    // these definitions, or from the values when neither tells.
    void defineField(const std::string& name, FieldType type);

    // open fetches the whole result under the session's lock: afterOpen, then afterScroll when
    // there are rows. A statement without a result set is an error. Opening an open query does
    // nothing. execSql runs the statement and keeps the count of rows it changed.
    void open();
    void close();
    void execSql();
    bool active() const;
    std::int64_t rowsAffected() const;
    void refresh(); // reopen keeping the cursor on the same record number where it can

    // Cursor. Moving posts a changed record in edit or insert state and cancels an unchanged one;
    // every move runs beforeScroll and afterScroll. eof turns true on a next() from the last
    // record (and after last()), bof on a prior() from the first (and after first()).
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const;
    int recNo() const; // 1-based, 0 when empty
    void moveTo(int recNo);
    Bookmark bookmark() const;
    void gotoBookmark(Bookmark b);
    bool locate(const std::string& fieldName, const Value& value); // moves and returns true when found

    // Fields.
    int fieldCount() const;
    Field& field(int index);
    Field& fieldByName(const std::string& name); // without regard to case; DatabaseError naming it
    Field* findField(const std::string& name);
    const std::vector<std::unique_ptr<Field>>& fields() const;

    // Editing needs cached updates or an update object (DatabaseError otherwise: a read-only
    // dataset). edit() on an empty query inserts. insert() adds a record before the current one,
    // append() at the end; onNewRecord may set defaults, which do not count as changes. post()
    // checks required fields; without cached updates it writes through the update object at
    // once (an error leaves the record in edit state). deleteRecord() in insert state cancels.
    DataSetState state() const;
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    bool modified() const;  // the edit buffer was changed since edit/insert
    bool canModify() const; // edits are possible: cached updates or an update object

    // Cached updates.
    bool cachedUpdates = false;
    void setUpdateObject(std::shared_ptr<UpdateSql> updates);
    std::shared_ptr<UpdateSql> updateObject() const;
    bool updatesPending() const;
    UpdateStatus updateStatus() const; // of the current record
    // Runs the update SQL for each pending change, in the order the changes were made, within
    // the caller's transaction; all or nothing (its own savepoint, or its own transaction when
    // none is open). The changes stay pending until commitUpdates(), so that a caller whose
    // transaction rolls back can apply them again. Pending changes without an update object
    // are an error; kinds of change without statements are not written.
    void applyUpdates();
    void commitUpdates(); // forgets pending changes after a successful apply
    void cancelUpdates(); // restores the rows as fetched (inserted rows go, deleted ones return)

    // Events. A before-event that throws (SilentAbort or any error) cancels the operation, leaves
    // the state as it was, and the exception reaches the caller.
    std::function<void(Query&)> beforeOpen, afterOpen, beforeClose, afterClose;
    std::function<void(Query&)> beforeEdit, afterEdit, beforeInsert, afterInsert;
    std::function<void(Query&)> beforePost, afterPost, beforeCancel, afterCancel;
    std::function<void(Query&)> beforeDelete, afterDelete, beforeScroll, afterScroll;
    std::function<void(Query&)> onNewRecord;

    // Change notification for views (grid models, data-aware controls).
    // Edited: a value of the row changed; StateChanged: browse/edit/insert changed (row = current).
    // Destroyed: the query is going away (views must drop it).
    enum class Change { Opened, Closed, Scrolled, Edited, RowInserted, RowRemoved, Reset, StateChanged, Destroyed };
    using Listener = std::function<void(Change, int row)>;
    int addListener(Listener l);
    void removeListener(int id);

    // Direct access for views: value of a column in a row (0-based) without moving the cursor
    // (the edit buffer for the row being edited).
    Value valueAt(int row, int column) const;
    int currentRow() const; // 0-based, -1 when empty or closed

    std::shared_ptr<Session> session() const;

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace kovra::db
