#include "platform/sqlite/oracle_dialect.h"

#include "platform/sqlite/oracle_text.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace kovra::sqlite {

namespace {

struct ConnState {
    std::map<std::string, db::Value> packageVars;
};

ConnState& state(SqliteConnection& conn)
{
    auto& slot = conn.dialectState();
    if (!slot)
        slot = std::make_shared<ConnState>();
    return *static_cast<ConnState*>(slot.get());
}

std::string varKey(const std::string& name)
{
    std::string key = oracle::upper(name);
    auto dot = key.find('.');
    if (dot != std::string::npos && key.find('.', dot + 1) != std::string::npos && oracle::isSchema(key.substr(0, dot)))
        key.erase(0, dot + 1);
    return key;
}

} // namespace

struct OracleDialect::Impl {
    std::function<double()> clock;
};

OracleDialect::OracleDialect(std::shared_ptr<RoutineRegistry> registry)
    : registry_(registry ? std::move(registry) : std::make_shared<RoutineRegistry>()), d_(std::make_unique<Impl>())
{
}

OracleDialect::~OracleDialect() = default;

void OracleDialect::attach(SqliteConnection& conn) { state(conn); }

db::ResultSet OracleDialect::execute(SqliteConnection& conn, const std::string& sql, const db::Params& params)
{
    return conn.executeNative(translate(sql), params);
}

std::string OracleDialect::translate(const std::string& sql) const { return sql; }

db::Value OracleDialect::packageVariable(SqliteConnection& conn, const std::string& name)
{
    auto& vars = state(conn).packageVars;
    auto it = vars.find(varKey(name));
    return it == vars.end() ? db::Value() : it->second;
}

void OracleDialect::setPackageVariable(SqliteConnection& conn, const std::string& name, const db::Value& v)
{
    state(conn).packageVars[varKey(name)] = v;
}

void OracleDialect::setClock(std::function<double()> nowDays) { d_->clock = std::move(nowDays); }
double OracleDialect::now() const { return d_->clock ? d_->clock() : oracle::localNow(); }

std::shared_ptr<SqliteConnection> openOracle(const std::string& path, std::shared_ptr<RoutineRegistry> registry)
{
    return SqliteConnection::open(path, std::make_shared<OracleDialect>(std::move(registry)));
}

std::vector<std::string> splitScript(const std::string& text) { return {text}; }

void runScript(db::Connection& conn, const std::string& text)
{
    for (const auto& st : splitScript(text))
        conn.execute(st);
}

void runScriptFile(db::Connection& conn, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DatabaseError("cannot read script " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    runScript(conn, ss.str());
}

ReadOnlyScope::ReadOnlyScope(SqliteConnection& conn) : conn_(conn), previous_(conn.readOnly()) { conn.setReadOnly(true); }
ReadOnlyScope::~ReadOnlyScope() { conn_.setReadOnly(previous_); }

} // namespace kovra::sqlite
