/*
 * Exposes registered C++ table functions to SQLite as virtual tables whose hidden columns carry
 * the call's arguments. registerTableFunctions hands the engine a Module per function, and from
 * then on SQLite drives the callbacks: xConnect declares the columns, xBestIndex maps argument
 * equalities to positions, and xFilter runs the function and stores all its rows in the cursor.
 * xNext, xEof and xColumn then only walk that stored result. A failure inside the function travels
 * through the dialect state of the connection, beside SQLite's own error code.
 */
#include "platform/sqlite/table_functions.h"

#include "platform/db/errors.h"
#include "platform/sqlite/dialect_state.h"
#include "platform/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace kovra::sqlite {

namespace {

// SQLite keeps the pointer to methods, so the method table lives in the same heap object as the
// function and is freed with it by destroyModule.
struct Module {
    sqlite3_module methods{};
    std::shared_ptr<const TableFunction> fn;
    SqliteConnection* conn = nullptr;
};

struct Table : sqlite3_vtab {
    Module* module = nullptr;
};

// The arguments stay with the rows because xColumn must also answer for the hidden columns.
struct Cursor : sqlite3_vtab_cursor {
    std::vector<db::Value> args;
    TableRows rows;
    std::size_t at = 0;
};

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

int xConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** err)
{
    auto* module = static_cast<Module*>(aux);
    std::string ddl = "CREATE TABLE x(";
    bool first = true;
    for (const auto& c : module->fn->columns) {
        ddl += (first ? "" : ", ") + quoted(c);
        first = false;
    }
    // Hidden columns follow the visible ones in argument order; xBestIndex and xColumn rely on
    // this layout. The ARG_ prefix sets an argument apart from a result column of the same name.
    for (const auto& a : module->fn->arguments) {
        ddl += (first ? "" : ", ") + quoted("ARG_" + a) + " HIDDEN";
        first = false;
    }
    ddl += ")";
    if (int rc = sqlite3_declare_vtab(db, ddl.c_str()); rc != SQLITE_OK) {
        *err = sqlite3_mprintf("table function %s: %s", module->fn->name.c_str(), sqlite3_errmsg(db));
        return rc;
    }
    auto* t = new Table();
    t->module = module;
    *out = t;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* t)
{
    delete static_cast<Table*>(t);
    return SQLITE_OK;
}

// Every argument must be given by an equality the engine can bind (the call's arguments).
int xBestIndex(sqlite3_vtab* vt, sqlite3_index_info* info)
{
    const auto* fn = static_cast<Table*>(vt)->module->fn.get();
    const int columns = static_cast<int>(fn->columns.size());
    const int arity = static_cast<int>(fn->arguments.size());
    std::vector<bool> given(static_cast<std::size_t>(arity), false);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // With 3 result columns and 2 arguments, a constraint on column 4 gives arg 1, the second
        // argument; one on column 2 gives -1 and is left to SQLite to check.
        const int arg = c.iColumn - columns;
        if (arg < 0 || arg >= arity)
            continue;
        // SQLITE_CONSTRAINT rejects only this plan, so the planner can try another join order in
        // which the argument's value is already known.
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            return SQLITE_CONSTRAINT;
        // argvIndex counts from 1, so argument 0 arrives as argv[0] in xFilter. With omit set,
        // SQLite need not test the equality again on the rows.
        info->aConstraintUsage[i].argvIndex = arg + 1;
        info->aConstraintUsage[i].omit = 1;
        given[static_cast<std::size_t>(arg)] = true;
    }
    for (bool g : given)
        if (!g)
            return SQLITE_CONSTRAINT;
    info->estimatedCost = 1000;
    info->estimatedRows = 1000;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    *out = new Cursor();
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* c)
{
    delete static_cast<Cursor*>(c);
    return SQLITE_OK;
}

// SQLite may filter the same cursor again, for example once per outer row of a join, so the former
// arguments, rows and position are dropped first.
int xFilter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv)
{
    auto* c = static_cast<Cursor*>(cur);
    auto* module = static_cast<Table*>(cur->pVtab)->module;
    const auto& fn = *module->fn;
    c->args.clear();
    for (int i = 0; i < argc; ++i)
        c->args.push_back(fromSqlite(argv[i]));
    c->rows.clear();
    c->at = 0;
    try {
        RoutineContext ctx(*module->conn, fn.name, c->args, {}, {});
        c->rows = fn.fn(ctx);
        // The width is checked here because xColumn takes an index past the row's end for a hidden
        // argument: a short row would show argument values as results.
        for (const auto& row : c->rows)
            if (row.size() != fn.columns.size())
                throw DatabaseError("table function " + fn.name + " returned a row of " + std::to_string(row.size()) +
                                    " values for " + std::to_string(fn.columns.size()) + " columns");
    } catch (const std::exception& e) {
        // The statement's caller gets the routine's own error (its type and code).
        dialectState(*module->conn).pending = std::current_exception();
        // SQLite frees zErrMsg itself, so the text must come from sqlite3_mprintf and an earlier
        // message is released before it is replaced.
        sqlite3_free(cur->pVtab->zErrMsg);
        cur->pVtab->zErrMsg = sqlite3_mprintf("%s", e.what());
        c->rows.clear();
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* cur)
{
    ++static_cast<Cursor*>(cur)->at;
    return SQLITE_OK;
}

// An empty result is at its end at once, since 0 >= 0.
int xEof(sqlite3_vtab_cursor* cur)
{
    auto* c = static_cast<Cursor*>(cur);
    return c->at >= c->rows.size() ? 1 : 0;
}

int xColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int column)
{
    auto* c = static_cast<Cursor*>(cur);
    const auto& row = c->rows[c->at];
    // With 3 result columns and 2 arguments, column 4 is past the row and reads args[1].
    const auto i = static_cast<std::size_t>(column);
    if (i < row.size())
        toSqlite(ctx, row[i]);
    else if (i - row.size() < c->args.size())
        toSqlite(ctx, c->args[i - row.size()]);
    else
        sqlite3_result_null(ctx);
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid)
{
    *rowid = static_cast<sqlite3_int64>(static_cast<Cursor*>(cur)->at) + 1;
    return SQLITE_OK;
}

void destroyModule(void* p) { delete static_cast<Module*>(p); }

} // namespace

std::string tableFunctionModule(const std::string& registeredName)
{
    std::string out = "ORA_TF_";
    for (char ch : registeredName)
        out += ch == '.' ? std::string("__") : std::string(1, ch);
    return out;
}

void registerTableFunctions(SqliteConnection& conn, const RoutineRegistry& registry)
{
    auto& st = dialectState(conn);
    const auto version = registry.version();
    if (st.tableModulesVersion == version)
        return;
    for (const auto& fn : registry.tableFunctions()) {
        const std::string name = tableFunctionModule(fn->name);
        if (st.tableModules.count(name))
            continue;
        auto* module = new Module();
        module->fn = fn;
        module->conn = &conn;
        auto& m = module->methods;
        m.iVersion = 1;
        m.xCreate = nullptr; // eponymous only: the function is used, never created
        m.xConnect = xConnect;
        m.xBestIndex = xBestIndex;
        m.xDisconnect = xDisconnect;
        m.xDestroy = xDisconnect;
        m.xOpen = xOpen;
        m.xClose = xClose;
        m.xFilter = xFilter;
        m.xNext = xNext;
        m.xEof = xEof;
        m.xColumn = xColumn;
        m.xRowid = xRowid;
        // On failure SQLite calls destroyModule itself, so the module must not be deleted here
        // before the throw.
        if (sqlite3_create_module_v2(conn.handle(), name.c_str(), &module->methods, module, &destroyModule) !=
            SQLITE_OK)
            throw DatabaseError("cannot register table function " + fn->name);
        st.tableModules.insert(name);
    }
    // Set only after the whole loop: if a registration throws, the next call runs again and skips
    // the names already in tableModules.
    st.tableModulesVersion = version;
}

} // namespace kovra::sqlite
