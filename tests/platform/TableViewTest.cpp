// The plain table: rows and footers from its data source and delegate, cells recycled by reuse identifier,
// taps that select rows, and the backgrounds that cells take from their class's appearance.
#include "support/ImageCompare.h"
#include "support/TestFiles.h"

#include "platform/drawing/Image.h"
#include "platform/drawing/Snapshot.h"
#include "platform/tables/TableView.h"
#include "platform/tables/TableViewCell.h"
#include "platform/tables/TableViewDataSource.h"
#include "platform/tables/TableViewDelegate.h"
#include "platform/tables/TableViewHeaderFooterView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Phase = Window::TouchPhase;

// A cell that counts how it was made and reused, and shows its row's text.
class CountingCell : public TableViewCell
{
public:
    explicit CountingCell(std::string identifier) : TableViewCell(std::move(identifier))
    {
        mLabel = std::make_shared<Label>(Rect{{8, 0}, {200, 30}});
        getContentView().addSubview(mLabel);
        ++msMade;
    }
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        ++mReused;
    }
    void updateConstraints() override { ++mConstraintUpdates; }
    const char* getClassName() const override { return "CountingCell"; }

    static inline int msMade = 0;
    std::shared_ptr<Label> mLabel;
    int mReused = 0;
    int mConstraintUpdates = 0;
};

// Rows "row <n>" in one section; rows of even index use the identifier "even", the others "odd". Records
// what the table tells it.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    explicit Rows(int64_t count) : mCount(count) {}

    int64_t numberOfRowsInSection(TableView&, int64_t) override { return mCount; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override
    {
        auto cell = table.dequeueReusableCell(indexPath.mRow % 2 == 0 ? "even" : "odd");
        if (auto counting = std::dynamic_pointer_cast<CountingCell>(cell))
            counting->mLabel->setText("row " + std::to_string(indexPath.mRow));
        return cell;
    }
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath) override
    {
        EXPECT_NE(cell.getSuperview(), nullptr) << "a cell is displayed inside its table";
        mDisplayed.push_back(indexPath.mRow);
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override
    {
        mSelected.push_back(indexPath.mRow);
    }
    std::optional<double> heightForFooterInSection(TableView&, int64_t) override { return mFooterHeight; }
    void willDisplayFooterView(TableView&, View& footer, int64_t section) override
    {
        mFooters.push_back(section);
        if (auto plain = dynamic_cast<TableViewHeaderFooterView*>(&footer))
            plain->setTintColor(Color{0, 0.5, 0, 1});
    }

    int64_t mCount;
    std::optional<double> mFooterHeight;
    std::vector<int64_t> mDisplayed;
    std::vector<int64_t> mSelected;
    std::vector<int64_t> mFooters;
};

// A window 200 x 300 with a table at (0, 20) of 200 x 132: three rows of 44 show at once.
struct Fixture
{
    explicit Fixture(int64_t rows) : mRows(std::make_shared<Rows>(rows))
    {
        mWindow.addSubview(mTable);
        mTable->registerCellClass<CountingCell>("even");
        mTable->registerCellClass<CountingCell>("odd");
        mTable->setDataSource(mRows);
        mTable->setDelegate(mRows);
        CountingCell::msMade = 0;
        mWindow.layoutIfNeeded();
    }
    std::vector<std::string> shownTexts()
    {
        std::vector<std::string> texts;
        for (const auto& cell : mTable->visibleCells())
            texts.push_back(static_cast<CountingCell&>(*cell).mLabel->getText());
        return texts;
    }
    void scrollTo(double y)
    {
        mTable->setBounds(Rect{{0, y}, mTable->getBounds().size});
        mTable->setNeedsLayout();
        mWindow.layoutIfNeeded();
    }
    // A tap at a point of the window, lifted where it began unless `liftAt` says otherwise.
    bool tap(const Point& at, std::optional<Point> liftAt = std::nullopt)
    {
        if (!mWindow.sendTouch(Phase::eBegan, at))
            return false;
        if (liftAt)
            mWindow.sendTouch(Phase::eMoved, *liftAt);
        return mWindow.sendTouch(Phase::eEnded, liftAt.value_or(at));
    }

    Window mWindow{Rect{{0, 0}, {200, 300}}};
    std::shared_ptr<TableView> mTable = std::make_shared<TableView>(Rect{{0, 20}, {200, 132}});
    std::shared_ptr<Rows> mRows;
};

TEST(TableView, OnlyRowsInViewHaveCellsAndCellsComeBackByTheirIdentifier)
{
    Fixture fixture(10);
    // Three rows show, on two even cells and an odd one.
    EXPECT_EQ(CountingCell::msMade, 3);
    EXPECT_EQ(fixture.shownTexts(), (std::vector<std::string>{"row 0", "row 1", "row 2"}));
    EXPECT_EQ(fixture.mRows->mDisplayed, (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(fixture.mTable->getContentHeight(), 440.0);
    EXPECT_EQ(fixture.mTable->rectForRowAtIndexPath({0, 2}), (Rect{{0, 88}, {200, 44}}));
    for (const auto& cell : fixture.mTable->visibleCells())
        EXPECT_EQ(static_cast<CountingCell&>(*cell).mConstraintUpdates, 1);

    // Down by two rows: rows 0 and 1 leave, 3 and 4 come in on the cells of the same parity.
    const auto row0 = fixture.mTable->cellForRowAtIndexPath({0, 0});
    const auto row1 = fixture.mTable->cellForRowAtIndexPath({0, 1});
    fixture.scrollTo(88);
    EXPECT_EQ(fixture.shownTexts(), (std::vector<std::string>{"row 2", "row 3", "row 4"}));
    EXPECT_EQ(CountingCell::msMade, 3);
    EXPECT_EQ(fixture.mTable->cellForRowAtIndexPath({0, 3}), row1);
    EXPECT_EQ(fixture.mTable->cellForRowAtIndexPath({0, 4}), row0);
    EXPECT_EQ(row0->getReuseIdentifier(), "even");
    EXPECT_EQ(static_cast<CountingCell&>(*row0).mReused, 1);
    EXPECT_EQ(row0->getFrame(), (Rect{{0, 176}, {200, 44}}));
    EXPECT_EQ(fixture.mRows->mDisplayed, (std::vector<int64_t>{0, 1, 2, 3, 4}));

    // A part of a row counts: 10 points down, row 5 shows its top; two odd rows in view need a new cell.
    fixture.scrollTo(98);
    EXPECT_EQ(fixture.shownTexts(), (std::vector<std::string>{"row 2", "row 3", "row 4", "row 5"}));
    EXPECT_EQ(CountingCell::msMade, 4);

    // A reload gives every cell back and asks again; an identifier nothing is registered under gives none.
    fixture.mRows->mCount = 1;
    fixture.mTable->reloadData();
    fixture.scrollTo(0);
    EXPECT_EQ(fixture.shownTexts(), (std::vector<std::string>{"row 0"}));
    EXPECT_EQ(CountingCell::msMade, 4);
    EXPECT_EQ(fixture.mTable->dequeueReusableCell("none"), nullptr);
}

TEST(TableView, AGoneDataSourceShowsNoRows)
{
    Fixture fixture(3);
    ASSERT_EQ(fixture.mTable->visibleCells().size(), 3u);
    fixture.mRows.reset();
    fixture.mTable->reloadData();
    fixture.mWindow.layoutIfNeeded();
    EXPECT_TRUE(fixture.mTable->visibleCells().empty());
    EXPECT_EQ(fixture.mTable->numberOfSections(), 0);
}

// Where a finger goes down and comes up decides which row is selected and what the delegate hears.
TEST(TableView, TapsSelectOneRowAndTellTheDelegate)
{
    struct Case
    {
        const char* what;
        Point down;
        std::optional<Point> up;
        bool allowsSelection;
        std::vector<int64_t> told;
        std::optional<int64_t> selected;
    };
    const Case cases[] = {
        {"a tap on the second row's label", {20, 20 + 44 + 10}, {}, true, {1}, 1},
        {"a tap on the row's empty part", {190, 20 + 88 + 40}, {}, true, {2}, 2},
        {"lifted in another row", {20, 30}, Point{20, 80}, true, {}, {}},
        {"lifted outside the table", {20, 30}, Point{20, 250}, true, {}, {}},
        {"selection off", {20, 30}, {}, false, {}, {}},
        {"below the last row", {20, 20 + 132 + 10}, {}, true, {}, {}},
    };
    for (const Case& c : cases) {
        Fixture fixture(3);
        fixture.mTable->setAllowsSelection(c.allowsSelection);
        fixture.tap(c.down, c.up);
        EXPECT_EQ(fixture.mRows->mSelected, c.told) << c.what;
        const auto selected = fixture.mTable->indexPathForSelectedRow();
        EXPECT_EQ(selected ? std::optional<int64_t>(selected->mRow) : std::nullopt, c.selected) << c.what;
        for (const auto& cell : fixture.mTable->visibleCells()) {
            EXPECT_EQ(cell->isSelected(), c.selected == fixture.mTable->indexPathForCell(*cell)->mRow) << c.what;
            EXPECT_FALSE(cell->isHighlighted()) << c.what;
        }
    }

    // A second tap moves the selection; the first row's cell lets go of it.
    Fixture fixture(3);
    fixture.tap({20, 30});
    fixture.tap({20, 120});
    EXPECT_EQ(fixture.mRows->mSelected, (std::vector<int64_t>{0, 2}));
    EXPECT_FALSE(fixture.mTable->cellForRowAtIndexPath({0, 0})->isSelected());
    EXPECT_TRUE(fixture.mTable->cellForRowAtIndexPath({0, 2})->isSelected());
    // Scrolled away and back, the selected row's new cell shows the selection and the others do not.
    fixture.scrollTo(300);
    fixture.scrollTo(0);
    for (const auto& cell : fixture.mTable->visibleCells())
        EXPECT_EQ(cell->isSelected(), fixture.mTable->indexPathForCell(*cell)->mRow == 2);
}

TEST(TableView, FootersTakeTheDelegatesHeightAndAreShownToIt)
{
    Fixture fixture(2);
    EXPECT_EQ(fixture.mTable->footerViewForSection(0), nullptr) << "no footer height, no footer";
    EXPECT_TRUE(fixture.mRows->mFooters.empty());

    fixture.mRows->mFooterHeight = 10.0;
    fixture.mTable->reloadData();
    fixture.mWindow.layoutIfNeeded();
    EXPECT_EQ(fixture.mTable->getContentHeight(), 98.0);
    const auto footer = fixture.mTable->footerViewForSection(0);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->getFrame(), (Rect{{0, 88}, {200, 10}}));
    EXPECT_EQ(fixture.mRows->mFooters, (std::vector<int64_t>{0}));
    EXPECT_STREQ(footer->getClassName(), "TableViewHeaderFooterView");
}

// The background a cell shows under its content: nothing, its class's appearance, or its own view, and the
// selected background only while selected or highlighted.
TEST(TableView, CellsShowTheirClasssSelectedBackgroundWhileSelectedOrTouched)
{
    const Color grey{0.5, 0.5, 0.5, 1};
    const Color blue{0, 0, 1, 1};
    TableViewCell::setAppearance("CountingCell", {});
    Fixture fixture(3);
    const auto first = fixture.mTable->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(first, nullptr);
    const auto under = [](const TableViewCell& cell) {
        std::vector<const View*> views;
        for (const auto& view : cell.getSubviews())
            if (view.get() != &cell.getContentView())
                views.push_back(view.get());
        EXPECT_EQ(cell.getSubviews().back().get(), &cell.getContentView()) << "the content lies on top";
        return views;
    };

    fixture.mTable->selectRowAtIndexPath({0, 0});
    EXPECT_EQ(first->getSelectedBackgroundView(), nullptr);
    EXPECT_TRUE(under(*first).empty());

    // The class's appearance reaches the cells that are in a window at their next layout.
    TableViewCell::setAppearance("CountingCell", {std::nullopt, grey});
    fixture.mWindow.layoutIfNeeded();
    const auto selected = first->getSelectedBackgroundView();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->getBackgroundColor(), grey);
    EXPECT_EQ(under(*first), (std::vector<const View*>{selected.get()}));
    EXPECT_EQ(selected->getFrame(), (Rect{{0, 0}, first->getBounds().size}));
    const auto second = fixture.mTable->cellForRowAtIndexPath({0, 1});
    EXPECT_TRUE(under(*second).empty()) << "not selected";

    // While a finger is down on a row it shows the selected background; lifted outside, it no longer does.
    ASSERT_TRUE(fixture.mWindow.sendTouch(Phase::eBegan, {20, 70}));
    EXPECT_TRUE(second->isHighlighted());
    EXPECT_EQ(under(*second).size(), 1u);
    fixture.mWindow.sendTouch(Phase::eMoved, {20, 200});
    EXPECT_TRUE(under(*second).empty());
    fixture.mWindow.sendTouch(Phase::eEnded, {20, 200});

    // Each cell has a view of its own, not one shared view passed from cell to cell.
    fixture.mTable->selectRowAtIndexPath({0, 1});
    EXPECT_NE(second->getSelectedBackgroundView(), selected);
    EXPECT_EQ(second->getSelectedBackgroundView()->getSuperview(), second.get());

    // A cell's own view wins over the appearance; a class without an appearance of its own takes the base's.
    auto own = std::make_shared<View>(Rect{});
    own->setBackgroundColor(blue);
    second->setSelectedBackgroundView(own);
    EXPECT_EQ(under(*second), (std::vector<const View*>{own.get()}));
    TableViewCell::setAppearance("CountingCell", {});
    EXPECT_FALSE(TableViewCell::appearance("CountingCell").mSelectedBackgroundColor.has_value());
    TableViewCell::setAppearance("TableViewCell", {blue, std::nullopt});
    EXPECT_EQ(TableViewCell::appearance("Other").mBackgroundColor, blue);
    EXPECT_FALSE(TableViewCell::appearance("CountingCell").mBackgroundColor.has_value())
        << "a class with an appearance of its own keeps it";
    TableViewCell::setAppearance("TableViewCell", {});
}

// What the view tree paints of a table: rows with their texts, the selected row's background under its
// text, the footer's tint, and nothing beyond the table's bounds.
TEST(TableView, ASmallTableMatchesItsPicture)
{
    TableViewCell::setAppearance("CountingCell", {std::nullopt, Color{0.8, 0.8, 0.8, 1}});
    Fixture fixture(4);
    fixture.mWindow.setContentScaleFactor(2.0);
    fixture.mWindow.setBackgroundColor(Color{1, 1, 1, 1});
    fixture.mTable->setFrame(Rect{{0, 20}, {200, 100}});
    fixture.mRows->mCount = 2;
    fixture.mRows->mFooterHeight = 10.0;
    fixture.mTable->reloadData();
    fixture.mWindow.layoutIfNeeded();
    fixture.mTable->selectRowAtIndexPath({0, 1});
    fixture.mWindow.setFrame(Rect{{0, 0}, {200, 130}});

    const Image picture = Snapshot::capture(fixture.mWindow);
    Image expected;
    Error error;
    EXPECT_TRUE(readPng(testDataPath("paint/small-table.png"), expected, &error)) << error.mReason;
    EXPECT_TRUE(matchesPicture(picture, expected, 8, 0.003, "small-table"));
    TableViewCell::setAppearance("CountingCell", {});

    const auto at = [&picture](double x, double y) { return picture.pixel(int(x * 2), int(y * 2)); };
    EXPECT_EQ(at(190, 30)[0], 255) << "an unselected row is clear over the window";
    EXPECT_NEAR(at(190, 80)[0], 204, 1) << "the selected row's background";
    EXPECT_NEAR(at(190, 112)[1], 128, 1) << "the footer's tint";
    EXPECT_EQ(at(190, 125)[1], 255) << "nothing below the footer";
}

} // namespace
