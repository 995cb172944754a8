// The one opener of a command's plant: a file that must exist, or a server's connection string
// that must not carry its password.
#include "plant_target.h"

#include "support/pg_database.h"

#include <gtest/gtest.h>

#include <string>

using namespace kovra;

namespace {

// Refused before anything connects or is created, the password never in the message.
TEST(PlantTarget, RefusesAPasswordOnTheCommandLineAndAMissingFile)
{
    struct Case {
        const char* name;
        std::string target;
        const char* says;
    } cases[] = {
        {"URI with user:password", "postgresql://kovra:Segredo-9@127.0.0.1:1/kovra", "carries a password"},
        {"key=value password", "host=/nao/existe dbname=kovra password=Segredo-9", "carries a password"},
        {"URI password parameter", "postgresql:///kovra?host=/nao/existe&password=Segredo-9", "carries a password"},
        {"missing file", "/nao/existe/plant.db", "no database file /nao/existe/plant.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            host::openPlant(c.target);
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            EXPECT_EQ(text.find("Segredo-9"), std::string::npos) << text;
        }
    }
    EXPECT_TRUE(host::isServerTarget("host=/run/db dbname=kovra"));
    EXPECT_FALSE(host::isServerTarget("plant.db"));
}

// A connection string without a password opens the server, the password from the pgpass file.
TEST(PlantTarget, OpensTheServerWithThePasswordFromThePgpassFile)
{
    test::PgTestDatabase database;
    auto conn = host::openPlant(database.conninfo());
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->execute("SELECT 1 + 1 FROM DUAL").rows.at(0).at(0).number(), 2.0);
}

} // namespace
