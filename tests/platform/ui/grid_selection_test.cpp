// Several rows of a data grid selected at once: what the grid hands back is the rows' bookmarks,
// in list order, and the query's current record does not move while it does.
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbcontrols.h"

#include <QItemSelectionModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kovra;

namespace {

// Opens a query over five boxes with IDs 1 to 5 in order, so a row's ID and its record number are
// both its grid row plus one.
class GridSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        session = db::Session::create("GridSelection", sqlite::openOracle((dir.path() + "/g.db").toStdString()));
        session->execute("CREATE TABLE CAIXA (ID NUMBER(10) PRIMARY KEY, PESO NUMBER(12,3))");
        for (int i = 1; i <= 5; ++i)
            session->execute("INSERT INTO CAIXA (ID, PESO) VALUES (:ID, :PESO)", {{"ID", i}, {"PESO", i * 10}});
        query = std::make_unique<db::Query>(session);
        query->setSqlText("SELECT ID, PESO FROM CAIXA ORDER BY ID");
        query->open();
        source = std::make_unique<ui::DataSource>(nullptr, query.get());
        grid.setDataSource(source.get());
        grid.setMultiSelect(true);
    }
    void TearDown() override
    {
        // Taken down from user to used: the grid lives on in the fixture and must let go of the
        // source first, the source holds a plain pointer to the query, and the query works on the
        // session.
        grid.setDataSource(nullptr);
        source.reset();
        query.reset();
        session->close();
        // Every test creates its session under the same name, so it is taken off the register
        // before the next one.
        session->unregister();
    }
    // Adds the row, counted from 0, to those already selected. Selecting through the model leaves
    // the current index alone, so the query does not move.
    void mark(int row)
    {
        grid.selectionModel()->select(grid.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The ID of each bookmark, read by going to it.
    std::vector<int> ids(const std::vector<db::Bookmark>& marks)
    {
        // Reading the IDs moves the query, so its place is kept here and restored at the end.
        const auto here = query->bookmark();
        std::vector<int> out;
        for (auto b : marks) {
            query->gotoBookmark(b);
            out.push_back(static_cast<int>(query->fieldByName("ID").asFloat()));
        }
        query->gotoBookmark(here);
        return out;
    }

    // Declared first and so destroyed last, after the members that work on the database file
    // inside it.
    QTemporaryDir dir;
    std::shared_ptr<db::Session> session;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<ui::DataSource> source;
    ui::TDBGrid grid;
};

TEST_F(GridSelection, SelectedRowsAreBookmarksInListOrderAndTheCurrentRecordStays)
{
    query->moveTo(2);
    // Marked in reverse, rows 3 and then 0, to show that the result follows the list: IDs 1 and 4.
    mark(3);
    mark(0);
    EXPECT_EQ(grid.SelectedCount(), 2);
    const auto marks = grid.SelectedRows();
    // Checked before ids(), which moves the query itself.
    EXPECT_EQ(query->recNo(), 2) << "reading the selection moves nothing";
    EXPECT_EQ(ids(marks), (std::vector<int>{1, 4}));
}

TEST_F(GridSelection, MovingTheQueryKeepsTheMarks)
{
    mark(1);
    mark(2);
    query->moveTo(5);
    EXPECT_EQ(grid.SelectedCount(), 2) << "the cursor following the query leaves the marks alone";
    // Record 5 is grid row 4: the current cell follows the query while rows 1 and 2 stay marked.
    EXPECT_EQ(grid.currentIndex().row(), 4);
}

TEST_F(GridSelection, SelectAllMarksEveryRowKeepsTheCurrentAndReleasesTheDisplay)
{
    query->moveTo(3);
    grid.SelectAllRows();
    EXPECT_EQ(grid.SelectedCount(), 5);
    EXPECT_EQ(query->recNo(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // Updates left switched off would keep the grid from repainting.
    EXPECT_TRUE(grid.updatesEnabled());
    EXPECT_EQ(ids(grid.SelectedRows()), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(GridSelection, SelectAllOnAnEmptyListDoesNothing)
{
    // The same query is reopened with the grid still attached, and no ID is below 0, so the list
    // is empty.
    query->close();
    query->setSqlText("SELECT ID, PESO FROM CAIXA WHERE ID < 0");
    query->open();
    grid.SelectAllRows();
    EXPECT_EQ(grid.SelectedCount(), 0);
    EXPECT_TRUE(grid.SelectedRows().empty());
}

} // namespace
