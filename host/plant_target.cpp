#include "plant_target.h"

#include "plantdb/plantdb.h"
#include "plantdb/server.h"
#include "platform/postgres/pg_connection.h"
#include "platform/sqlite/oracle_dialect.h"

#include <libpq-fe.h>

#include <filesystem>
#include <stdexcept>

namespace kovra::host {

namespace {

// Whether libpq would take a password from the string itself (its "password" key, or the
// "user:password@" of the URI form, which libpq reads as that key).
bool carriesPassword(const std::string& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (!options) {
        // Not readable: libpq refuses it at the connection with its own message; the error text
        // may quote the string, so it is not passed on.
        if (error)
            PQfreemem(error);
        return false;
    }
    bool found = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val)
            found = true;
    PQconninfoFree(options);
    return found;
}

} // namespace

bool isServerTarget(const std::string& target) { return plantdb::isServerDatabase(target); }

void refusePasswordOnCommandLine(const std::string& target)
{
    if (isServerTarget(target) && carriesPassword(target))
        throw std::runtime_error("the connection string carries a password: give it in PGPASSWORD or the "
                                 ".pgpass file (PGPASSFILE), never on the command line");
}

std::shared_ptr<db::Connection> openPlant(const std::string& target)
{
    if (isServerTarget(target)) {
        refusePasswordOnCommandLine(target);
        return plantdb::openServerPlant(target);
    }
    const bool named = target == ":memory:" || target.rfind("file:", 0) == 0;
    std::error_code ec;
    if (!named && !std::filesystem::is_regular_file(target, ec))
        throw std::runtime_error("no database file " + target + " (create one with: kovra-host init-db " + target +
                                 " --demo)");
    return plantdb::openPlantConnection(target);
}

void setPlantUser(db::Connection& connection, const std::string& user)
{
    if (user.empty())
        return;
    if (auto* embedded = dynamic_cast<sqlite::SqliteConnection*>(&connection)) {
        sqlite::OracleDialect::setUser(*embedded, user);
        return;
    }
    if (auto* server = dynamic_cast<postgres::PgConnection*>(&connection)) {
        plantdb::setServerUser(*server, user);
        return;
    }
    throw std::runtime_error("not a plant connection");
}

} // namespace kovra::host
