#pragma once
// A session "Data_Base" on a fresh database of the engine the test runs on: a file in a private
// folder for the embedded engine, a new database of the test run's private cluster for the server.
#include "session_fixture.h"
#include "support/engines.h"
#include "support/pg_database.h"

#include "platform/db/query.h"
#include "platform/sqlite/sqlite_connection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace kovra::db::test {

using kovra::test::Engine;

class DbTest : public kovra::test::SessionFixture, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (GetParam() == Engine::Postgres) {
            server = std::make_unique<kovra::test::PgTestDatabase>();
            session = registerSession(server->open());
            return;
        }
        path = dir.filePath("plant.db").toStdString();
        session = registerSession(sqlite::SqliteConnection::open(path));
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        session.reset();
        server.reset();
    }
    // A second, independent connection on the same database.
    std::shared_ptr<Connection> otherConnection() { return session->connection()->openSibling(); }
    void exec(const std::string& sql, const Params& p = {}) { session->execute(sql, p); }
    std::int64_t count(const std::string& sql, const Params& p = {})
    {
        auto rs = session->execute(sql, p);
        return std::get<std::int64_t>(rs.rows.at(0).at(0).storage());
    }

    QTemporaryDir dir;
    std::string path;
    std::shared_ptr<Session> session;
    std::unique_ptr<kovra::test::PgTestDatabase> server;
};

// The tests of a suite over DbTest, once per engine (Sqlite/..., Postgres/...).
#define KOVRA_DB_TEST_ON_EVERY_ENGINE(Suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(kovra::test::kEngines), kovra::test::engineParamName)

} // namespace kovra::db::test
