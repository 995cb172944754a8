/*
 * Routes a database name to the PostgreSQL server or the embedded engine by the name's form alone,
 * after refusing a connection string that carries a password.
 */
#include "platform/engines/connector.h"

#include "platform/db/errors.h"
#include "platform/postgres/pg_connection.h"
#include "platform/sqlite/oracle_dialect.h"

namespace kovra::engines {

bool namesServer(const std::string& name) { return postgres::PgConnection::isConnectionString(name); }

void checkDatabaseName(const std::string& name)
{
    if (namesServer(name) && postgres::PgConnection::carriesPassword(name))
        throw DatabaseError("the connection string carries a password: give it in PGPASSWORD or the .pgpass file "
                            "(PGPASSFILE), never in the connection string");
}

std::shared_ptr<db::Connection> connect(const std::string& name, std::shared_ptr<sqlite::RoutineRegistry> routines)
{
    checkDatabaseName(name);
    // The routines go only to the embedded engine; a server connection ignores them.
    if (namesServer(name))
        return postgres::PgConnection::open(name);
    return sqlite::openOracle(name, std::move(routines));
}

} // namespace kovra::engines
