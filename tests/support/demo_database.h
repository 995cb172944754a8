#pragma once
// A fresh copy of the demo plant database per test, opened as the host opens it.
#include "session_fixture.h"

#include "plantdb/plantdb.h"
#include "platform/db/query.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>

namespace kovra::test {

// Password of the demo users (KOVRA, SUPERVISOR) in the test databases.
inline constexpr const char* kDemoPassword = "segredo-do-banco";

class DemoDatabase : public SessionFixture {
protected:
    static std::string& templatePath()
    {
        static std::string path;
        return path;
    }
    static QTemporaryDir& folder()
    {
        static QTemporaryDir dir;
        return dir;
    }

    static void SetUpTestSuite()
    {
        if (!templatePath().empty())
            return;
        const std::string path = QDir(folder().path()).filePath("demo-template.db").toStdString();
        plantdb::CreateOptions options;
        options.demo = true;
        options.demoPassword = kDemoPassword;
        plantdb::createDatabase(path, options);
        templatePath() = path;
    }

    void SetUp() override
    {
        ASSERT_FALSE(templatePath().empty()) << "the demo database could not be created";
        static int n = 0;
        path = QDir(folder().path()).filePath(QString("demo-%1.db").arg(++n)).toStdString();
        namespace fs = std::filesystem;
        fs::copy_file(templatePath(), path);
        if (fs::exists(templatePath() + "-seq"))
            fs::copy_file(templatePath() + "-seq", path + "-seq");
        connection = plantdb::openPlantConnection(path);
    }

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
