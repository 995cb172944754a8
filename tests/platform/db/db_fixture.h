#pragma once
// A session "Data_Base" on a fresh database file in a private folder.
#include "session_fixture.h"

#include "platform/db/query.h"
#include "platform/sqlite/sqlite_connection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace kovra::db::test {

class DbTest : public kovra::test::SessionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("plant.db").toStdString();
        session = registerSession(sqlite::SqliteConnection::open(path));
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        session.reset();
    }
    void exec(const std::string& sql, const Params& p = {}) { session->execute(sql, p); }
    std::int64_t count(const std::string& sql, const Params& p = {})
    {
        auto rs = session->execute(sql, p);
        return std::get<std::int64_t>(rs.rows.at(0).at(0).storage());
    }

    QTemporaryDir dir;
    std::string path;
    std::shared_ptr<Session> session;
};

} // namespace kovra::db::test
