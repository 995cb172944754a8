/*
 * Checks that a Qt item model mirrors a Query: its rows, labels, formats, cursor and edits. The
 * fixture fills a three-row table and prepares one query with cached updates, but leaves opening
 * it to the tests, so the model can be attached before or after the open. The last test builds its
 * own query, so that it can destroy it while the model still lives. Model rows count from 0, while
 * recNo counts from 1.
 */
#include "db_fixture.h"

#include "platform/db/query_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::db;
using kovra::db::test::DbTest;

namespace {

class QueryModelTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("CREATE TABLE item (id INTEGER PRIMARY KEY, nome VARCHAR2(20), peso NUMBER(10,3))");
        exec("INSERT INTO item VALUES (1, 'A', 1.5), (2, 'B', 1234.25), (3, 'C', NULL)");
        q.cachedUpdates = true;
        // An update object without statements is enough here: edits stay in the cache, as no test
        // in this suite applies them.
        q.setUpdateObject(std::make_shared<UpdateSql>());
        q.setSql({"SELECT id ROWID_KEY, nome, peso FROM item ORDER BY id"});
    }
    Query q{"Data_Base"};
};

TEST_P(QueryModelTest, PresentsVisibleFieldsWithLabelsAndFormats)
{
    QueryModel m(&q);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(m.rowCount(), 0);
    // Hiding field 0 shifts the columns: model column 0 is field 1 (nome) and column 1 is peso.
    // The value 1234.25 then shows as "1.234,250", is offered for editing as "1234,25" and stays a
    // number under UserRole.
    q.afterOpen = [](Query& self) {
        self.field(0).visible = false;
        self.fieldByName("NOME").displayLabel = "Nome do Item";
        self.fieldByName("PESO").displayFormat = "#,##0.000";
    };
    q.open();
    ASSERT_EQ(m.rowCount(), 3);
    ASSERT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Nome do Item");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString().toUpper(), "PESO"); // the column's name as the engine gives it
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), "1.234,250");
    EXPECT_EQ(m.data(m.index(1, 1), Qt::EditRole).toString(), "1234,25");
    EXPECT_EQ(m.data(m.index(1, 1), Qt::UserRole).toDouble(), 1234.25);
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), "");
    EXPECT_TRUE(m.data(m.index(1, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_EQ(m.fieldIndex(0), 1);
    q.close();
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_P(QueryModelTest, FollowsCursorInsertsDeletesAndCancel)
{
    q.open();
    QueryModel m(&q);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy current(&m, &QueryModel::currentRowChanged);
    q.last();
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last().at(0).toInt(), 2);
    // The new row goes before the current one: with the cursor on row 2 it takes index 2 and
    // pushes "C" down to 3 until the cancel. No field is hidden here, so column 1 is nome.
    q.insert();
    EXPECT_EQ(m.rowCount(), 4);
    q.fieldByName("NOME").setAsString("NOVO");
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), "NOVO");
    q.cancel();
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), "C");
    q.first();
    q.deleteRecord();
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "B");
    q.cancelUpdates();
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "A");
}

TEST_P(QueryModelTest, EditingACellEditsTheRecordOfThatRow)
{
    q.open();
    QueryModel m(&q);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);
    // Writing to a cell moves the query's cursor to that row before the edit starts, so model row
    // 1 becomes recNo 2.
    EXPECT_TRUE(m.setData(m.index(1, 2), "2,5"));
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q.state(), DataSetState::Edit);
    EXPECT_DOUBLE_EQ(q.fieldByName("PESO").asFloat(), 2.5);
    EXPECT_FALSE(changed.isEmpty());
    // Moving to another row posts the edit.
    EXPECT_TRUE(m.setData(m.index(0, 1), "Z"));
    EXPECT_EQ(q.valueAt(1, 2), Value(2.5));
    EXPECT_EQ(q.state(), DataSetState::Edit);
    // Text that is not a number is refused by the return value, with the reason kept in lastError,
    // rather than by an exception.
    EXPECT_FALSE(m.setData(m.index(0, 2), "abc"));
    EXPECT_FALSE(m.lastError().isEmpty());
    q.fieldByName("PESO").readOnly = true;
    EXPECT_FALSE(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);
}

TEST_P(QueryModelTest, TitleSortIsAskedOfTheWindowAndDroppedWithTheQuery)
{
    auto owned = std::make_unique<Query>(session);
    owned->setSql({"SELECT nome, peso FROM item"});
    owned->open();
    QueryModel m(owned.get());
    QSignalSpy sort(&m, &QueryModel::sortRequested);
    m.sort(1, Qt::DescendingOrder);
    ASSERT_EQ(sort.size(), 1);
    EXPECT_EQ(sort.at(0).at(0).toInt(), 1);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "A");          // rows themselves stay as the query has them
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable); // plain query: read-only
    // The model does not own the query, so it has to notice its destruction: query() turns null
    // and the rows vanish, with no stale pointer read.
    owned.reset();
    EXPECT_EQ(m.query(), nullptr);
    EXPECT_EQ(m.rowCount(), 0);
}

KOVRA_DB_TEST_ON_EVERY_ENGINE(QueryModelTest);

} // namespace
