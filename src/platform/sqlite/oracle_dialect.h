#pragma once
// The Oracle dialect: statements are written as the plant's Oracle database reads them and are
// translated, token by token (never parsed), into SQLite text; package functions, procedures and
// anonymous blocks run C++ routines of a RoutineRegistry.
//
// Schema mapping: "SCHEMA.TABLE" for the schemas KOVRA, KOVRA_VEN, KOVRA_PCP, KOVRA_MAT,
// KOVRA_FIS, KOVRA_FIN, KOVRA_PEC, KOVRA_FRO, KOVRA_RH and KOVRA_PDV is the table
// "SCHEMA__TABLE" (two underscores) of the one database file, e.g. KOVRA_VEN__RECEPCAO_PRODUTO.
//
// Sequences live in a store that commits each step at once, outside the caller's transaction:
// the file "<database>-seq" beside a file database, a private in-memory store for ":memory:".
//
// Dates are REAL day numbers since 1899-12-30 in columns declared DATE.
//
// What the rewriter does, leaving literals, quoted names and comments alone: schema tables as
// above (a table named in FROM without an alias keeps its own name as alias; the table an UPDATE
// or DELETE changes may be named by its alias or its own name, SET targets included), seq.NEXTVAL and
// CURRVAL, bare SYSDATE and USER, DELETE t -> DELETE FROM t, a || b with NULL as '' and a / b as
// real division (ORA_CONCAT, ORA_DIV), the literal '' as NULL, NULLs last ascending and first
// descending where ORDER BY does not say, result names in upper case unless quoted (unaliased
// SYSDATE, USER, ROWID, NEXTVAL and CURRVAL named so, comments after a select item not part of its
// name), ROWNUM in a select list, ROWNUM = 1, < n and <= n in WHERE as LIMIT (and the conditions
// no first row meets as no rows), (+) outer joins of a FROM list as LEFT JOINs, one NEXTVAL per
// sequence and row, text literals in arithmetic or compared with a number as numbers (ORA-01722
// when they are none), MINUS, DATE 'yyyy-mm-dd', TRIM(... FROM ...), ^=, DEFAULT expressions,
// global temporary tables as TEMP tables, declared VARCHAR2/CHAR/NUMBER sizes kept by triggers,
// :NEW/:OLD in triggers (written in the engine's trigger language), package functions as calls of
// their routines, TABLE(pkg.fn(args)) in a FROM list as the registered table function's rows. SET ROLE is accepted and ignored. CONNECT BY, MERGE, FOR UPDATE, and (+) or
// ROWNUM in a form whose meaning the rewrite would change are errors naming the construct; text
// nested more than 255 parentheses deep and statements nested more than 50 levels (routines
// running statements) are refused before anything runs. Every connection gets DUAL and the session-only tables KOVRA.CLAUSULA_IN,
// KOVRA.KOVRA_SESSION and KOVRA_VEN.TEMP_CERTIFICADO_AVULSA (TEMP tables of the handle).
//
// Blocks: "BEGIN ... END;" runs as a sequence of registered procedure calls, package-variable
// and OUT-bind assignments, DML, NULL, COMMIT and ROLLBACK; a block with any other statement
// needs a handler registered for its text (RoutineRegistry::addBlock). A block is atomic: it
// fails as a whole (up to its own COMMITs when it runs outside any transaction). Inside a
// caller's transaction its COMMIT is a no-op and its ROLLBACK undoes only the block's own work.
#include "platform/oracle_sql/routines.h"
#include "platform/sqlite/sqlite_connection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovra::sqlite {

class TranslationCache;

class KOVRA_DB_API OracleDialect : public Dialect {
public:
    explicit OracleDialect(std::shared_ptr<RoutineRegistry> registry = nullptr);
    ~OracleDialect() override;

    void attach(SqliteConnection& conn) override;
    void sibling(SqliteConnection& from, SqliteConnection& to) override; // same user
    db::ResultSet execute(SqliteConnection& conn, const std::string& sql, const db::Params& params) override;
    void fetch(SqliteConnection& conn, const std::string& sql, const db::Params& params, db::RowSink& sink) override;

    RoutineRegistry& routines() const { return *registry_; }
    std::shared_ptr<RoutineRegistry> registry() const { return registry_; }

    // The SQLite text a single statement becomes (throws DatabaseError naming a construct outside
    // the supported subset). For diagnostics and tests.
    std::string translate(const std::string& sql) const;

    // Package variables of one connection ("PKG.VAR", schema prefix optional and ignored).
    static db::Value packageVariable(SqliteConnection& conn, const std::string& name);
    static void setPackageVariable(SqliteConnection& conn, const std::string& name, const db::Value& v);

    // The Oracle user of a connection (USER); "KOVRA" until set. Stored in upper case.
    static void setUser(SqliteConnection& conn, const std::string& user);
    static std::string user(SqliteConnection& conn);

    // SYSDATE: the process's clock (db::clockNow).
    double now() const;

private:
    db::ResultSet run(SqliteConnection& conn, const std::string& sql, const db::Params& params, db::RowSink* sink);

    std::shared_ptr<RoutineRegistry> registry_;
    std::unique_ptr<TranslationCache> cache_; // translations and tokens per statement text
};

// Opens a database with the Oracle dialect (a new registry when none is given).
KOVRA_DB_API std::shared_ptr<SqliteConnection> openOracle(const std::string& path,
                                                          std::shared_ptr<RoutineRegistry> registry = nullptr);

} // namespace kovra::sqlite
