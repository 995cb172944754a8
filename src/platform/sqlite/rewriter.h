#pragma once
// The Oracle dialect's rewriter: one Oracle statement in, SQLite text out, token by token.
// Literals, quoted names and comments pass unchanged.
#include <string>
#include <vector>

namespace kovra::sqlite {

class RoutineRegistry;

// Throws DatabaseError naming a construct outside the supported subset ("(+)", CONNECT BY, ...).
std::string rewriteStatement(const std::string& oracleSql, const RoutineRegistry& routines);

// The same, also telling which result columns of a SELECT are dates although the engine cannot
// tell (SYSDATE, TO_DATE(...), TRUNC(SYSDATE) + 1 ... in the select list).
struct Rewritten {
    std::string sql;
    std::vector<bool> dateColumns;
};
Rewritten rewriteQuery(const std::string& oracleSql, const RoutineRegistry& routines);

// Table name a schema-qualified name maps to: KOVRA_VEN.RECEPCAO_PRODUTO -> KOVRA_VEN__RECEPCAO_PRODUTO.
std::string mappedTableName(const std::string& schema, const std::string& table);

} // namespace kovra::sqlite
