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

RunOptions parse(const std::vector<std::string>& args)
{
    RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw std::invalid_argument("missing value after " + a);
            return args[++i];
        };
        if (a == "--user")
            o.user = value();
        else if (a == "--company")
            o.company = value();
        else if (a == "--language")
            o.language = value();
        else if (!a.empty() && a[0] == '-')
            throw std::invalid_argument("unknown option " + a);
        else if (o.database.empty())
            o.database = a;
        else
            throw std::invalid_argument("unexpected argument " + a);
    }
    if (o.database.empty())
        throw std::invalid_argument("usage: kovra-host run DB --user USER [--company N] [--language 1|2|3]");
    if (o.user.empty())
        throw std::invalid_argument("--user is required");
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

Command cmd{"run",
            "run DB --user USER [--company N] [--language 1|2|3]   (DB: a file or a postgresql:// string)\n"
            "                        load the library on DB's session (DBSync, then LibExit); the user's\n"
            "                        password comes from KOVRA_DB_PASSWORD",
            &run};

} // namespace
} // namespace kovra::host
