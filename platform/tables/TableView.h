#pragma once

#include "platform/tables/IndexPath.h"
#include "platform/views/View.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

// A plain-style list of rows in sections, each section's rows followed by its footer, from the top of the
// bounds down; the bounds origin is where the view looks into that column (scrolling is its owner's). Only
// the rows and footers that meet the bounds have views.
//
// Cells are made by the factory registered under a reuse identifier and recycled: a row that leaves the view
// (or every row, at reloadData) gives its cell back to the pool of its identifier, and dequeueReusableCell
// hands it out again after prepareForReuse. The data source and the delegate are held weakly; a table without
// a data source, or whose data source is gone, shows no rows. Main thread only.
class TableView : public View
{
public:
    // A row height (of the table or from the delegate) that asks the row's cell: its height is what the
    // cell's constraints give at the table's width, measured when the row first comes into view.
    static constexpr double kAutomaticDimension = -1.0;
    // Where scrollToRowAtIndexPath puts the row: eNone moves the least that shows it whole.
    enum class ScrollPosition
    {
        eNone,
        eTop,
        eMiddle,
        eBottom
    };

    // How the rows of a batch update come and go: eRight slides a row out to the right (or in from the
    // right), eLeft the same on the left; eNone swaps at once. Rows that stay move to their new places
    // over the same time.
    enum class RowAnimation
    {
        eNone,
        eRight,
        eLeft
    };
    // How long the rows of a batch update slide, on the main run loop's clock.
    static constexpr double kRowAnimationSeconds = 0.3;

    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

    explicit TableView(const Rect& frame = {});
    ~TableView() override;

    // Replaces the factory of the identifier; cells already made stay in the pool.
    void registerCellClass(const std::string& reuseIdentifier, CellFactory factory);
    template <class Cell> void registerCellClass(const std::string& reuseIdentifier)
    {
        registerCellClass(reuseIdentifier,
                          [](const std::string& identifier) { return std::make_shared<Cell>(identifier); });
    }
    // A cell of the identifier from its pool, or a new one; null for an identifier nothing is registered
    // under.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);

    std::shared_ptr<TableViewDataSource> getDataSource() const { return mDataSource.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource);
    std::shared_ptr<TableViewDelegate> getDelegate() const { return mDelegate.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

    // Forgets every row and its selection; the next layout asks the data source and the delegate again.
    void reloadData();

    // Batch updates. Between beginUpdates and the matching endUpdates (they nest), deletions and reloads
    // name rows as they were before the batch, insertions as they are after it; a call outside a batch is a
    // batch of its own. At the outermost endUpdates the data source must already hold the new rows: each
    // section's new count must be its old count less the deletions plus the insertions, every row named
    // must exist on its side, and no row may be named twice. Then the rows that stay keep their cells and
    // move to their new places while deleted and reloaded rows slide out and inserted and reloaded ones
    // slide in, over kRowAnimationSeconds; a deleted row's cell leaves the table when its slide ends.
    // Otherwise (or when the table has not read its rows yet) the table reloads, and a batch that did not
    // fit answers false and tells why in getUpdateError() (empty after a batch that fit).
    // The completion runs once the table has settled: when the slides end (or a reload cuts them short),
    // or at once when nothing slides or the batch is still open (it then joins the outermost batch's).
    void beginUpdates();
    bool endUpdates(std::function<void()> completion = {});
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, RowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, RowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, RowAnimation animation);
    const std::string& getUpdateError() const { return mUpdateError; }
    // Whether rows of a batch update are still sliding.
    bool isAnimatingRows() const { return mRowTimer != 0; }

    // Points; rows 44 and footers 0 high unless the delegate says otherwise. kAutomaticDimension: rows size
    // themselves.
    double getRowHeight() const { return mRowHeight; }
    void setRowHeight(double height);
    // What a self-sizing row counts as until it has been in view, so that a long list is not measured at
    // once; 0: every self-sizing row is measured at the first layout after a reload.
    double getEstimatedRowHeight() const { return mEstimatedRowHeight; }
    void setEstimatedRowHeight(double height);
    double getSectionFooterHeight() const { return mSectionFooterHeight; }
    void setSectionFooterHeight(double height);

    // What the last layout read (after a reloadData, none until the next layout).
    int64_t numberOfSections() const { return static_cast<int64_t>(mSections.size()); }
    int64_t numberOfRowsInSection(int64_t section) const;
    // The whole column's height, footers included; self-sizing rows not yet in view count at the estimate.
    double getContentHeight() const { return mContentHeight; }
    // The table's width and the column's height.
    Size getContentSize() const { return {getBounds().size.width, mContentHeight}; }

    // Where the table looks into the column: its bounds origin. Animated, it moves there on an ease-in-out
    // curve over 0.3 s of the main run loop's clock; a later call takes over from where it is.
    Point getContentOffset() const { return getBounds().origin; }
    void setContentOffset(const Point& offset, bool animated = false);
    // Brings the row to the position, the offset kept within the column (no scrolling past its ends). Rows
    // above it that size themselves are measured first, so that it lands where asked. A row the table does
    // not have leaves the offset alone.
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);
    // In the table's coordinate system (the column's); an empty rectangle for a row it does not have.
    Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;

    // The cell showing the row; null for a row out of view.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    // The footer showing for the section; null when it has none or is out of view.
    std::shared_ptr<View> footerViewForSection(int64_t section) const;

    // Selection of one row at a time, without telling the delegate; a row the table does not have is not
    // selected.
    void selectRowAtIndexPath(const IndexPath& indexPath);
    // Animated, the cell's highlight fades out over 0.25 s; the row is no longer selected at once.
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const { return mSelectedRow; }
    // Off: taps neither select rows nor reach the delegate.
    bool getAllowsSelection() const { return mAllowsSelection; }
    void setAllowsSelection(bool allows) { mAllowsSelection = allows; }

    // Reads the rows after a reloadData, then places the cells and footers of what meets the bounds.
    void layoutSubviews() override;
    const char* getClassName() const override { return "TableView"; }

private:
    friend class TableViewCell;

    struct Section
    {
        std::vector<double> mRowHeights;
        // Per row: its height is an estimate still to be measured from its cell.
        std::vector<bool> mEstimated;
        // Per row: it sizes itself from its cell.
        std::vector<bool> mAutomatic;
        double mFooterHeight = 0.0;
        // The column's offset of the section's first row.
        double mTop = 0.0;
    };

    // A tap lifted inside a cell of this table.
    void cellWasTapped(TableViewCell& cell);
    void readSections();
    void updateSectionTops();
    void remeasureRows();
    void measureAllRowsUnlessEstimated();
    // Measures an estimated row from the cell given (or one asked of the data source); true when its
    // height changed.
    bool measureRow(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell);
    void stopScrollAnimation();
    // A row of a batch update on its way: its cell moves from one frame to another.
    struct RowSlide
    {
        std::shared_ptr<TableViewCell> mCell;
        Rect mFrom;
        Rect mTo;
        // The cell leaves the table when the slide ends.
        bool mLeaves = false;
    };
    struct PendingUpdate
    {
        IndexPath mIndexPath;
        RowAnimation mAnimation = RowAnimation::eNone;
    };
    // Checks the batch against the data source; the reason it does not fit, or empty.
    std::string checkUpdate() const;
    void applyUpdate();
    // Ends the slides at once: cells at their targets, leaving cells back in their pools.
    void finishRowAnimation();
    void startRowAnimation(std::vector<RowSlide> slides);
    bool isSliding(const TableViewCell& cell) const;
    void runRowCompletions();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void showRows(const Rect& visible);
    void showFooters(const Rect& visible);
    Rect rectForFooterInSection(int64_t section) const;

    std::map<std::string, CellFactory> mFactories;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> mPools;
    std::weak_ptr<TableViewDataSource> mDataSource;
    std::weak_ptr<TableViewDelegate> mDelegate;
    std::vector<Section> mSections;
    double mContentHeight = 0.0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> mVisibleCells;
    std::map<int64_t, std::shared_ptr<View>> mVisibleFooters;
    std::optional<IndexPath> mSelectedRow;
    double mRowHeight = 44.0;
    double mEstimatedRowHeight = 0.0;
    // The width the self-sizing rows were measured at.
    double mMeasuredWidth = 0.0;
    // The scroll animation's timer on the main run loop; 0 while none runs.
    unsigned mScrollTimer = 0;
    double mSectionFooterHeight = 0.0;
    // The batch being collected and how deep begin/end nest.
    int mUpdateDepth = 0;
    std::vector<PendingUpdate> mInserted;
    std::vector<PendingUpdate> mDeleted;
    std::vector<PendingUpdate> mReloaded;
    std::string mUpdateError;
    std::vector<RowSlide> mSlides;
    unsigned mRowTimer = 0;
    // What runs when the slides end, in the order the batches asked.
    std::vector<std::function<void()>> mRowCompletions;
    // Those of the batch still open.
    std::vector<std::function<void()>> mBatchCompletions;
    bool mAllowsSelection = true;
    bool mNeedsReload = true;
};

} // namespace platform
