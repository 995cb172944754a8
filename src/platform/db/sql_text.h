#pragma once
// Reading statement texts without a SQL parser: ":name" parameters outside string literals,
// quoted identifiers and comments (":=" and "::" are not parameters), and the statements of an
// update object's lines.
#include "platform/db/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace kovra::db {

// Parameter names in order of first appearance, without the colon; a name used twice (in any
// case) is listed once, spelled as it first appears. ":1" is the positional parameter "1".
KOVRA_DB_API std::vector<std::string> sqlParamNames(std::string_view sql);

// True when the text holds nothing but blanks and comments (such a statement is not run).
KOVRA_DB_API bool sqlIsBlank(std::string_view sql);

// Groups lines into statements: a line whose first word is INSERT, UPDATE, DELETE, MERGE, CALL,
// BEGIN or DECLARE starts a new statement, any other line continues the one before; a BEGIN or
// DECLARE block runs up to its closing "END;" line. Statements that are only comments are kept
// (sqlIsBlank tells them).
KOVRA_DB_API std::vector<std::string> sqlStatements(const std::vector<std::string>& lines);

} // namespace kovra::db
