#pragma once
// Package routines of the plant database, written in C++ and run by the Oracle dialect.
//
// - Functions (addFunction) are usable inside SQL: "SELECT KOVRA.PKG_KOVRA.GET_EMPRESA FROM DUAL",
//   "... WHERE X = PKG_KOVRA.Get_Empresa(1)" or, for a schema-level function, "GET_EMPRESA(...)".
//   A function without arguments may be written without parentheses, as Oracle allows, when its
//   name is dotted (a bare word without parentheses is a column, as Oracle resolves it).
// - Procedures (addProcedure) are called from anonymous blocks:
//   "BEGIN KOVRA_PCP.PKG_PALLET.ADICIONA_CAIXA_PALLET(:caixa, :pallet); END;".
// - Blocks (addBlock) are whole anonymous blocks with control flow, keyed by their normalized text
//   (comments dropped, blanks collapsed, words outside literals in upper case), so the text given
//   to addBlock may be written as the caller writes it.
//
// Names are matched without regard to case, and with or without the schema prefix as the SQL may
// write them: "KOVRA.PKG_KOVRA.GET_EMPRESA" is found as "kovra.pkg_kovra.get_empresa",
// "PKG_KOVRA.Get_Empresa" and, when no other routine ends the same way, "GET_EMPRESA" for a
// schema-level routine ("KOVRA.GET_EMPRESA"). Package routines keep their package name.
//
// A block that writes OUT or IN OUT binds returns one row, one column per bind written (named
// as the bind, upper case, without the colon), so the caller reads them back from the result.
//
// Errors: a routine raises with RoutineContext::raiseApplicationError (DatabaseError carrying
// "ORA-2xxxx: message", as Oracle's RAISE_APPLICATION_ERROR) or any DatabaseError/OperatorError.
// A block that fails is undone up to its start (the caller's earlier work stays).
//
// COMMIT inside a block or routine: when the block runs outside any transaction it commits the
// block's work; when the caller has a transaction open, it is a no-op (the caller's commit or
// rollback decides) so that no routine commits work that its caller started.
#include "platform/db/connection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kovra::sqlite {

// What a routine sees of its call.
class KOVRA_DB_API RoutineContext {
public:
    // The connection the call runs on. Statements run through execute() below are translated by
    // the dialect (Oracle text), and join the caller's transaction.
    db::Connection& connection() const { return conn_; }
    db::ResultSet execute(const std::string& sql, const db::Params& params = {}) const;
    // COMMIT as a routine means it (see the header comment: confined inside a caller's transaction).
    void commit() const;

    // Routine name as registered (upper case, e.g. "KOVRA.PKG_KOVRA.GET_EMPRESA").
    const std::string& name() const { return name_; }

    // Arguments in call order; arg(i) is NULL past the end (Oracle's defaulted arguments).
    const std::vector<db::Value>& args() const { return args_; }
    std::size_t argCount() const { return args_.size(); }
    const db::Value& arg(std::size_t i) const;
    // Conversions with Oracle's rules (text to number, numbers to text...). NULL gives nullopt.
    std::optional<std::string> text(std::size_t i) const;
    std::optional<double> number(std::size_t i) const;
    std::optional<std::int64_t> integer(std::size_t i) const;

    // OUT / IN OUT write-back for a procedure argument written as a bind (":name"). Writing an
    // argument that is not a bind is an error naming the routine.
    void setOut(std::size_t i, const db::Value& v);
    bool isBind(std::size_t i) const;

    // The block's own bind values (for block handlers), by name without colon, any case.
    const db::Params& params() const { return params_; }
    db::Value param(const std::string& name) const;             // DatabaseError when the block has no such bind
    void setParam(const std::string& name, const db::Value& v); // OUT write-back by bind name

    // Package variables of this connection (Oracle keeps them per session), e.g.
    // "PKG_KOVRA.V_EMPRESA" (the schema prefix is optional and ignored). Unset ones are NULL.
    db::Value packageVariable(const std::string& name) const;
    void setPackageVariable(const std::string& name, const db::Value& v) const;
    // One NLS setting of this connection's session: "NLS_NUMERIC_CHARACTERS" (",." : the marks
    // of D and G) or "NLS_DATE_LANGUAGE" (month and day names); ORA-12705 for an unknown one.
    void setNls(const std::string& parameter, const std::string& value) const;
    // Makes user the session's USER (the connection's setUser).
    void setUser(const std::string& user) const { conn_.setUser(user); }

    // RAISE_APPLICATION_ERROR(code, message): throws DatabaseError "ORA-<code>: <message>".
    [[noreturn]] void raiseApplicationError(int code, const std::string& message) const;

    // Built by the dialect.
    RoutineContext(db::Connection& conn, std::string name, std::vector<db::Value> args,
                   std::vector<std::string> argBinds, db::Params params);
    // Binds written back (name upper case, value), in first-written order.
    const db::Params& outputs() const { return out_; }

private:
    db::Connection& conn_;
    std::string name_;
    std::vector<db::Value> args_;
    std::vector<std::string> argBinds_; // bind name per argument, "" when not a bind
    db::Params params_;
    db::Params out_;
};

using FunctionFn = std::function<db::Value(RoutineContext&)>;
// A table function's rows, one value per declared column, in column order.
using TableRows = std::vector<std::vector<db::Value>>;
using TableFunctionFn = std::function<TableRows(RoutineContext&)>;

// A pipelined function: "SELECT ... FROM TABLE(SCHEMA.PKG.FN(args)) T" reads its rows. Its rows are
// computed when the query reads them, on the calling connection (they see the caller's
// uncommitted work).
struct TableFunction {
    std::string name;                   // registered name, upper case
    std::vector<std::string> columns;   // result columns, upper case
    std::vector<std::string> arguments; // argument names (their number is the function's arity)
    TableFunctionFn fn;
};
using ProcedureFn = std::function<void(RoutineContext&)>;
using BlockFn = std::function<void(RoutineContext&)>;

// A registered block: its handler, and whether the handler writes with at most one statement
// (then the statement's own atomicity undoes a failed block, and no savepoint is taken for it).
struct RegisteredBlock {
    BlockFn fn;
    bool oneStatement = false;
};

// The routines of one database. Shared by every connection opened with the dialect that holds it;
// thread-safe. Adding a routine after connections were opened makes it visible to them too.
class KOVRA_DB_API RoutineRegistry {
public:
    RoutineRegistry();
    ~RoutineRegistry();

    void addFunction(const std::string& qualifiedName, FunctionFn fn);
    // `writes` false: the procedure changes only the session (package variables, NLS settings), so
    // a block of such calls runs without taking the database's write lock.
    void addProcedure(const std::string& qualifiedName, ProcedureFn fn, bool writes = true);
    // oneStatement: the handler writes with at most one statement (see RegisteredBlock).
    void addBlock(const std::string& blockText, BlockFn fn, bool oneStatement = false);
    void addTableFunction(const std::string& qualifiedName, const std::vector<std::string>& columns,
                          const std::vector<std::string>& arguments, TableFunctionFn fn);

    // Lookup as the SQL writes the name (any case, schema prefix optional). A name that matches
    // more than one routine is an error naming it; unknown gives null.
    const FunctionFn* findFunction(const std::string& writtenName) const;
    const ProcedureFn* findProcedure(const std::string& writtenName) const;
    // Whether a call of the procedure may write to the database (true when it is unknown).
    bool procedureWrites(const std::string& writtenName) const;
    const BlockFn* findBlock(const std::string& blockText) const;
    const RegisteredBlock* findRegisteredBlock(const std::string& blockText) const;
    // The table function a written name means (null when none); its definition stays valid while
    // the registry lives.
    std::shared_ptr<const TableFunction> findTableFunction(const std::string& writtenName) const;
    std::vector<std::shared_ptr<const TableFunction>> tableFunctions() const;
    // Registered name for a written one ("" when unknown).
    std::string functionName(const std::string& writtenName) const;
    std::string procedureName(const std::string& writtenName) const;

    // Every registered function name (upper case), for registering them with the engine.
    std::vector<std::string> functionNames() const;
    std::uint64_t version() const; // changes whenever a routine is added

    // The key blocks are stored under (also used to name an unknown block in errors).
    static std::string normalizeBlock(const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace kovra::sqlite
