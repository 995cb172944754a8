#pragma once
// The Oracle dialect on the server: one Oracle statement in, the text PostgreSQL runs out, token by
// token (literals, quoted names and comments pass unchanged). What the server and its orafce
// extension run with Oracle's meaning stays as written (schema.table, TO_CHAR,
// TO_DATE, ADD_MONTHS, DUAL, DATE columns as orafce's date); the rest is rewritten:
// - the literal '' is NULL; :NAME binds become $n (a name used twice is one parameter, but for
//   its places as an operand of arithmetic, which are one of their own);
// - SYSDATE is the process's clock, bound per execution (so a test's clock holds on both engines);
// - seq.NEXTVAL / seq.CURRVAL are the server's nextval / currval of the sequence;
// - NUMBER is numeric, MINUS is EXCEPT, DELETE t is DELETE FROM t; DECODE is CASE; NVL, LPAD and
//   RPAD are the dialect schema's ora_nvl, ora_lpad, ora_rpad; || before + or - binds first;
// - (+) outer joins become LEFT JOINs and ROWNUM conditions LIMIT, by the embedded engine's rules
//   (forms whose meaning the rewrite would change are refused there and here alike); ROWNUM in a
//   select list is the row's number;
// - the commas of a FROM list before its last JOIN are CROSS JOINs, so that an ON sees the list's
//   earlier tables as on the embedded engine;
// - a quoted name in Oracle's upper-case form is the unquoted name (the server folds to lower case);
// - ROWID is one version of one row: ctid and xmin as a text (kovra_dialect.ora_rowid).
// Operators the server has no Oracle meaning for (integer quotients, a text beside a number,
// || with NULL as '') are given it by the functions and operators of the session's own schema
// (pgSessionSchemaSql), ahead of pg_catalog in the search path.
#include "platform/export.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kovra::postgres {

struct PgStatement {
    std::string sql;                 // the server's text
    std::vector<std::string> params; // per $n: the bind's name, upper case, without the colon
    std::set<std::string> quoted;    // quoted names (result names that keep their case)
    // Result names longer than the server's names (63 bytes): the short name the server's text
    // gives such a column, and the whole name the caller sees.
    std::map<std::string, std::string> longNames;
    enum class Kind { Query, Begin, Commit, Rollback, Block, Other } kind = Kind::Other;
};

// The name params holds for the SYSDATE of the statement.
inline const char* const kSysdateParam = "\x01SYSDATE";

// Throws DatabaseError (ORA- code) for a construct outside the subset. columnCategory, when
// given, tells the server's type category of the plant's columns of a name (in upper case): 'S'
// text, 'N' number, 0 when no table has it or the tables do not agree. A number or a date an
// INSERT or an UPDATE gives a text column is written as the session writes it, a quoted text given
// a number column read by the session's decimal mark.
KOVRA_DB_API PgStatement translateForServer(const std::string& oracleSql,
                                            const std::function<char(const std::string&)>& columnCategory = {});

// The statements that make a database ready for the dialect (idempotent): the plant's schemas,
// and the schema "kovra_dialect" with the operators and functions above.
KOVRA_DB_API const std::vector<std::string>& pgSessionSchemaSql();

// The search path every session of the dialect runs with.
inline const char* const kSearchPath = "kovra_dialect, oracle, public, pg_catalog";

} // namespace kovra::postgres
