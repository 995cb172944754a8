// A database name read as libpq reads it: a connection string in either of libpq's forms opens
// the server, whatever keys it holds; any other name is a file's path. A string that carries a
// password is refused, and no refusal quotes the string.
#include "platform/db/errors.h"
#include "platform/engines/connector.h"

#include <gtest/gtest.h>

#include <string>

using namespace kovra;

namespace {

struct NameCase {
    const char* name;
    const char* database;
    bool server;
    const char* refused; // a text of the refusal, null when the name passes
};

const NameCase kNames[] = {
    {"KeyValueWithHost", "host=/run/db dbname=kovra", true, nullptr},
    {"KeyValueUserOnly", "user=kovra", true, nullptr},
    {"KeyValueDbnameOnly", "dbname=kovra", true, nullptr},
    {"KeyValueBlanksAroundEquals", "host = /run/db  dbname = kovra", true, nullptr},
    {"KeyValueQuotedValue", "dbname='kovra plant' user=kovra", true, nullptr},
    {"UriWithHost", "postgresql://kovra@db.local/kovra", true, nullptr},
    {"UriWithoutHost", "postgresql:///kovra", true, nullptr},
    {"ShortUriScheme", "postgres://kovra@/kovra?host=/run/db", true, nullptr},
    {"KeyValuePasswordFirst", "password=S3cr3tPW user=kovra", true, "carries a password"},
    {"KeyValuePasswordWithBlanks", "user = kovra password = S3cr3tPW", true, "carries a password"},
    {"KeyValuePasswordQuoted", "host=/run/db password='S3cr3tPW x'", true, "carries a password"},
    {"UriUserPassword", "postgresql://kovra:S3cr3tPW@db.local/kovra", true, "carries a password"},
    {"UriPasswordParameter", "postgresql:///kovra?password=S3cr3tPW", true, "carries a password"},
    {"KeyValueUnknownKey", "hots=/run/db passwrod=S3cr3tPW", true, "not one libpq reads"},
    {"KeyValueUnterminatedQuote", "user=kovra password='S3cr3tPW", true, "not one libpq reads"},
    {"KeyValueMissingEquals", "user=kovra S3cr3tPW", true, "not one libpq reads"},
    {"RelativeFile", "plant.db", false, nullptr},
    {"AbsoluteFile", "/var/lib/kovra/plant.db", false, nullptr},
    {"FileWithEqualsInPath", "/var/lib/kovra/a=b.db", false, nullptr},
    {"FileWithBlanks", "my plant.db", false, nullptr},
    {"MemoryDatabase", ":memory:", false, nullptr},
};

class ConnectionNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ConnectionNames, AreReadAsLibpqReadsThemAndNeverQuoted)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(engines::namesServer(c.database), c.server);
    try {
        engines::checkDatabaseName(c.database);
        EXPECT_EQ(c.refused, nullptr) << "passed";
    } catch (const DatabaseError& e) {
        const std::string text = e.what();
        ASSERT_NE(c.refused, nullptr) << text;
        EXPECT_NE(text.find(c.refused), std::string::npos) << text;
        EXPECT_EQ(text.find("S3cr3tPW"), std::string::npos) << text;
        EXPECT_EQ(text.find(c.database), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ConnectionNames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

} // namespace
