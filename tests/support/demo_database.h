#pragma once
// A fresh copy of the demo plant database per test, opened as the host opens it.
#include "session_fixture.h"
#include "template_database.h"

#include "plantdb/plantdb.h"
#include "platform/db/query.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kovra::test {

// Password of the demo users (KOVRA, SUPERVISOR) in the test databases.
inline constexpr const char* kDemoPassword = "segredo-do-banco";

// Makes the demo plant in a new database file (the builder of the "demo" template).
inline void buildDemoPlant(const std::string& file)
{
    plantdb::CreateOptions options;
    options.demo = true;
    options.demoPassword = kDemoPassword;
    plantdb::createDatabase(file, options);
}

class DemoDatabase : public SessionFixture {
protected:
    // Built before any test of the suite moves the temporary folder.
    static void SetUpTestSuite() { TemplateDatabase::prepare("demo", build); }

    void SetUp() override
    {
        path = TemplateDatabase::copy("demo", build);
        connection = plantdb::openPlantConnection(path);
    }

    static void build(const std::string& file) { buildDemoPlant(file); }

    void TearDown() override
    {
        SessionFixture::TearDown();
        connection.reset();
    }

    // A session on the test's connection, registered under alias until the test ends.
    std::shared_ptr<db::Session> session(const std::string& alias) { return registerSession(connection, alias); }

    db::Value scalar(const std::string& sql, const db::Params& params = {})
    {
        auto rs = connection->execute(sql, params);
        if (rs.rows.empty() || rs.rows[0].empty())
            return {};
        return rs.rows[0][0];
    }

    std::string path;
    std::shared_ptr<sqlite::SqliteConnection> connection;
};

} // namespace kovra::test
