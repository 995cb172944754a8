#pragma once
// A plant database with the demo plant in a temporary folder, one per test; and the same on each
// engine (PlantDbOnEngines: a file of the embedded engine, a database of the test run's private
// server cluster), for the suites whose cases both plants must answer alike.
#include "session_fixture.h"
#include "support/engines.h"
#include "support/pg_database.h"
#include "template_database.h"

#include "plantdb/plantdb.h"
#include "plantdb/server.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace kovra::plantdb::test {

using kovra::test::show;

inline double number(const db::Value& v) { return v.number().value_or(-1e300); }

// The "ORA-nnnnn" code of an error text (the text itself when it holds none; "" for no error).
inline std::string oraCode(const std::string& error)
{
    auto p = error.find("ORA-");
    return p == std::string::npos ? error : error.substr(p, 9);
}

// The statements a plant test runs on its fixture's connection (`conn`): the rows, the first
// value, a count, and the error text of a statement ("" when it succeeded).
template <class Fixture, class Base>
class PlantStatements : public Base {
public:
    db::ResultSet q(const std::string& sql, const db::Params& p = {}) { return connection().execute(sql, p); }
    db::Value one(const std::string& sql, const db::Params& p = {})
    {
        auto r = q(sql, p);
        return r.rows.empty() ? db::Value() : r.rows[0][0];
    }
    std::int64_t count(const std::string& sql, const db::Params& p = {})
    {
        return static_cast<std::int64_t>(number(one(sql, p)));
    }
    std::string error(const std::string& sql, const db::Params& p = {})
    {
        try {
            connection().execute(sql, p);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

private:
    db::Connection& connection() { return *static_cast<Fixture*>(this)->conn; }
};

class PlantDb : public PlantStatements<PlantDb, ::testing::Test> {
    friend class PlantStatements<PlantDb, ::testing::Test>;

protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("plant.db").toStdString();
        kovra::test::TemplateDatabase::copyTo(
            "plant", [](const std::string& file) { createDatabase(file, true); }, path);
        conn = openPlantConnection(path);
        ASSERT_TRUE(conn);
    }

    QTemporaryDir dir;
    std::string path;
    std::shared_ptr<sqlite::SqliteConnection> conn;
};

using kovra::test::Engine;

// The demo plant on the test run's cluster: a template database made once per run and plant (its
// name follows the content of the plant's SQL files), copied for each test.
inline std::string serverPlantTemplate()
{
    static std::mutex mutex;
    static std::string name;
    std::lock_guard guard(mutex);
    if (!name.empty())
        return name;
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dataDir()))
        if (e.is_regular_file() && e.path().extension() == ".sql")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string all;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        all += f.filename().string() + "\n" + text.str();
    }
    char key[32];
    std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>{}(all));
    const std::string wanted = std::string("kovra_plant_") + key;
    auto& cluster = kovra::test::PgCluster::instance();
    auto admin = postgres::PgConnection::open(cluster.conninfo("postgres"), postgres::PgConnection::Setup::None);
    admin->executeNative("SELECT pg_advisory_lock(4215003)"); // the processes of the run take turns
    try {
        if (admin->execute("SELECT 1 FROM pg_database WHERE datname = :N", {{"N", wanted}}).rows.empty()) {
            kovra::test::PgTestDatabase building;
            CreateOptions options;
            options.demo = true;
            options.createUsers = false;
            createServerDatabase(building.conninfo(), options); // its session ends here
            admin->executeNative("ALTER DATABASE " + building.name() + " RENAME TO " + wanted);
        }
    } catch (...) {
        admin->executeNative("SELECT pg_advisory_unlock(4215003)");
        throw;
    }
    admin->executeNative("SELECT pg_advisory_unlock(4215003)");
    name = wanted;
    return name;
}

class PlantDbOnEngines : public PlantStatements<PlantDbOnEngines, ::testing::TestWithParam<Engine>> {
    friend class PlantStatements<PlantDbOnEngines, ::testing::TestWithParam<Engine>>;

protected:
    void SetUp() override
    {
        if (server()) {
            database = std::make_unique<kovra::test::PgTestDatabase>(serverPlantTemplate());
            pg = openServerPlant(database->conninfo());
            conn = pg;
            return;
        }
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("plant.db").toStdString();
        kovra::test::TemplateDatabase::copyTo(
            "plant", [](const std::string& file) { createDatabase(file, true); }, path);
        embedded = openPlantConnection(path);
        conn = embedded;
    }
    void TearDown() override
    {
        conn.reset();
        pg.reset();
        embedded.reset();
        database.reset();
    }
    bool server() const { return GetParam() == Engine::Postgres; }

    // The session's plant user (what a logon makes it).
    void setUser(const std::string& user)
    {
        if (server())
            setServerUser(*pg, user);
        else
            sqlite::OracleDialect::setUser(*embedded, user);
    }
    // A package variable of the session (PKG.V_NAME).
    void setPackageVariable(const std::string& name, const db::Value& value)
    {
        if (server())
            setServerPackageVariable(*pg, name, value);
        else
            sqlite::OracleDialect::setPackageVariable(*embedded, name, value);
    }
    // The clock of SYSDATE: the statements' (both engines) and the server routines' own.
    void setClock(double days)
    {
        clock.reset(); // the clock before it comes back first
        clock = std::make_unique<db::ScopedClock>([days] { return days; });
        if (!server())
            return;
        const auto p = db::decodeDateTime(db::DateTime{days});
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
        q("SELECT set_config('kovra.relogio', :T, false) FROM DUAL", {{"T", std::string(text)}});
    }

    QTemporaryDir dir;
    std::string path;
    std::shared_ptr<db::Connection> conn;
    std::shared_ptr<sqlite::SqliteConnection> embedded;
    std::shared_ptr<postgres::PgConnection> pg;
    std::unique_ptr<kovra::test::PgTestDatabase> database;
    std::unique_ptr<db::ScopedClock> clock;
};

// A suite over PlantDbOnEngines, once per engine (Engines/Suite.Case/Sqlite, .../Postgres).
#define KOVRA_PLANTDB_ON_EVERY_ENGINE(Suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(kovra::test::kEngines), kovra::test::engineParamName)

} // namespace kovra::plantdb::test
