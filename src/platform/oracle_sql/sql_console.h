#pragma once
// The engine's console (kovra-host sql DB): statements read from a stream, one per line, or
// blocks (BEGIN ..., DECLARE ..., CREATE TRIGGER ...) ended by a line holding '/'; each result set
// is written tab-separated with a header line, date-times as "dd/mm/yyyy hh:nn:ss", numbers with
// a decimal comma, NULL as an empty field. An error writes "line N: message" to err and the
// console goes on with the next statement.
#include "platform/db/connection.h"

#include <iosfwd>

namespace kovra::sqlite {

// Returns the number of statements that failed.
KOVRA_DB_API int runSqlConsole(db::Connection& conn, std::istream& in, std::ostream& out, std::ostream& err);

// One field as the console writes it.
KOVRA_DB_API std::string consoleField(const db::Value& v);

} // namespace kovra::sqlite
