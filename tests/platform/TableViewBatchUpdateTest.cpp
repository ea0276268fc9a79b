// Batch updates of a table: rows deleted, inserted and reloaded slide on the main run loop's virtual clock
// while the rows that stay move to their new places, and a batch that does not match the data source is
// refused with its reason and a reload, never a crash.
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/tables/TableView.h"
#include "platform/tables/TableViewCell.h"
#include "platform/tables/TableViewDataSource.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using Animation = TableView::RowAnimation;

namespace {

// One row per text; each cell names its row's text in its accessibility identifier.
class TextRows : public TableViewDataSource
{
public:
    int64_t numberOfRowsInSection(TableView&, int64_t) override { return int64_t(mRows.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override
    {
        auto cell = table.dequeueReusableCell("row");
        cell->setAccessibilityIdentifier(mRows[size_t(indexPath.mRow)]);
        return cell;
    }

    std::vector<std::string> mRows;
};

// A table 200 x 300 (rows 44 high) in a window, laid out.
struct Rows
{
    explicit Rows(std::vector<std::string> rows)
    {
        mRows->mRows = std::move(rows);
        mWindow.addSubview(mTable);
        mTable->registerCellClass<TableViewCell>("row");
        mTable->setDataSource(mRows);
        mWindow.layoutIfNeeded();
    }
    ~Rows() { RunLoop::main().runUntilIdle(); }

    void advance(int ms)
    {
        RunLoop::main().advance(std::chrono::milliseconds(ms));
        mWindow.layoutIfNeeded();
    }
    // The cell of the table (in a row or sliding out) that shows the text; null when none does.
    std::shared_ptr<View> cellShowing(const std::string& text) const
    {
        for (const std::shared_ptr<View>& view : mTable->getSubviews())
            if (view->getAccessibilityIdentifier() == text)
                return view;
        return nullptr;
    }
    // The texts of the rows in view, top to bottom, each checked to sit exactly at its row.
    std::vector<std::string> settledRows() const
    {
        std::vector<std::string> texts;
        for (int64_t row = 0; row < mTable->numberOfRowsInSection(0); ++row) {
            const auto cell = mTable->cellForRowAtIndexPath({0, row});
            if (!cell)
                continue;
            EXPECT_EQ(cell->getFrame(), mTable->rectForRowAtIndexPath({0, row})) << "row " << row;
            texts.push_back(cell->getAccessibilityIdentifier());
        }
        return texts;
    }

    Window mWindow{Rect{{0, 0}, {200, 400}}};
    std::shared_ptr<TableView> mTable = std::make_shared<TableView>(Rect{{0, 0}, {200, 300}});
    std::shared_ptr<TextRows> mRows = std::make_shared<TextRows>();
};

} // namespace

// The route editor's removal of a stop: a row deleted to the right and the add row inserted on the left in
// one batch. Halfway the deleted row is still there, off to the right; the row below climbs; the new row
// comes in from the left. At the end the deleted cell is gone and every row sits at its place.
TEST(TableViewBatchUpdate, DeletedRowsSlideOutRightAndInsertedRowsSlideInFromTheLeft)
{
    VirtualClock clock;
    Rows table({"a", "b", "c"});
    const std::shared_ptr<View> b = table.cellShowing("b");
    ASSERT_NE(b, nullptr);

    table.mRows->mRows = {"a", "c", "+"};
    table.mTable->beginUpdates();
    table.mTable->deleteRowsAtIndexPaths({{0, 1}}, Animation::eRight);
    table.mTable->insertRowsAtIndexPaths({{0, 2}}, Animation::eLeft);
    bool settled = false;
    EXPECT_TRUE(table.mTable->endUpdates([&settled] { settled = true; }));
    EXPECT_TRUE(table.mTable->getUpdateError().empty());
    EXPECT_EQ(table.mTable->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(table.mTable->isAnimatingRows());

    table.advance(150);
    EXPECT_FALSE(settled);
    EXPECT_EQ(b->getSuperview(), table.mTable.get()) << "still sliding";
    EXPECT_GT(b->getFrame().origin.x, 0.0);
    EXPECT_LT(b->getFrame().origin.x, 200.0);
    const auto c = table.cellShowing("c");
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->getFrame().origin.y, 44.0);
    EXPECT_LT(c->getFrame().origin.y, 88.0);
    const auto plus = table.cellShowing("+");
    ASSERT_NE(plus, nullptr);
    EXPECT_LT(plus->getFrame().origin.x, 0.0);
    EXPECT_GT(plus->getFrame().origin.x, -200.0);

    table.advance(200);
    EXPECT_TRUE(settled);
    EXPECT_FALSE(table.mTable->isAnimatingRows());
    EXPECT_EQ(b->getSuperview(), nullptr) << "the deleted row's cell left the table";
    EXPECT_EQ(table.settledRows(), (std::vector<std::string>{"a", "c", "+"}));
    EXPECT_EQ(table.mTable->visibleCells().size(), 3u);
    EXPECT_EQ(table.mTable->getContentHeight(), 132.0);
}

// A reloaded row swaps cells: the old one slides out to the right while its successor comes in from the
// right; the rows around it stay put. Without animation the swap is at once.
TEST(TableViewBatchUpdate, ReloadedRowsSwapTheirCells)
{
    VirtualClock clock;
    Rows table({"start", "shop"});
    const std::shared_ptr<View> old = table.cellShowing("start");
    const std::shared_ptr<View> shop = table.cellShowing("shop");
    table.mRows->mRows = {"add start", "shop"};
    table.mTable->reloadRowsAtIndexPaths({{0, 0}}, Animation::eRight);
    table.advance(150);
    EXPECT_GT(old->getFrame().origin.x, 0.0);
    ASSERT_NE(table.cellShowing("add start"), nullptr);
    EXPECT_GT(table.cellShowing("add start")->getFrame().origin.x, 0.0);
    EXPECT_EQ(shop->getFrame().origin, (Point{0, 44}));
    table.advance(200);
    EXPECT_EQ(table.settledRows(), (std::vector<std::string>{"add start", "shop"}));
    EXPECT_EQ(table.mTable->cellForRowAtIndexPath({0, 1}), shop) << "the row that stayed kept its cell";

    // A reload in the middle of slides settles the table at once, and what waited for them runs.
    table.mRows->mRows = {"start", "shop"};
    bool settled = false;
    table.mTable->beginUpdates();
    table.mTable->reloadRowsAtIndexPaths({{0, 0}}, Animation::eLeft);
    table.mTable->endUpdates([&settled] { settled = true; });
    table.advance(100);
    table.mTable->reloadData();
    EXPECT_TRUE(settled);
    EXPECT_FALSE(table.mTable->isAnimatingRows());
    table.mWindow.layoutIfNeeded();

    table.mRows->mRows = {"origin", "shop"};
    table.mTable->reloadRowsAtIndexPaths({{0, 0}}, Animation::eNone);
    EXPECT_FALSE(table.mTable->isAnimatingRows());
    EXPECT_EQ(table.settledRows(), (std::vector<std::string>{"origin", "shop"}));
}

// Batches that do not fit the data source: refused with the reason, and the table shows what the data
// source holds after a reload.
TEST(TableViewBatchUpdate, MismatchedBatchesAreRefusedAndTheTableReloads)
{
    struct Case
    {
        const char* mName;
        std::vector<std::string> mAfter;
        std::function<void(TableView&)> mUpdate;
        const char* mReason;
    };
    const std::vector<Case> cases = {
        {"count not changed",
         {"a", "b", "c"},
         [](TableView& t) {
             t.deleteRowsAtIndexPaths({{0, 1}}, Animation::eRight);
         },
         "3 rows after the update"},
        {"row not in the table",
         {"a", "b"},
         [](TableView& t) {
             t.deleteRowsAtIndexPaths({{0, 5}}, Animation::eRight);
         },
         "was not in the table"},
        {"insert past the end",
         {"a", "b", "c", "d"},
         [](TableView& t) {
             t.insertRowsAtIndexPaths({{0, 7}}, Animation::eLeft);
         },
         "past the end"},
        {"deleted twice",
         {"a"},
         [](TableView& t) {
             t.beginUpdates();
             t.deleteRowsAtIndexPaths({{0, 1}, {0, 1}}, Animation::eRight);
             t.endUpdates();
         },
         "twice"},
        {"missing section",
         {"a", "b", "c", "d"},
         [](TableView& t) {
             t.insertRowsAtIndexPaths({{2, 0}}, Animation::eLeft);
         },
         "section the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        VirtualClock clock;
        Rows table({"a", "b", "c"});
        table.mRows->mRows = c.mAfter;
        c.mUpdate(*table.mTable);
        EXPECT_NE(table.mTable->getUpdateError().find(c.mReason), std::string::npos)
            << table.mTable->getUpdateError();
        EXPECT_FALSE(table.mTable->isAnimatingRows());
        table.mWindow.layoutIfNeeded();
        EXPECT_EQ(table.settledRows(), c.mAfter);
    }

    // An outer batch answers for the inner ones: nothing is checked until it ends.
    VirtualClock clock;
    Rows nested({"a", "b"});
    nested.mRows->mRows = {"a"};
    nested.mTable->beginUpdates();
    nested.mTable->beginUpdates();
    nested.mTable->deleteRowsAtIndexPaths({{0, 1}}, Animation::eNone);
    EXPECT_TRUE(nested.mTable->endUpdates());
    EXPECT_EQ(nested.mTable->numberOfRowsInSection(0), 2) << "not applied before the outer end";
    EXPECT_TRUE(nested.mTable->endUpdates());
    EXPECT_EQ(nested.settledRows(), (std::vector<std::string>{"a"}));
}
