// The table's rows that size themselves from their cells' constraints, scrolling to a row, the cell of a
// row in view or none, and deselecting; animations on the main run loop's virtual clock.
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/tables/TableView.h"
#include "platform/tables/TableViewCell.h"
#include "platform/tables/TableViewDataSource.h"
#include "platform/tables/TableViewDelegate.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace platform;

namespace {

// A cell whose content is one block, 2 points in from the content view's top and bottom, as high as its
// row asks: the constraints alone decide the row's height.
class BlockCell : public TableViewCell
{
public:
    explicit BlockCell(std::string identifier) : TableViewCell(std::move(identifier))
    {
        mBlock->setTranslatesAutoresizingMaskIntoConstraints(false);
        getContentView().addSubview(mBlock);
        mHeight = mBlock->heightAnchor().constraintEqualToConstant(10.0);
        LayoutConstraint::activate({mBlock->topAnchor().constraintEqualTo(getContentView().topAnchor(), 2.0),
                                    getContentView().bottomAnchor().constraintEqualTo(mBlock->bottomAnchor(), 2.0),
                                    mBlock->leadingAnchor().constraintEqualTo(getContentView().leadingAnchor()),
                                    mBlock->widthAnchor().constraintEqualToConstant(20.0), mHeight});
    }

    std::shared_ptr<View> mBlock = std::make_shared<View>(Rect{});
    std::shared_ptr<LayoutConstraint> mHeight;
};

// A cell whose block is a quarter as high as the row is wide, 2 points in from top and bottom.
class RatioCell : public TableViewCell
{
public:
    explicit RatioCell(std::string identifier) : TableViewCell(std::move(identifier))
    {
        auto block = std::make_shared<View>(Rect{});
        block->setTranslatesAutoresizingMaskIntoConstraints(false);
        getContentView().addSubview(block);
        LayoutConstraint::activate({block->topAnchor().constraintEqualTo(getContentView().topAnchor(), 2.0),
                                    getContentView().bottomAnchor().constraintEqualTo(block->bottomAnchor(), 2.0),
                                    block->leadingAnchor().constraintEqualTo(getContentView().leadingAnchor()),
                                    block->trailingAnchor().constraintEqualTo(getContentView().trailingAnchor()),
                                    block->heightAnchor().constraintEqualTo(block->widthAnchor(), 0.25, 0.0)});
    }
};

// Rows whose blocks are as high as the list says (or ratio cells); a row with a fixed height from `mFixed`
// does not ask its cell. Counts the cells asked for.
class SizedRows : public TableViewDataSource, public TableViewDelegate
{
public:
    int64_t numberOfRowsInSection(TableView&, int64_t) override { return int64_t(mBlocks.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override
    {
        ++mAsked;
        if (mRatio)
            return table.dequeueReusableCell("ratio");
        auto cell = std::static_pointer_cast<BlockCell>(table.dequeueReusableCell("block"));
        cell->mHeight->setConstant(mBlocks[size_t(indexPath.mRow)]);
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& indexPath) override
    {
        const auto fixed = mFixed.find(indexPath.mRow);
        return fixed == mFixed.end() ? std::nullopt : std::optional<double>(fixed->second);
    }

    std::vector<double> mBlocks;
    std::map<int64_t, double> mFixed;
    int mAsked = 0;
    bool mRatio = false;
};

// A table 200 x 100 in a window, its rows sizing themselves. Tests that move time install the clock.
struct SizingFixture
{
    explicit SizingFixture(std::vector<double> blocks, double estimate = 0.0)
    {
        mRows->mBlocks = std::move(blocks);
        mWindow.addSubview(mTable);
        mTable->registerCellClass<BlockCell>("block");
        mTable->registerCellClass<RatioCell>("ratio");
        mTable->setRowHeight(TableView::kAutomaticDimension);
        mTable->setEstimatedRowHeight(estimate);
        mTable->setDataSource(mRows);
        mTable->setDelegate(mRows);
        mWindow.layoutIfNeeded();
    }
    ~SizingFixture() { RunLoop::main().runUntilIdle(); }
    double rowTop(int64_t row) const { return mTable->rectForRowAtIndexPath({0, row}).origin.y; }
    double rowHeight(int64_t row) const { return mTable->rectForRowAtIndexPath({0, row}).size.height; }
    void advance(int ms)
    {
        RunLoop::main().advance(std::chrono::milliseconds(ms));
        mWindow.layoutIfNeeded();
    }

    Window mWindow{Rect{{0, 0}, {200, 300}}};
    std::shared_ptr<TableView> mTable = std::make_shared<TableView>(Rect{{0, 0}, {200, 100}});
    std::shared_ptr<SizedRows> mRows = std::make_shared<SizedRows>();
};

} // namespace

// Without an estimate every row is measured at the reload: block + 4. With one, rows out of view count at
// the estimate until they come into view, then take their measured height and push the rows below.
TEST(TableViewSizing, RowsTakeTheHeightTheirCellsConstraintsGive)
{
    SizingFixture exact({10, 30, 16});
    EXPECT_EQ(exact.rowHeight(0), 14.0);
    EXPECT_EQ(exact.rowHeight(1), 34.0);
    EXPECT_EQ(exact.rowTop(2), 48.0);
    EXPECT_EQ(exact.mTable->getContentSize(), (Size{200, 68}));
    ASSERT_NE(exact.mTable->cellForRowAtIndexPath({0, 1}), nullptr);
    EXPECT_EQ(exact.mTable->cellForRowAtIndexPath({0, 1})->getFrame(), (Rect{{0, 14}, {200, 34}}));
    EXPECT_TRUE(exact.mTable->cellForRowAtIndexPath({0, 1})->getTranslatesAutoresizingMaskIntoConstraints())
        << "the measurement leaves the cell as the table places it";

    // SizedRows of 50 each; 40 estimated: rows 0 and 1 in view are measured (50 + 50 = 100), the rest guessed.
    SizingFixture estimated(std::vector<double>(10, 46.0), 40.0);
    EXPECT_EQ(estimated.rowHeight(0), 50.0);
    EXPECT_EQ(estimated.rowHeight(1), 50.0);
    EXPECT_EQ(estimated.rowHeight(5), 40.0);
    EXPECT_EQ(estimated.mTable->getContentHeight(), 100.0 + 8 * 40.0);
    EXPECT_EQ(estimated.mTable->visibleCells().size(), 2u);

    // A fixed height from the delegate stands; the content size after a reload reads the new rows.
    estimated.mRows->mFixed[0] = 25.0;
    estimated.mRows->mBlocks.resize(3);
    estimated.mTable->reloadData();
    estimated.mWindow.layoutIfNeeded();
    EXPECT_EQ(estimated.rowHeight(0), 25.0);
    EXPECT_EQ(estimated.mTable->getContentSize(), (Size{200, 25 + 50 + 50}));
}

// Rows whose height follows the width are measured again when the table's width changes, those in view at
// once, with or without an estimate.
TEST(TableViewSizing, ANewWidthMeasuresTheRowsAgain)
{
    for (const double estimate : {0.0, 30.0}) {
        SizingFixture fixture({0, 0, 0, 0}, estimate);
        fixture.mRows->mRatio = true;
        fixture.mTable->reloadData();
        fixture.mWindow.layoutIfNeeded();
        EXPECT_EQ(fixture.rowHeight(0), 54.0) << "estimate " << estimate;
        fixture.mTable->setFrame(Rect{{0, 0}, {100, 100}});
        fixture.mWindow.layoutIfNeeded();
        EXPECT_EQ(fixture.rowHeight(0), 29.0) << "estimate " << estimate;
        EXPECT_EQ(fixture.rowTop(3), 87.0) << "estimate " << estimate;
        ASSERT_NE(fixture.mTable->cellForRowAtIndexPath({0, 3}), nullptr);
        EXPECT_EQ(fixture.mTable->cellForRowAtIndexPath({0, 3})->getFrame(), (Rect{{0, 87}, {100, 29}}));
    }
}

// The offset that each position gives, kept within the column, and the cell of a row: there while in view,
// none once scrolled away, none for a row the table does not have.
TEST(TableViewSizing, ScrollingToARowPutsItWhereAsked)
{
    // Ten rows of 40 (block 36) in a 100-high table: content 400, offsets 0 to 300.
    struct Case
    {
        int64_t mRow;
        TableView::ScrollPosition mPosition;
        double mFrom;
        double mOffset;
    } const cases[] = {
        {5, TableView::ScrollPosition::eMiddle, 0, 5 * 40 + 20 - 50},
        {5, TableView::ScrollPosition::eBottom, 0, 6 * 40 - 100},
        {5, TableView::ScrollPosition::eTop, 0, 200},
        {0, TableView::ScrollPosition::eMiddle, 100, 0}, // would go above the column
        {9, TableView::ScrollPosition::eMiddle, 0, 300}, // would go below it
        {9, TableView::ScrollPosition::eBottom, 0, 300},
        {5, TableView::ScrollPosition::eNone, 0, 140},    // the least move that shows it
        {5, TableView::ScrollPosition::eNone, 180, 180},  // already whole in view
        {12, TableView::ScrollPosition::eMiddle, 60, 60}, // no such row
    };
    for (const Case& test : cases) {
        SizingFixture fixture(std::vector<double>(10, 36.0), 20.0);
        fixture.mTable->setContentOffset(Point{0, test.mFrom}, false);
        fixture.mWindow.layoutIfNeeded();
        fixture.mTable->scrollToRowAtIndexPath({0, test.mRow}, test.mPosition, false);
        fixture.mWindow.layoutIfNeeded();
        EXPECT_EQ(fixture.mTable->getContentOffset(), (Point{0, test.mOffset}))
            << "row " << test.mRow << " position " << int(test.mPosition) << " from " << test.mFrom;
    }

    // Estimated rows above the target are measured first, so that the middle lands on the true row.
    SizingFixture growing(std::vector<double>(10, 56.0), 20.0);
    growing.mTable->scrollToRowAtIndexPath({0, 4}, TableView::ScrollPosition::eMiddle, false);
    growing.mWindow.layoutIfNeeded();
    EXPECT_EQ(growing.mTable->getContentOffset(), (Point{0, 4 * 60 + 30 - 50}));
    const auto shown = growing.mTable->cellForRowAtIndexPath({0, 4});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getFrame(), (Rect{{0, 240}, {200, 60}}));
    EXPECT_EQ(growing.mTable->indexPathForCell(*shown), (IndexPath{0, 4}));
    EXPECT_EQ(growing.mTable->cellForRowAtIndexPath({0, 0}), nullptr) << "scrolled out of view";
    EXPECT_EQ(growing.mTable->cellForRowAtIndexPath({0, 10}), nullptr) << "not a row";
}

// Animated, the offset moves over 0.3 s on an ease-in-out curve, halfway at half the time, and the rows
// follow; a new scroll takes over from where the first one is.
TEST(TableViewSizing, AnimatedScrollsMoveOnTheRunLoopsClock)
{
    VirtualClock clock;
    SizingFixture fixture(std::vector<double>(10, 36.0));
    fixture.mTable->scrollToRowAtIndexPath({0, 9}, TableView::ScrollPosition::eBottom, true);
    EXPECT_EQ(fixture.mTable->getContentOffset().y, 0.0);
    fixture.advance(150);
    EXPECT_GT(fixture.mTable->getContentOffset().y, 60.0);
    EXPECT_LT(fixture.mTable->getContentOffset().y, 240.0);
    fixture.advance(200);
    EXPECT_EQ(fixture.mTable->getContentOffset().y, 300.0);
    EXPECT_NE(fixture.mTable->cellForRowAtIndexPath({0, 9}), nullptr);
    EXPECT_EQ(fixture.mTable->cellForRowAtIndexPath({0, 0}), nullptr);

    fixture.mTable->setContentOffset(Point{0, 100}, true);
    fixture.advance(100);
    const double between = fixture.mTable->getContentOffset().y;
    EXPECT_GT(between, 100.0);
    EXPECT_LT(between, 300.0);
    fixture.mTable->setContentOffset(Point{0, 40}, false);
    fixture.advance(400);
    EXPECT_EQ(fixture.mTable->getContentOffset().y, 40.0) << "the earlier animation stopped";
}

// Deselecting, at once or with the highlight fading: the row is no longer selected at once either way; the
// faded cell ends unselected unless its row was selected again meanwhile.
TEST(TableViewSizing, DeselectingAtOnceOrAnimated)
{
    VirtualClock clock;
    SizingFixture fixture({36, 36});
    TableView& table = *fixture.mTable;
    auto highlight = std::make_shared<View>(Rect{});
    const auto cell = table.cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    cell->setSelectedBackgroundView(highlight);

    table.selectRowAtIndexPath({0, 0});
    table.deselectRowAtIndexPath({0, 0});
    EXPECT_FALSE(table.indexPathForSelectedRow());
    EXPECT_FALSE(cell->isSelected());

    table.selectRowAtIndexPath({0, 0});
    ASSERT_EQ(highlight->getSuperview(), cell.get());
    table.deselectRowAtIndexPath({0, 0}, true);
    EXPECT_FALSE(table.indexPathForSelectedRow());
    EXPECT_TRUE(cell->isSelected()) << "the highlight still shows while it fades";
    fixture.advance(300);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(highlight->getAlpha(), 1.0) << "the highlight is whole for the next selection";

    table.selectRowAtIndexPath({0, 0});
    table.deselectRowAtIndexPath({0, 0}, true);
    table.selectRowAtIndexPath({0, 0});
    fixture.advance(300);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 0}));
}
