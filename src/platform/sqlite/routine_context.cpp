// What a routine reads and sets of its session that the embedded engine keeps: package variables
// and NLS settings, in the Oracle dialect's state of the connection (the dialect builds every
// routine context on one of its own connections).
#include "platform/oracle_sql/routines.h"

#include "platform/db/errors.h"
#include "platform/oracle_sql/oracle_text.h"
#include "platform/sqlite/dialect_state.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/text/text.h"

namespace kovra::sqlite {

namespace {
SqliteConnection& embedded(db::Connection& conn) { return static_cast<SqliteConnection&>(conn); }
} // namespace

db::Value RoutineContext::packageVariable(const std::string& name) const
{
    return OracleDialect::packageVariable(embedded(conn_), name);
}

void RoutineContext::setPackageVariable(const std::string& name, const db::Value& v) const
{
    OracleDialect::setPackageVariable(embedded(conn_), name, v);
}

void RoutineContext::setNls(const std::string& parameter, const std::string& value) const
{
    auto& nls = dialectState(embedded(conn_)).nls;
    oracle::Nls next = nls;
    const std::string p = text::upperAscii(oracle::trimmed(parameter));
    if (p == "NLS_NUMERIC_CHARACTERS")
        oracle::numericCharacters(value, next);
    else if (p == "NLS_DATE_LANGUAGE")
        next.language = oracle::dateLanguage(value);
    else if (p == "NLS_DATE_FORMAT") {
        next.dateFormat = oracle::trimmed(value);
        if (next.dateFormat.empty())
            throw DatabaseError("ORA-01821: date format not recognized");
        oracle::formatDate(45000.5, next.dateFormat); // ORA-01821 for a mask that is none
    } else
        throw DatabaseError("ORA-12705: Cannot access NLS data files or invalid environment specified: " + parameter);
    nls = next;
}

} // namespace kovra::sqlite
