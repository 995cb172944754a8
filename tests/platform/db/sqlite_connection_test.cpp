/*
 * Checks the SQLite connection below the session layer, each test on its own in-memory database.
 * The tests cover how named parameters are bound, how declared column types shape the values read
 * back, and how cached statements survive re-entrant use.
 */
#include "platform/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace kovra;
using kovra::sqlite::SqliteConnection;

TEST(SqliteConnection, BindsRepeatedNamesAndEmptyTextAsNull)
{
    auto c = SqliteConnection::open(":memory:");
    c->executeNative("CREATE TABLE t (a NUMBER(10), b VARCHAR2(10), d DATE)");
    // One value "X" fills both :x places, whatever the case of the name, and the empty text is
    // stored as NULL.
    c->executeNative("INSERT INTO t VALUES (:x, :s, :x)", {{"X", 7}, {"s", ""}});
    auto rs = c->executeNative("SELECT a, b, d FROM t WHERE a = :x AND d = :X", {{"x", 7}});
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0], db::Value(7));
    EXPECT_TRUE(rs.rows[0][1].isNull());
    // The same 7 comes back as a DateTime here because the column is declared DATE.
    EXPECT_EQ(rs.rows[0][2], db::Value(db::DateTime{7}));
    EXPECT_EQ(rs.columns[2].type, db::FieldType::DateTime);
}

TEST(SqliteConnection, MissingParameterIsAnError)
{
    auto c = SqliteConnection::open(":memory:");
    // A parameter without a value throws; it is not bound as NULL.
    EXPECT_THROW(c->executeNative("SELECT :a"), DatabaseError);
}

// A function evaluated while a cached statement steps may run so many other statements that the
// statement cache fills up: the stepping statement must survive the cache being trimmed.
TEST(SqliteConnection, StatementCacheKeepsAStatementThatIsStepping)
{
    auto c = SqliteConnection::open(":memory:");
    c->executeNative("CREATE TABLE t (n INTEGER)");
    for (int i = 1; i <= 3; ++i)
        c->executeNative("INSERT INTO t VALUES (:n)", {{"n", i}});
    auto manyStatements = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        // The connection comes back from the user-data pointer given at registration.
        auto* conn = static_cast<SqliteConnection*>(sqlite3_user_data(ctx));
        std::int64_t n = sqlite3_value_int64(argv[0]);
        // Putting k into the text makes 300 different statements, while n stays a parameter.
        for (int k = 0; k < 300; ++k)
            conn->executeNative("SELECT " + std::to_string(k) + " + :n", {{"n", n}});
        sqlite3_result_int64(ctx, n * 10);
    };
    ASSERT_EQ(sqlite3_create_function_v2(c->handle(), "MANY", 1, SQLITE_UTF8, c.get(), manyStatements, nullptr, nullptr,
                                         nullptr),
              SQLITE_OK);
    auto rs = c->executeNative("SELECT MANY(n) FROM t ORDER BY n");
    ASSERT_EQ(rs.rows.size(), 3u);
    // The third row has n = 3, so 3 * 10 = 30.
    EXPECT_EQ(rs.rows[2][0], db::Value(30));
    // And the statement is still usable from the cache afterwards.
    EXPECT_EQ(c->executeNative("SELECT MANY(n) FROM t ORDER BY n").rows.size(), 3u);
}
