/*
 * Sorts a command's target into server or file and opens it: a connection string goes through the
 * password check before anything connects, and a plain path has to name an existing file.
 */
#include "plant_target.h"

#include "plantdb/plantdb.h"
#include "plantdb/server.h"
#include "platform/db/errors.h"
#include "platform/engines/connector.h"

#include <filesystem>
#include <stdexcept>

namespace kovra::host {

bool isServerTarget(const std::string& target) { return plantdb::isServerDatabase(target); }

void refusePasswordOnCommandLine(const std::string& target)
{
    try {
        engines::checkDatabaseName(target);
    } catch (const DatabaseError& e) {
        throw std::runtime_error(e.what());
    }
}

std::shared_ptr<db::Connection> openPlant(const std::string& target)
{
    if (isServerTarget(target)) {
        refusePasswordOnCommandLine(target);
        return plantdb::openServerPlant(target);
    }
    // rfind from position 0 can match only at the start, so this is a prefix test: "file:plant.db"
    // skips the existence check below, "data/file:x" does not.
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
    connection.setUser(user);
}

} // namespace kovra::host
