#pragma once
// A plant database with the demo plant in a temporary folder, one per test.
#include "session_fixture.h"
#include "template_database.h"

#include "plantdb/plantdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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

class PlantDb : public ::testing::Test {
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

    db::ResultSet q(const std::string& sql, const db::Params& p = {}) { return conn->execute(sql, p); }
    db::Value one(const std::string& sql, const db::Params& p = {})
    {
        auto r = q(sql, p);
        return r.rows.empty() ? db::Value() : r.rows[0][0];
    }
    std::int64_t count(const std::string& sql, const db::Params& p = {})
    {
        return static_cast<std::int64_t>(number(one(sql, p)));
    }
    // Runs a statement and returns the error text ("" when it succeeded).
    std::string error(const std::string& sql, const db::Params& p = {})
    {
        try {
            conn->execute(sql, p);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    QTemporaryDir dir;
    std::string path;
    std::shared_ptr<sqlite::SqliteConnection> conn;
};

} // namespace kovra::plantdb::test
