// kovra-host run: the host's side of a session with the library. Opens the plant database,
// writes the session rows for the chosen user, company and language, loads the library, hands it
// the host's session (DBSync), and unloads it (LibExit) at the end.
#include "command_run.h"
#include "commands.h"
#include "extension_library.h"
#include "plant_target.h"
#include "plantdb/plantdb.h"
#include "platform/db/query.h"
#include "platform/db/session.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

namespace kovra::host {
namespace {

struct RunOptions {
    std::string database;
    std::string user;
    std::string company = "1";
    std::string language = "1";
};

const std::vector<OptionSpec> kOptions{
    {"--user", "USER", "the plant's user; its password comes from KOVRA_DB_PASSWORD", true},
    {"--company", "N", "the company of the session (1 when not given)"},
    {"--language", "1|2|3", "the session's language (1 when not given)"},
};

RunOptions parse(const std::vector<std::string>& args)
{
    const Options given = parseOptions(args, kOptions);
    if (given.positional.size() > 1)
        throw UsageError("unexpected argument " + given.positional[1]);
    if (given.positional.empty())
        throw UsageError("give the database DB");
    RunOptions o;
    o.database = given.positional[0];
    o.user = given.value("--user");
    o.company = given.value("--company", o.company);
    o.language = given.value("--language", o.language);
    if (o.user.empty())
        throw UsageError("--user is required");
    return o;
}

void writeSessionRows(db::Session& session, const RunOptions& o)
{
    std::vector<std::pair<std::string, std::string>> rows{
        {"SERVER NAME", o.database}, {"USER NAME", o.user}, {"DEFAULT COMPANY", o.company}, {"LANGUAGE", o.language}};
    // The password travels in the session rows as the handshake has it; it is never printed.
    if (const char* pw = std::getenv("KOVRA_DB_PASSWORD"))
        rows.emplace_back("PASSWORD", pw);
    db::Query q(session.shared_from_this());
    q.setSql({"insert into kovra.kovra_session (name, c_value, n_value) values (:name, :c_value, :n_value)"});
    int order = 1;
    for (const auto& [name, value] : rows) {
        q.paramByName("name").setAsString("*BDE*" + name);
        q.paramByName("c_value").setAsString(value);
        q.paramByName("n_value").setAsInteger(order++);
        q.execSql();
    }
}

int run(const std::vector<std::string>& args)
{
    const RunOptions o = parse(args);
    CommandRun execucao;

    auto connection = openPlant(o.database);
    // The host logs its user in: the password from the deployment must be the user's own.
    const char* pw = std::getenv("KOVRA_DB_PASSWORD");
    if (!pw || !*pw)
        throw std::runtime_error("no password for user " + o.user + ": set KOVRA_DB_PASSWORD");
    if (!plantdb::authenticate(*connection, o.user, pw))
        throw std::runtime_error("user " + o.user + ": wrong password or inactive user");
    setPlantUser(*connection, o.user);
    auto session = execucao.hold(db::Session::create("KovraHost", connection));
    {
        db::Query q(session);
        q.setSql({"BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;"});
        q.paramByName("empresa").setAsString(o.company);
        q.execSql();
    }
    writeSessionRows(*session, o);

    ExtensionLibrary library(ExtensionLibrary::defaultPath());
    library.dbSync(*session);

    // What the library adopted: the same connection, the parameters, and no session rows left.
    auto dataBase = db::Session::byAlias(db::kDataBase);
    const bool shared = dataBase->connection() == session->connection();
    const auto left = session->execute("select count(*) from kovra.kovra_session where name like '*BDE*%'");
    std::cout << "DBSync: Data_Base " << (shared ? "shares" : "does NOT share") << " the host's session\n";
    for (const auto& line : dataBase->params()) {
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq);
        std::cout << "  " << (key == "PASSWORD" ? key + "=********" : line) << "\n";
    }
    std::cout << "  session rows left: " << std::get<std::int64_t>(left.rows.at(0).at(0).storage()) << "\n";

    library.exit();
    std::cout << "LibExit: done\n";
    return shared ? 0 : 1;
}

Command cmd{"run", "DB",
            "load the library on DB's session (DBSync, then LibExit); DB: a file or a postgresql:// string", kOptions,
            &run};

} // namespace
} // namespace kovra::host
