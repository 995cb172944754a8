#pragma once
// Table functions (Oracle's pipelined functions) on the engine: each registered table function is
// an eponymous virtual table of the handle, its arguments hidden columns, so that the rewriter can
// turn "TABLE(SCHEMA.PKG.FN(a, b))" in a FROM list into "ORA_TF_SCHEMA__PKG__FN(a, b)". Internal
// to the engine.
#include "platform/oracle_sql/routines.h"
#include <string>

namespace kovra::sqlite {

class SqliteConnection;

// The engine's name of a table function ("KOVRA_VEN.PKG.FN" -> "ORA_TF_KOVRA_VEN__PKG__FN").
std::string tableFunctionModule(const std::string& registeredName);

// Gives the handle a module for every table function of the registry it has none for yet.
void registerTableFunctions(SqliteConnection& conn, const RoutineRegistry& registry);

} // namespace kovra::sqlite
