/*
 * Exercises Query against a small product table: parameters, field types and text, cursor moves,
 * cached and direct edits, events and listeners. A typical editing test opens the products,
 * changes fields between edit or insert and post, and then compares the query's rows with what a
 * separate count or select finds in the database. With cached updates a post stays in memory until
 * applyUpdates sends it, and the change remains pending until commitUpdates or cancelUpdates
 * settles it. Positions given to moveTo and read from recNo count from 1, while valueAt and the
 * rows reported to listeners count from 0.
 */
#include "db_fixture.h"

#include "platform/db/datetime.h"
#include "platform/text/text.h"

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::db;
using kovra::db::test::DbTest;

namespace {

class QueryTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("CREATE TABLE produto (id NUMBER(10) PRIMARY KEY, descricao VARCHAR2(40), peso NUMBER(12,3), "
             "data_validade DATE)");
        // Row 1 is the only one with a date, which lets the date tests expect exactly one value.
        exec("INSERT INTO produto VALUES (1, 'ALCATRA', 12.5, :d)", {{"d", makeDateTime(2024, 3, 1)}});
        // The weight 3 is whole on purpose of the tests that compare an integer from the engine
        // with a float typed by the operator.
        exec("INSERT INTO produto VALUES (2, 'PICANHA', 3, NULL)");
        exec("INSERT INTO produto VALUES (3, 'MAMINHA', 7.25, NULL)");
    }

    // Statements whose parameters are filled from the fields of the same name; the OLD_ prefix
    // asks for the value as fetched. The update looks for the old description as well as the old
    // key, so a row renamed by someone else no longer matches. The date column is not written by
    // any of them.
    std::shared_ptr<UpdateSql> productUpdates()
    {
        auto u = std::make_shared<UpdateSql>();
        u->insertSql = {"INSERT INTO produto (id, descricao, peso)", "VALUES (:ID, :DESCRICAO, :PESO)"};
        u->modifySql = {"UPDATE produto SET id = :ID, descricao = :DESCRICAO, peso = :PESO",
                        "WHERE id = :OLD_ID AND descricao = :OLD_DESCRICAO"};
        u->deleteSql = {"DELETE FROM produto WHERE id = :OLD_ID"};
        return u;
    }

    // q opened on the products with their update object, caching its edits or writing them through.
    void openProducts(Query& q, bool cached)
    {
        // The mode and the update object are set before the open, so the query is ready for
        // editing as soon as it has rows.
        q.cachedUpdates = cached;
        q.setUpdateObject(productUpdates());
        q.setSql({"SELECT id, descricao, peso FROM produto ORDER BY id"});
        q.open();
    }
};

TEST_P(QueryTest, ParameterUsedTwiceIsOneParameter)
{
    Query q;
    // Names match in any case, so :lim and :LIM share one parameter, which keeps the spelling met
    // first. With the value 2, rows 2 (weight 3) and 3 (weight 7.25) pass both conditions.
    q.setSql({"SELECT id FROM produto", "WHERE id >= :lim AND peso > :LIM", "ORDER BY id"});
    ASSERT_EQ(q.params().size(), 1u);
    EXPECT_EQ(q.params()[0].name(), "lim");
    q.paramByName("Lim").setAsInteger(2);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 2);
}

// Empty text is stored as NULL on each engine, as an Oracle-style database does, while a single
// space is kept as text. The cases run through one prepared object, so a value left over from the
// previous round would also show up here.
TEST_P(QueryTest, NullAndEmptyTextBindAsNull)
{
    Query ins;
    ins.setSql({"INSERT INTO produto (id, descricao) VALUES (:id, :descricao)"});
    struct Case {
        int id;
        Value bound;
        bool storedNull;
    } cases[] = {{10, Value(), true}, {11, Value(""), true}, {12, Value(" "), false}, {13, Value("X"), false}};
    for (const auto& c : cases) {
        ins.paramByName("id").value = c.id;
        ins.paramByName("descricao").value = c.bound;
        ins.execSql();
        EXPECT_EQ(ins.rowsAffected(), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE id = :i AND descricao IS NULL", {{"i", c.id}}),
                  c.storedNull ? 1 : 0)
            << c.id;
    }
    // A typed empty text is NULL too, whatever the type.
    Query q;
    q.setSql({"SELECT COUNT(*) N FROM produto WHERE :p IS NULL"});
    q.paramByName("p").setAsString("");
    q.open();
    // The condition does not depend on the row, so if the bound text counts as NULL the whole
    // table is counted: three rows from the fixture and four inserted above.
    EXPECT_EQ(q.field(0).asInteger(), 4 + 3);
}

TEST_P(QueryTest, ParametersInLiteralsCommentsAndAssignmentsAreNotParameters)
{
    Query q;
    // The first line ends inside a line comment, so the parameters of the second are found only if
    // the lines are joined with a line break. Names in a literal, a quoted identifier or either
    // kind of comment are skipped, as is the one after a doubled quote, which does not end its
    // literal.
    q.setSql({"SELECT ':no' A, \"X:y\" FROM (SELECT 1 \"X:y\") -- :nor",
              "/* :neither */ WHERE :yes = :1 AND 'it''s :lit' IS NOT NULL"});
    std::vector<std::string> names;
    for (auto& p : q.params())
        names.push_back(p.name());
    EXPECT_EQ(names, (std::vector<std::string>{"yes", "1"}));
    // The colon of an assignment and the double colon before b introduce no parameter, which
    // leaves :a alone.
    q.setSql({"BEGIN x := :a; y := a::b; END;"});
    ASSERT_EQ(q.params().size(), 1u);
    EXPECT_EQ(q.params()[0].name(), "a");
}

// Numbered placeholders are ordinary parameters whose names are digits, listed in the order they
// appear in the text.
TEST_P(QueryTest, PositionalParameters)
{
    Query q;
    q.setSql({"SELECT descricao FROM produto WHERE id = :1 OR id = :2 ORDER BY id"});
    ASSERT_EQ(q.params().size(), 2u);
    q.params()[0].setAsInteger(3);
    q.params()[1].setAsString("1");
    // The value is text but the declared type is Integer, so it must be converted for the
    // comparison with id. Rows 1 and 3 match, and the ORDER BY puts row 1 first although its
    // parameter comes second.
    q.params()[1].dataType = FieldType::Integer;
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(0).asString(), "ALCATRA");
}

// A new statement rebuilds the parameter list but carries over the value of a name it still uses,
// whatever its case: :id set to 3 is still 3 as :ID. The new :d starts as NULL, and asking for an
// unknown name throws.
TEST_P(QueryTest, ParameterValuesSurviveSqlChangesWhenTheNameStays)
{
    Query q;
    q.setSql({"SELECT id FROM produto WHERE id = :id"});
    q.paramByName("id").setAsInteger(3);
    q.setSql({"SELECT descricao FROM produto WHERE id = :ID", "AND descricao LIKE :d"});
    EXPECT_EQ(q.paramByName("id").value, Value(3));
    EXPECT_TRUE(q.paramByName("d").isNull());
    EXPECT_THROW(q.paramByName("nope"), DatabaseError);
}

TEST_P(QueryTest, TypedBindsConvertBrazilianText)
{
    Query q;
    q.setSql({"SELECT id FROM produto WHERE peso = :peso OR data_validade = :dt"});
    // The declared type decides how the text is read: "12,5" has a decimal comma and the date is
    // day first. Both conditions point at row 1, so the two conversions give one record.
    q.paramByName("peso").value = "12,5";
    q.paramByName("peso").dataType = FieldType::Float;
    q.paramByName("dt").value = "01/03/2024";
    q.paramByName("dt").dataType = FieldType::Date;
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(0).asInteger(), 1);
    q.close();
    // The text cannot become a number, so the open fails while binding and the query stays closed.
    q.paramByName("peso").value = "doze";
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_FALSE(q.active());
}

TEST_P(QueryTest, DeclaredFieldTypesAreKeptOnAQueryWithNoRows)
{
    Query q;
    // The GROUP BY matters: aggregates without it would return one row even under a false
    // condition, and the query would not be empty.
    q.setSql({"SELECT id, MAX(peso) TOTAL, MAX(data_validade) ULTIMA, 'x' || descricao NOME FROM produto",
              "WHERE 1 = 0 GROUP BY id, descricao"});
    // Field definitions are made before the open and matched to the columns in any case, so
    // "total" types the column TOTAL.
    q.defineField("total", FieldType::Float);
    q.defineField("Ultima", FieldType::DateTime);
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.fieldByName("ID").dataType(), FieldType::Integer);      // declared column
    EXPECT_EQ(q.fieldByName("TOTAL").dataType(), FieldType::Float);     // per-query definition
    EXPECT_EQ(q.fieldByName("ULTIMA").dataType(), FieldType::DateTime); // per-query definition
    if (GetParam() == kovra::test::Engine::Sqlite) { // the embedded engine cannot tell an expression's type
        EXPECT_EQ(q.fieldByName("NOME").dataType(), FieldType::Unknown);
    }
    EXPECT_TRUE(q.fieldByName("TOTAL").isNull());
    EXPECT_EQ(q.fieldByName("ULTIMA").asString(), "");
    // Reopened with rows, the expression declared as a date reads as one.
    q.close();
    q.setSql({"SELECT MAX(data_validade) ULTIMA FROM produto"});
    q.open();
    EXPECT_EQ(q.fieldByName("ultima").dataType(), FieldType::DateTime);
    EXPECT_EQ(q.fieldByName("ultima").asString(), "01/03/2024");
}

TEST_P(QueryTest, TypesOfExpressionsComeFromTheirValuesAndDuplicateNamesAreNumbered)
{
    Query q;
    // Joining the table to itself on its key gives one pair per product, so each group has a count
    // of 1 and a total equal to that product's weight. Selecting id from both sides produces the
    // duplicate name.
    q.setSql({"SELECT COUNT(*) N, SUM(p.peso) TOTAL, MAX(p.descricao) D, p.id, o.id",
              "FROM produto p JOIN produto o ON o.id = p.id GROUP BY p.id, o.id"});
    q.open();
    EXPECT_EQ(q.fieldByName("N").dataType(), FieldType::Integer);
    EXPECT_EQ(q.fieldByName("TOTAL").dataType(), FieldType::Float); // 12.5 among the integers
    EXPECT_EQ(q.fieldByName("D").dataType(), FieldType::String);
    ASSERT_EQ(q.fieldCount(), 5);
    // Names as the engine gives them (the Oracle dialect in upper case), the second one numbered.
    EXPECT_EQ(text::upperAscii(q.field(3).fieldName()), "ID");
    EXPECT_EQ(text::upperAscii(q.field(4).fieldName()), "ID_1");
}

// Lookup ignores case for accented letters too, but an accent still counts: "CÓDIGO" finds
// "Código" and "codigo" finds nothing. findField answers a miss with null, while fieldByName
// throws an error that names the field.
TEST_P(QueryTest, FieldsByNameWithSpacesAndAccents)
{
    Query q;
    q.setSql({"SELECT id \"Código\", descricao \"Descrição do Produto\", peso FROM produto ORDER BY id"});
    q.open();
    EXPECT_EQ(q.fieldByName("CÓDIGO").asInteger(), 1);
    EXPECT_EQ(q.fieldByName("descrição do produto").asString(), "ALCATRA");
    EXPECT_EQ(text::upperAscii(q.field(2).fieldName()), "PESO");
    EXPECT_EQ(q.findField("codigo"), nullptr);
    try {
        q.fieldByName("Preço");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Preço"), std::string::npos);
    }
}

// A name is looked up among the fields the query has now: after another statement's open, after
// a field declared before the open, in any case.
TEST_P(QueryTest, FieldsByNameFollowTheColumnsOfTheLastOpen)
{
    Query q;
    // A declared field can be found before any open, yet the open below replaces the list with the
    // statement's own columns, so PESO is gone when the select does not return it.
    q.defineField("PESO", FieldType::Float);
    EXPECT_NE(q.findField("peso"), nullptr);
    q.setSql({"SELECT id, descricao FROM produto ORDER BY id"});
    q.open();
    EXPECT_EQ(q.findField("PESO"), nullptr);
    EXPECT_EQ(q.fieldByName("Descricao").asString(), "ALCATRA");
    q.close();
    q.setSql({"SELECT id, peso FROM produto ORDER BY id"});
    q.open();
    EXPECT_EQ(q.findField("DESCRICAO"), nullptr);
    ASSERT_NE(q.findField("peso"), nullptr);
    EXPECT_EQ(q.fieldByName("PESO").asFloat(), 12.5);
    EXPECT_EQ(q.fieldByName("peso").index(), 1);
    q.close();
    // The same columns in another order: the lookup must give the new positions, so an index
    // remembered from the previous open would read the wrong column.
    q.setSql({"SELECT peso, id, descricao FROM produto ORDER BY id"});
    q.open();
    EXPECT_EQ(q.fieldByName("PESO").index(), 0);
    EXPECT_EQ(q.fieldByName("DESCRICAO").asString(), "ALCATRA");
}

TEST_P(QueryTest, FieldTextConversions)
{
    exec("CREATE TABLE v (i INTEGER, f REAL, t VARCHAR2(20), d DATE, dt DATE)");
    // The two dates differ in their time part: the one at midnight is written as a bare date, the
    // other with hours, minutes and seconds.
    exec("INSERT INTO v VALUES (:i, :f, :t, :d, :dt)", {{"i", 1234567},
                                                        {"f", 1234.5},
                                                        {"t", "12,75"},
                                                        {"d", makeDateTime(2024, 2, 29)},
                                                        {"dt", makeDateTime(2024, 2, 29, 7, 5, 9)}});
    Query q;
    q.setSql({"SELECT * FROM v"});
    q.open();
    struct Case {
        const char* field;
        std::string text;
    } cases[] = {{"i", "1234567"}, {"f", "1234,5"}, {"t", "12,75"}, {"d", "29/02/2024"}, {"dt", "29/02/2024 07:05:09"}};
    for (const auto& c : cases)
        EXPECT_EQ(q.fieldByName(c.field).asString(), c.text) << c.field;
    EXPECT_DOUBLE_EQ(q.fieldByName("t").asFloat(), 12.75);
    // The value 1234.5 rounds up to 1235; truncation or rounding to the even neighbour would give
    // 1234.
    EXPECT_EQ(q.fieldByName("f").asInteger(), 1235);
    EXPECT_EQ(q.fieldByName("dt").asDateTime(), makeDateTime(2024, 2, 29, 7, 5, 9));
    // Text holding a fraction can be read as a float but not as an integer: it throws rather than
    // dropping the ",75".
    EXPECT_THROW(q.fieldByName("t").asInteger(), DatabaseError);
}

TEST_P(QueryTest, SetAsStringParsesByFieldType)
{
    Query q;
    q.cachedUpdates = true;
    q.setSql({"SELECT * FROM produto ORDER BY id"});
    q.open();
    q.edit();
    // The reference is used for the whole loop, as writing a value does not replace the field
    // object.
    auto& peso = q.fieldByName("PESO");
    struct Case {
        std::string text;
        Value expected;
    } cases[] = {
        {"12,5", Value(12.5)}, {"12.5", Value(12.5)}, {"1.234,5", Value(1234.5)}, {"", Value()}, {"-3", Value(-3.0)}};
    for (const auto& c : cases) {
        peso.setAsString(c.text);
        EXPECT_EQ(peso.value(), c.expected) << c.text;
    }
    EXPECT_THROW(peso.setAsString("abc"), DatabaseError);
    q.fieldByName("DATA_VALIDADE").setAsString("31/12/2025 23:59:58");
    EXPECT_EQ(q.fieldByName("DATA_VALIDADE").asDateTime(), makeDateTime(2025, 12, 31, 23, 59, 58));
    // February has no 31st day, so the date is rejected rather than rolled over into March.
    EXPECT_THROW(q.fieldByName("DATA_VALIDADE").setAsString("31/02/2025"), DatabaseError);
    q.fieldByName("ID").setAsString("42");
    EXPECT_EQ(q.fieldByName("ID").value(), Value(42));
}

TEST_P(QueryTest, CursorWalk)
{
    Query q;
    q.setSql({"SELECT id FROM produto ORDER BY id"});
    q.open();
    std::vector<std::int64_t> ids;
    // The next that runs past the end sets eof but leaves the cursor on the last record, which is
    // why recNo is 3 after the loop. One prior then reaches record 2 and clears eof.
    for (q.first(); !q.eof(); q.next())
        ids.push_back(q.field(0).asInteger());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(q.recNo(), 3);
    q.prior();
    EXPECT_EQ(q.field(0).asInteger(), 2);
    EXPECT_FALSE(q.eof());
    // Going to the last record sets eof at once, without a further next; first does the same for
    // bof.
    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), 3);
    Bookmark b = q.bookmark();
    q.first();
    EXPECT_TRUE(q.bof());
    q.gotoBookmark(b);
    EXPECT_EQ(q.field(0).asInteger(), 3);
    EXPECT_TRUE(q.locate("ID", Value(2)));
    EXPECT_EQ(q.recNo(), 2);
    // A search that finds nothing leaves the cursor where the previous one put it.
    EXPECT_FALSE(q.locate("ID", Value(99)));
    EXPECT_EQ(q.recNo(), 2);
    // Reading by row and column needs no cursor move, so the current record stays the second.
    EXPECT_EQ(q.valueAt(0, 0), Value(1));
    q.close();
    EXPECT_THROW(q.field(0).value(), DatabaseError);
}

// A result far larger than one block of the query's store: every row reads back its own values,
// through edits, inserts among the fetched rows and cancelled changes.
TEST_P(QueryTest, ManyRowsKeepTheirValuesThroughInsertsAndCancelledEdits)
{
    {
        // One transaction around the inserts; with the three rows of the fixture the table then
        // holds ids 1 to 3000 without gaps.
        Transaction t = session->startTransaction();
        for (int i = 4; i <= 3000; ++i)
            exec("INSERT INTO produto (id, descricao, peso) VALUES (:i, :d, :p)",
                 {{"i", i}, {"d", "P" + std::to_string(i)}, {"p", i / 4.0}});
        t.commit();
    }
    Query q;
    openProducts(q, true);
    ASSERT_EQ(q.recordCount(), 3000);
    auto fetchedRowsAreIntact = [&](int shift) {
        // Samples one id in 97. Without inserted rows, id n is at row n - 1. The weights are
        // quarters, which a double holds exactly, so plain equality is enough.
        for (int id = 4; id <= 3000; id += 97) {
            const int row = id - 1 + (id > 9 ? shift : 0);
            EXPECT_EQ(q.valueAt(row, 0), Value(id));
            EXPECT_EQ(q.valueAt(row, 1), Value("P" + std::to_string(id)));
            EXPECT_EQ(q.valueAt(row, 2).number(), id / 4.0);
        }
    };
    fetchedRowsAreIntact(0);

    // Record 2999 is row 2998 and holds id 2999, the row followed through the steps below.
    q.moveTo(2999);
    q.edit();
    q.fieldByName("DESCRICAO").setAsString("EDITADO");
    q.post();
    q.append();
    q.fieldByName("ID").setAsInteger(5000);
    q.fieldByName("DESCRICAO").setAsString("NO FIM");
    q.post();
    q.moveTo(10);
    // The new row takes index 9 and moves what follows down by one: the edited row goes from 2998
    // to 2999 and the appended one from 3000 to 3001. Their values must move with them.
    q.insert();
    q.fieldByName("ID").setAsInteger(6000);
    q.post();
    EXPECT_EQ(q.recordCount(), 3002);
    EXPECT_EQ(q.valueAt(9, 0), Value(6000));
    EXPECT_EQ(q.valueAt(2999, 1), Value("EDITADO"));
    EXPECT_EQ(q.valueAt(3001, 1), Value("NO FIM"));
    EXPECT_EQ(q.valueAt(3001, 2), Value());
    q.moveTo(3000);
    // The old value is still the fetched text, although the row was posted and then shifted.
    EXPECT_EQ(q.fieldByName("DESCRICAO").oldValue(), Value("P2999"));

    q.cancelUpdates();
    EXPECT_EQ(q.recordCount(), 3000);
    EXPECT_EQ(q.valueAt(2998, 1), Value("P2999"));
    fetchedRowsAreIntact(0);
}

// A statement that fails part-way, after the engine gave some of its rows, changes nothing: a
// refresh keeps the rows the query had, an open leaves the query closed.
TEST_P(QueryTest, StatementFailingPartWayLeavesTheQueryAsItWas)
{
    const std::vector<std::string> sql = {
        "SELECT id, abs(CASE WHEN peso < 0 THEN -9223372036854775807 - 1 ELSE CAST(id AS INTEGER) END) x",
        "FROM produto ORDER BY id"};
    Query q;
    q.setSql(sql);
    q.open();
    q.moveTo(2);
    // Only the last row in the order turns bad, so the engine can deliver rows 1 and 2 before the
    // statement fails.
    exec("UPDATE produto SET peso = -1 WHERE id = 3");
    EXPECT_THROW(q.refresh(), DatabaseError);
    ASSERT_TRUE(q.active());
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q.valueAt(2, 1), Value(3));

    Query other;
    other.setSql(sql);
    EXPECT_THROW(other.open(), DatabaseError);
    EXPECT_FALSE(other.active());
    EXPECT_EQ(other.recordCount(), 0);
}

TEST_P(QueryTest, CachedEditsAreAppliedAsTheUpdateSqlSaysWithOldValuesInTheWhere)
{
    Query q;
    openProducts(q, true);

    // Change the key of row 1: the WHERE must find it by its old key and old text.
    q.edit();
    q.fieldByName("ID").setAsInteger(100);
    q.fieldByName("DESCRICAO").setAsString("ALCATRA MIOLO");
    EXPECT_EQ(q.fieldByName("ID").oldValue(), Value(1));
    EXPECT_EQ(q.fieldByName("ID").newValue(), Value(100));
    q.post();
    EXPECT_EQ(q.updateStatus(), UpdateStatus::Modified);
    q.next();
    // The deleted row leaves the query at once, but its delete waits in the cache with the other
    // two changes.
    q.deleteRecord(); // PICANHA
    q.append();
    q.fieldByName("ID").setAsInteger(4);
    q.fieldByName("DESCRICAO").setAsString("FRALDINHA");
    q.fieldByName("PESO").setAsString("2,5");
    q.post();
    EXPECT_TRUE(q.updatesPending());
    // Nothing reached the database yet.
    EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE id IN (1, 2, 3)"), 3);

    {
        Transaction t = session->startTransaction();
        // Sends one update, one delete and one insert. The update sets id to 100 where id is 1 and
        // the description is still ALCATRA.
        q.applyUpdates();
        t.commit();
    }
    // Called after the database commit, as it drops the record of what was changed; before it, a
    // rollback could still be followed by another apply.
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
    auto rs = session->execute("SELECT id, descricao, peso FROM produto ORDER BY id");
    ASSERT_EQ(rs.rows.size(), 3u);
    EXPECT_EQ(rs.rows[0], (std::vector<Value>{3, "MAMINHA", 7.25}));
    EXPECT_EQ(rs.rows[1], (std::vector<Value>{4, "FRALDINHA", 2.5}));
    EXPECT_EQ(rs.rows[2], (std::vector<Value>{100, "ALCATRA MIOLO", 12.5}));
}

TEST_P(QueryTest, ApplyFailsWhenTheOldValuesNoLongerMatch)
{
    Query q;
    openProducts(q, true);
    q.edit();
    q.fieldByName("PESO").setAsFloat(99);
    q.post();
    q.next();
    q.edit();
    q.fieldByName("PESO").setAsFloat(98);
    q.post();
    // Someone else renames row 2 in the meantime: its update must not silently do nothing.
    exec("UPDATE produto SET descricao = 'OUTRA' WHERE id = 2");
    // The first update finds its row, but the second looks for id 2 with the text PICANHA and
    // matches none. An update that changes no row counts as a failure.
    EXPECT_THROW(q.applyUpdates(), DatabaseError);
    // All or nothing: row 1's update was undone as well, the cache still holds both changes.
    EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE peso IN (98, 99)"), 0);
    EXPECT_TRUE(q.updatesPending());
}

// A cached delete by ROWID whose row was deleted meanwhile, a new row written since (on the server
// in the deleted row's place once it is vacuumed): it refuses, and no other row goes.
TEST_P(QueryTest, CachedDeleteByTheRowidOfARowGoneMeanwhileRefuses)
{
    Query q;
    q.cachedUpdates = true;
    auto updates = std::make_shared<UpdateSql>();
    updates->deleteSql = {"DELETE FROM produto", "WHERE ROWID = :OLD_RID"};
    q.setUpdateObject(updates);
    q.setSql({"SELECT ROWID RID, id, descricao FROM produto ORDER BY id"});
    q.open();
    exec("DELETE FROM produto WHERE id = 1");
    // Runs over a separate connection and only where the engine is a server; it frees the deleted
    // row's place before the insert that may take it.
    if (server)
        server->open()->executeNative("VACUUM produto");
    exec("INSERT INTO produto (id, descricao) VALUES (4, 'FRALDINHA')");
    ASSERT_TRUE(q.locate("ID", 1));
    q.deleteRecord();
    EXPECT_THROW(q.applyUpdates(), DatabaseError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE id IN (2, 3, 4)"), 3);

    // The ROWID of a row still there deletes it alone.
    q.cancelUpdates();
    // Drops the refused delete, which would otherwise be sent again by the next apply. The reopen
    // is needed to fetch row 4, inserted after the first open.
    q.close();
    q.open();
    ASSERT_TRUE(q.locate("ID", 4));
    q.deleteRecord();
    q.applyUpdates();
    EXPECT_EQ(count("SELECT COUNT(*) FROM produto"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE id = 4"), 0);
}

TEST_P(QueryTest, OldAndNewValuesOfACachedRow)
{
    Query q;
    q.cachedUpdates = true;
    q.setSql({"SELECT id, descricao FROM produto ORDER BY id"});
    q.open();
    auto& desc = q.fieldByName("DESCRICAO");
    // The new value is NULL as long as the field is unchanged, so NULL here means no change, not
    // an empty field.
    EXPECT_TRUE(desc.newValue().isNull());
    q.edit();
    desc.setAsString("NOVA");
    q.post();
    q.edit();
    // Posting into the cache does not move the baseline: the old value stays the fetched one,
    // while the new value is the posted one.
    EXPECT_EQ(desc.oldValue(), Value("ALCATRA"));
    EXPECT_EQ(desc.newValue(), Value("NOVA"));
    desc.setAsString("ALCATRA"); // back to the value as fetched: nothing new
    EXPECT_TRUE(desc.newValue().isNull());
    // Cancel undoes only the edit in progress, so the field returns to the posted NOVA and not to
    // the fetched ALCATRA.
    q.cancel();
    EXPECT_EQ(desc.value(), Value("NOVA"));
    q.insert();
    // A new record was never fetched, so its fields have no old value.
    EXPECT_TRUE(desc.oldValue().isNull());
    desc.setAsString("X");
    EXPECT_EQ(desc.newValue(), Value("X"));
    q.cancel();
}

// A whole weight comes back from the engine as an integer; writing the same weight again as the
// operator types it (a float) is no change.
TEST_P(QueryTest, SameNumberWrittenAgainIsNoChange)
{
    Query q;
    openProducts(q, true);
    q.next(); // PICANHA, 3
    auto& peso = q.fieldByName("PESO");
    ASSERT_EQ(peso.dataType(), FieldType::Float);
    q.edit();
    // The comma is the decimal sign, so this is three and not three thousand.
    peso.setAsString("3,000");
    EXPECT_TRUE(peso.newValue().isNull());
    q.post();
    EXPECT_FALSE(q.updatesPending());
    q.edit();
    peso.setAsFloat(3.5);
    EXPECT_EQ(peso.newValue(), Value(3.5));
    q.post();
    EXPECT_TRUE(q.updatesPending());
}

TEST_P(QueryTest, BookmarksSurviveAReopenOfTheSameRows)
{
    Query q;
    q.setSql({"SELECT id FROM produto ORDER BY id"});
    q.open();
    q.moveTo(2);
    // The bookmark outlives the close and can be used again once the same rows are open. One that
    // matches no record throws and leaves the cursor in place.
    Bookmark b = q.bookmark();
    q.close();
    q.open();
    q.gotoBookmark(b);
    EXPECT_EQ(q.field(0).asInteger(), 2);
    EXPECT_THROW(q.gotoBookmark(99), DatabaseError);
    EXPECT_EQ(q.recNo(), 2);
}

TEST_P(QueryTest, CallersRollbackKeepsTheChangesPendingForAnotherApply)
{
    Query q;
    openProducts(q, true);
    q.edit();
    q.fieldByName("PESO").setAsString("50");
    {
        Transaction t = session->startTransaction();
        // The record is still in edit state here, so the apply has to post it first or the typed
        // weight would be left out.
        q.applyUpdates(); // posts the record first
        EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE peso = 50"), 1);
        // The apply joined the caller's transaction, so the rollback removes the written row
        // values. The cache keeps them because commitUpdates has not been called.
        t.rollback(); // e.g. the window's commit handler failed
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE peso = 50"), 0);
    EXPECT_TRUE(q.updatesPending());
    q.edit(); // back to edit state with the operator's value
    EXPECT_EQ(q.fieldByName("PESO").asString(), "50");
    q.post();
    {
        Transaction t = session->startTransaction();
        q.applyUpdates();
        t.commit();
    }
    q.commitUpdates();
    EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE peso = 50"), 1);
}

// With no transaction open, the apply must make its own: the insert of id 7 succeeds, the one of
// id 1 hits an existing key, and both are undone. The session is left outside any transaction
// afterwards.
TEST_P(QueryTest, ApplyWithoutAnOpenTransactionIsAllOrNothing)
{
    Query q;
    openProducts(q, true);
    q.append();
    q.fieldByName("ID").setAsInteger(7);
    q.post();
    q.append();
    q.fieldByName("ID").setAsInteger(1); // duplicate key: the second insert fails
    q.post();
    EXPECT_THROW(q.applyUpdates(), DatabaseError);
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE id = 7"), 0);
}

TEST_P(QueryTest, RequiredFieldsAndEditOnAnEmptyQuery)
{
    Query q;
    q.cachedUpdates = true;
    q.setSql({"SELECT id, descricao FROM produto WHERE id < 0"});
    q.open();
    // Checked at post, not while typing. The error shows the display label to the operator, so the
    // test looks for the accented label and not the column name.
    q.fieldByName("DESCRICAO").required = true;
    q.fieldByName("DESCRICAO").displayLabel = "Descrição";
    q.edit(); // nothing to edit: a new record
    EXPECT_EQ(q.state(), DataSetState::Insert);
    q.fieldByName("ID").setAsInteger(1);
    try {
        q.post();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Descrição"), std::string::npos);
    }
    // The failed post keeps the new record open, so filling in the missing field and posting again
    // is enough.
    EXPECT_EQ(q.state(), DataSetState::Insert);
    q.fieldByName("DESCRICAO").setAsString("X");
    q.post();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.updateStatus(), UpdateStatus::Inserted);
}

TEST_P(QueryTest, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd)
{
    Query q;
    q.cachedUpdates = true;
    q.setSql({"SELECT id FROM produto ORDER BY id"});
    q.open();
    // The cursor sits on id 2, which makes both placements visible: 15 goes just before it and 99
    // after the last row.
    q.moveTo(2);
    q.append();
    q.field(0).setAsInteger(98);
    q.cancel(); // back on the record that was current
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q.recordCount(), 3);
    q.insert();
    q.field(0).setAsInteger(15);
    q.post();
    q.append();
    q.field(0).setAsInteger(99);
    q.post();
    std::vector<std::int64_t> ids;
    for (q.first(); !q.eof(); q.next())
        ids.push_back(q.field(0).asInteger());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 15, 2, 3, 99}));
    // Deleting the new rows leaves nothing to apply.
    q.locate("ID", 15);
    q.deleteRecord();
    q.last();
    q.deleteRecord();
    EXPECT_FALSE(q.updatesPending());
}

TEST_P(QueryTest, CancelUpdatesRestoresTheRowsAsFetched)
{
    Query q;
    openProducts(q, true);
    // Copies the values by row index, which leaves the cursor and the edit state alone between the
    // steps.
    auto snapshot = [&] {
        std::vector<std::vector<Value>> rows;
        rows.reserve(static_cast<std::size_t>(q.recordCount()));
        for (int r = 0; r < q.recordCount(); ++r)
            rows.push_back({q.valueAt(r, 0), q.valueAt(r, 1), q.valueAt(r, 2)});
        return rows;
    };
    auto before = snapshot();
    q.edit();
    q.fieldByName("DESCRICAO").setAsString("MUDOU");
    q.post();
    q.next();
    q.edit();
    q.fieldByName("PESO").clear();
    q.post();
    // This row was already edited, so its delete lies on top of a change. The first row gets the
    // same treatment below, and both must return with their fetched values, not their edited ones.
    q.deleteRecord();
    q.insert();
    q.fieldByName("ID").setAsInteger(9);
    q.post();
    q.first();
    q.deleteRecord();
    EXPECT_NE(snapshot(), before);
    q.cancelUpdates();
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(q.state(), DataSetState::Browse);
}

TEST_P(QueryTest, UpdateObjectWithoutStatementsEditsInMemory)
{
    Query q;
    q.cachedUpdates = true;
    auto u = std::make_shared<UpdateSql>();
    // A statement made only of a comment still counts as present, but changes no row. The apply
    // has to accept that, although it fails when a real update matches nothing.
    u->modifySql = {"/* inserido para permitir alterar */"};
    u->insertSql = {"/* inserido para permitir inserir */"};
    u->deleteSql = {"/* inserido para permitir excluir */"};
    q.setUpdateObject(u);
    q.setSql({"SELECT 'E ' CONECTOR, ' ' CAMPO FROM produto WHERE 1 = 0"});
    q.open();
    q.append();
    q.fieldByName("CONECTOR").setAsString("OU");
    q.fieldByName("CAMPO").setAsString("PESO");
    q.post();
    q.append();
    q.fieldByName("CONECTOR").setAsString("E");
    q.post();
    q.first();
    q.edit();
    q.fieldByName("CAMPO").setAsString("ID");
    q.post();
    q.last();
    q.deleteRecord();
    // Nothing is stored in a table: the apply and commit only settle the cache, and the one
    // remaining row keeps the values given in memory.
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("CAMPO").asString(), "ID");
    EXPECT_EQ(q.fieldByName("CONECTOR").asString(), "OU");
}

// Without the cache, post and delete reach the database at once, so there is never anything
// pending after them.
TEST_P(QueryTest, WithoutCachedUpdatesPostWritesThroughTheUpdateObject)
{
    Query q;
    openProducts(q, false);
    q.edit();
    q.fieldByName("PESO").setAsString("13,5");
    q.post();
    EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE id = 1 AND peso = 13.5"), 1);
    EXPECT_FALSE(q.updatesPending());
    q.deleteRecord();
    EXPECT_EQ(count("SELECT COUNT(*) FROM produto WHERE id = 1"), 0);
    // A failing write leaves the record in edit state with the operator's values.
    q.edit();
    // Row 1 is gone, so the current record is id 2 and its new key collides with row 3.
    q.fieldByName("ID").setAsInteger(3); // duplicate key
    EXPECT_THROW(q.post(), DatabaseError);
    EXPECT_EQ(q.state(), DataSetState::Edit);
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);
}

// With neither cached updates nor an update object there is nowhere for a change to go, so edit
// throws, and so does setting a field directly.
TEST_P(QueryTest, PlainQueryIsReadOnly)
{
    Query q;
    q.setSql({"SELECT id FROM produto"});
    q.open();
    EXPECT_THROW(q.edit(), DatabaseError);
    EXPECT_THROW(q.field(0).setAsInteger(5), DatabaseError);
    EXPECT_EQ(q.state(), DataSetState::Browse);
}

TEST_P(QueryTest, SilentAbortInBeforePostLeavesTheDatasetInEditState)
{
    Query q;
    q.cachedUpdates = true;
    q.setUpdateObject(productUpdates());
    q.setSql({"SELECT id, descricao FROM produto ORDER BY id"});
    q.open();
    int afterPost = 0;
    // Throwing from the handler stops the post before the change is recorded: the row still counts
    // as unmodified, afterPost does not run and the cleared field stays as the operator left it.
    q.beforePost = [](Query& self) {
        if (self.fieldByName("DESCRICAO").isNull())
            throw SilentAbort();
    };
    q.afterPost = [&](Query&) { ++afterPost; };
    q.edit();
    q.fieldByName("DESCRICAO").clear();
    EXPECT_THROW(q.post(), SilentAbort);
    EXPECT_EQ(q.state(), DataSetState::Edit);
    EXPECT_TRUE(q.fieldByName("DESCRICAO").isNull());
    EXPECT_EQ(q.updateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(afterPost, 0);
    q.fieldByName("DESCRICAO").setAsString("OK");
    q.post();
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(afterPost, 1);
}

// The exception reaches the caller from each event, and the query has to look as if the call had
// not been made: still closed, still browsing, the same row count and the same record.
TEST_P(QueryTest, SilentAbortInOtherBeforeEventsCancels)
{
    Query q;
    q.cachedUpdates = true;
    q.setSql({"SELECT id FROM produto ORDER BY id"});
    auto abort = [](Query&) { throw SilentAbort(); };
    q.beforeOpen = abort;
    EXPECT_THROW(q.open(), SilentAbort);
    EXPECT_FALSE(q.active());
    q.beforeOpen = nullptr;
    q.open();
    q.beforeEdit = abort;
    EXPECT_THROW(q.edit(), SilentAbort);
    EXPECT_EQ(q.state(), DataSetState::Browse);
    q.beforeInsert = abort;
    EXPECT_THROW(q.insert(), SilentAbort);
    EXPECT_EQ(q.recordCount(), 3);
    q.beforeInsert = nullptr;
    int cancels = 0;
    q.afterCancel = [&](Query&) { ++cancels; };
    // This event comes after the insert has begun, so the half-made record must be taken out
    // again. That clean-up is not a cancel by the operator, hence afterCancel does not fire.
    q.onNewRecord = abort;
    EXPECT_THROW(q.append(), SilentAbort);
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(cancels, 0);
    q.beforeDelete = abort;
    EXPECT_THROW(q.deleteRecord(), SilentAbort);
    EXPECT_EQ(q.recordCount(), 3);
    q.beforeScroll = abort;
    EXPECT_THROW(q.next(), SilentAbort);
    EXPECT_EQ(q.recNo(), 1);
    q.beforeScroll = nullptr;
    q.beforeClose = abort;
    EXPECT_THROW(q.close(), SilentAbort);
    EXPECT_TRUE(q.active());
}

TEST_P(QueryTest, EventsOrder)
{
    Query q;
    q.cachedUpdates = true;
    q.setSql({"SELECT id FROM produto ORDER BY id"});
    std::vector<std::string> log;
    // The log is captured by reference and the name by value, because the parameter n is gone once
    // rec returns while the handler is called much later.
    auto rec = [&](const char* n) { return [&log, n](Query&) { log.push_back(n); }; };
    q.beforeOpen = rec("beforeOpen");
    q.afterOpen = rec("afterOpen");
    q.afterScroll = rec("afterScroll");
    q.beforeInsert = rec("beforeInsert");
    q.onNewRecord = [&](Query& self) {
        log.push_back("onNewRecord");
        self.field(0).setAsInteger(50);
    };
    q.afterInsert = rec("afterInsert");
    q.beforeCancel = rec("beforeCancel");
    q.open();
    q.insert();
    EXPECT_FALSE(q.modified()); // defaults set on a new record do not count as changes
    q.next();                   // leaving an unchanged new record cancels it
    // Opening accounts for the first three entries and the insert for the next four. The single
    // next adds the last three, a cancel followed by two scrolls.
    EXPECT_EQ(log,
              (std::vector<std::string>{"beforeOpen", "afterOpen", "afterScroll", "beforeInsert", "onNewRecord",
                                        "afterInsert", "afterScroll", "beforeCancel", "afterScroll", "afterScroll"}));
    EXPECT_EQ(q.recordCount(), 3);
}

TEST_P(QueryTest, ListenersAndRefresh)
{
    Query q;
    q.cachedUpdates = true;
    q.setSql({"SELECT id FROM produto ORDER BY id"});
    std::vector<std::pair<Query::Change, int>> seen;
    int id = q.addListener([&](Query::Change c, int row) { seen.emplace_back(c, row); });
    q.open();
    q.moveTo(3);
    q.insert();
    q.cancel();
    // The new id sorts before the others. Refresh keeps the position and not the record, so record
    // 3 of the ids 0, 1, 2, 3 is now id 2.
    exec("INSERT INTO produto (id) VALUES (0)");
    q.refresh();
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(q.field(0).asInteger(), 2);
    // The removed listener must not hear the close that follows, so the expected list ends with
    // the refresh.
    q.removeListener(id);
    q.close();
    using C = Query::Change;
    // The open gives the first two entries and moveTo(3) a scroll to row 2. The insert reports its
    // row before the change of state, and so does the cancel, which ends with a scroll. A listener
    // can thus adjust its rows before it reads the state.
    std::vector<std::pair<C, int>> expected{{C::Opened, 0},       {C::Reset, 0},        {C::Scrolled, 2},
                                            {C::RowInserted, 2},  {C::StateChanged, 2}, {C::RowRemoved, 2},
                                            {C::StateChanged, 2}, {C::Scrolled, 2},     {C::Reset, 2}};
    EXPECT_EQ(seen, expected);
}

TEST_P(QueryTest, DisplayTextUsesTheDisplayFormat)
{
    exec("INSERT INTO produto VALUES (4, 'X', 1234567.891, NULL)");
    Query q;
    q.setSql({"SELECT peso, data_validade FROM produto ORDER BY id"});
    q.open();
    // The format always shows three decimals and groups thousands with points, so 12.5 becomes
    // "12,500". A NULL date gives empty text whatever its format.
    q.fieldByName("PESO").displayFormat = "#,##0.000";
    q.fieldByName("DATA_VALIDADE").displayFormat = "dd/mm/yy";
    EXPECT_EQ(q.fieldByName("PESO").displayText(), "12,500");
    EXPECT_EQ(q.fieldByName("DATA_VALIDADE").displayText(), "01/03/24");
    q.last();
    EXPECT_EQ(q.fieldByName("PESO").displayText(), "1.234.567,891");
    EXPECT_EQ(q.fieldByName("DATA_VALIDADE").displayText(), "");
    // Presentation set once survives a reopen.
    q.close();
    // The format belongs to the field and is kept when the same column comes back.
    q.open();
    EXPECT_EQ(q.fieldByName("PESO").displayFormat, "#,##0.000");
}

// A parameterised suite runs only when it is instantiated; this does so for the engines, which is
// why the tests avoid relying on the case of unquoted column names.
KOVRA_DB_TEST_ON_EVERY_ENGINE(QueryTest);

} // namespace
