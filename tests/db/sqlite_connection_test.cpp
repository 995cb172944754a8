/*
 * Checks how a SQLite connection binds named parameters and types its result columns, with each
 * test on its own in-memory database.
 */
#include "platform/sqlite/sqlite_connection.h"

#include <gtest/gtest.h>

using namespace kovra;
using kovra::sqlite::SqliteConnection;

TEST(SqliteConnection, BindsRepeatedNamesAndEmptyTextAsNull)
{
    auto c = SqliteConnection::open(":memory:");
    c->executeNative("CREATE TABLE t (a NUMBER(10), b VARCHAR2(10), d DATE)");
    c->executeNative("INSERT INTO t VALUES (:x, :s, :x)", {{"X", 7}, {"s", ""}});
    // One entry named "x" fills both :x and :X, so the row matches on a = 7 and d = 7 together.
    auto rs = c->executeNative("SELECT a, b, d FROM t WHERE a = :x AND d = :X", {{"x", 7}});
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0], db::Value(7));
    EXPECT_TRUE(rs.rows[0][1].isNull());
    EXPECT_EQ(rs.rows[0][2], db::Value(db::DateTime{7}));
    EXPECT_EQ(rs.columns[2].type, db::FieldType::DateTime);
}

TEST(SqliteConnection, MissingParameterIsAnError)
{
    auto c = SqliteConnection::open(":memory:");
    EXPECT_THROW(c->executeNative("SELECT :a"), DatabaseError);
}
