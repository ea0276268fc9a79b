/*
 * Shows a data source's rows and section footers in one scrolling column, with views only for
 * those in sight; the scroll offset is the origin of the bounds. A reload drops the state and asks
 * for a layout, which reads counts and heights into mSections and then places cells and footers.
 * Cells circulate between mVisibleCells and the pools by identifier. Self-sizing rows start with
 * an estimate that measuring replaces. Batch updates collect changes until the outermost
 * endUpdates, which checks them against the data source and slides the cells with a timer.
 */
#include "platform/tables/TableView.h"

#include "platform/tables/TableViewCell.h"
#include "platform/tables/TableViewDataSource.h"
#include "platform/tables/TableViewDelegate.h"
#include "platform/tables/TableViewHeaderFooterView.h"

#include "platform/animation/ViewAnimation.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/RunLoop.h"
#include "platform/views/ScrollView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <set>

namespace platform {

namespace {

// Heights that are not finite or are negative count as 0.
double sanitizedHeight(double height)
{
    return std::isfinite(height) && height > 0.0 ? height : 0.0;
}

// The marker is compared exactly, so callers test for it before sanitizedHeight could change it.
bool isAutomatic(double height)
{
    return height == TableView::kAutomaticDimension;
}

constexpr double kScrollAnimationSeconds = 0.3;
// About 60 steps a second.
constexpr auto kScrollAnimationStep = std::chrono::microseconds(16667);
constexpr double kDeselectAnimationSeconds = 0.25;
// More rounds of measuring rows in view than this mean heights that keep changing.
constexpr int kMaxMeasureRounds = 8;

// The height the cell's constraints give it at `width`: the cell stands alone in a column of that width,
// its content view tied to its edges, its height pulled toward 0 below every constraint the content may
// have, and the rest of the layout left to its constraints and its labels' sizes.
double fittingHeight(const std::shared_ptr<TableViewCell>& cell, double width)
{
    // Measuring borrows the cell, so its frame and both translation flags are saved here and put
    // back at the end.
    const Rect savedFrame = cell->getFrame();
    View& content = cell->getContentView();
    const bool cellTranslates = cell->getTranslatesAutoresizingMaskIntoConstraints();
    const bool contentTranslates = content.getTranslatesAutoresizingMaskIntoConstraints();
    const auto column = std::make_shared<View>(Rect{{0.0, 0.0}, {width, 0.0}});
    column->addSubview(cell);
    // Off while measuring, so that the present frames do not become constraints that compete with
    // the ones below.
    cell->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto shrink = cell->heightAnchor().constraintEqualToConstant(0.0);
    shrink->setPriority(LayoutPriority::kFittingSize);
    const std::vector<std::shared_ptr<LayoutConstraint>> constraints = {
        cell->topAnchor().constraintEqualTo(column->topAnchor()),
        cell->leadingAnchor().constraintEqualTo(column->leadingAnchor()),
        cell->widthAnchor().constraintEqualToConstant(width),
        shrink,
        content.topAnchor().constraintEqualTo(cell->topAnchor()),
        content.bottomAnchor().constraintEqualTo(cell->bottomAnchor()),
        content.leadingAnchor().constraintEqualTo(cell->leadingAnchor()),
        content.trailingAnchor().constraintEqualTo(cell->trailingAnchor()),
    };
    // Comes before the layout, so that constraints the cell adds on demand take part in the
    // result.
    cell->updateConstraintsIfNeeded();
    LayoutConstraint::activate(constraints);
    column->layoutIfNeeded();
    const double height = sanitizedHeight(cell->getFrame().size.height);
    // These constraints tie the cell to the column, so they are released before the cell leaves
    // it.
    LayoutConstraint::deactivate(constraints);
    cell->removeFromSuperview();
    cell->setTranslatesAutoresizingMaskIntoConstraints(cellTranslates);
    content.setTranslatesAutoresizingMaskIntoConstraints(contentTranslates);
    cell->setFrame(savedFrame);
    return height;
}

// Compares the vertical extents only, with touching edges apart: against a view from 100 to 200, a
// row from 60 to 100 does not meet it and one from 60 to 101 does. A height of 0 meets nothing.
bool meets(const Rect& a, const Rect& b)
{
    return a.size.height > 0.0 && a.origin.y < b.origin.y + b.size.height &&
           b.origin.y < a.origin.y + a.size.height;
}

} // namespace

TableView::TableView(const Rect& frame) : View(frame)
{
    setClipsToBounds(true);
}

// Cells are shared and may outlive the table, so the back pointer is cleared in the sliding, shown
// and pooled ones. The timers go first, because their callbacks hold a raw pointer to the table.
TableView::~TableView()
{
    stopScrollAnimation();
    if (mRowTimer != 0)
        RunLoop::main().removeTimer(mRowTimer);
    for (RowSlide& slide : mSlides)
        slide.mCell->mTableView = nullptr;
    for (auto& [indexPath, cell] : mVisibleCells)
        cell->mTableView = nullptr;
    for (auto& [identifier, pool] : mPools)
        for (auto& cell : pool)
            cell->mTableView = nullptr;
}

void TableView::registerCellClass(const std::string& reuseIdentifier, CellFactory factory)
{
    mFactories[reuseIdentifier] = std::move(factory);
}

// Gives a pooled cell when there is one, else a new one from the registered factory, else null.
// The caller owns the result until it is shown or recycled; the pool no longer holds it.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier)
{
    auto& pool = mPools[reuseIdentifier];
    if (!pool.empty()) {
        std::shared_ptr<TableViewCell> cell = std::move(pool.back());
        pool.pop_back();
        // Only a cell that was used before is prepared; one fresh from the factory is not.
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = mFactories.find(reuseIdentifier);
    if (factory == mFactories.end() || !factory->second)
        return nullptr;
    std::shared_ptr<TableViewCell> cell = factory->second(reuseIdentifier);
    if (cell)
        cell->mTableView = this;
    return cell;
}

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource)
{
    mDataSource = dataSource;
    reloadData();
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate)
{
    mDelegate = delegate;
    reloadData();
}

void TableView::reloadData()
{
    // Ends a running slide first, since its cells and target places belong to the rows dropped
    // below.
    finishRowAnimation();
    const auto cells = mVisibleCells;
    for (const auto& [indexPath, cell] : cells)
        recycle(cell);
    mVisibleCells.clear();
    for (const auto& [section, footer] : mVisibleFooters)
        footer->removeFromSuperview();
    mVisibleFooters.clear();
    mSections.clear();
    mContentHeight = 0.0;
    mSelectedRow.reset();
    // The data source is not asked here, so several reloads before the next layout cost one
    // reading. Until then mSections is empty.
    mNeedsReload = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    mRowHeight = isAutomatic(height) ? height : sanitizedHeight(height);
    reloadData();
}

void TableView::setEstimatedRowHeight(double height)
{
    // An estimate of 0 means none: every self-sizing row is then measured as soon as the rows are
    // read.
    mEstimatedRowHeight = sanitizedHeight(height);
    reloadData();
}

void TableView::stopScrollAnimation()
{
    // The id 0 stands for no timer, so stopping twice does nothing.
    if (mScrollTimer != 0)
        RunLoop::main().removeTimer(mScrollTimer);
    mScrollTimer = 0;
}

void TableView::setContentOffset(const Point& offset, bool animated)
{
    stopScrollAnimation();
    // The running scroll is already stopped here, so a call with NaN or infinity still halts the
    // table where it is.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y))
        return;
    const Point from = getContentOffset();
    if (!animated || from == offset) {
        // Moving the origin of the bounds is the scrolling itself; the layout asked for next
        // brings in the rows that came into sight.
        setBounds(Rect{offset, getBounds().size});
        setNeedsLayout();
        return;
    }
    const RunLoop::Clock::time_point start = RunLoop::now();
    // The timer is removed with the table (destructor), so the raw pointer never outlives it.
    mScrollTimer = RunLoop::main().addTimer(kScrollAnimationStep, [this, from, offset, start] {
        // Progress follows the clock and not the number of ticks, so late ticks make larger steps
        // but do not lengthen the scroll: 0.15 s of 0.3 s is a progress of 0.5.
        const double elapsed = std::chrono::duration<double>(RunLoop::now() - start).count();
        const double progress = std::min(1.0, elapsed / kScrollAnimationSeconds);
        const double eased = scrollEaseInOut(progress);
        const Point now{from.x + (offset.x - from.x) * eased, from.y + (offset.y - from.y) * eased};
        if (progress >= 1.0)
            stopScrollAnimation();
        // The last step sets the target itself, so that no rounding of the interpolation remains.
        setBounds(Rect{progress >= 1.0 ? offset : now, getBounds().size});
        setNeedsLayout();
    });
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated)
{
    // A pending reload is carried out now, because the range check and the heights below need
    // current rows. Clearing the flag keeps the next layout from reading them a second time.
    if (mNeedsReload) {
        mNeedsReload = false;
        readSections();
    }
    if (indexPath.mRow < 0 || indexPath.mRow >= numberOfRowsInSection(indexPath.mSection))
        return;
    // Every estimate above the row, and the row's own, moves where it lands; those below only where the
    // column ends, which the bottom clamp reads.
    bool changed = false;
    // measureRow stands left of the || so that it runs for each estimated row; the other way
    // round, measuring would stop at the first change.
    for (int64_t section = 0; section < numberOfSections(); ++section)
        for (int64_t row = 0; row < numberOfRowsInSection(section); ++row)
            if (mSections[size_t(section)].mEstimated[size_t(row)])
                changed = measureRow(IndexPath{section, row}, nullptr) || changed;
    if (changed)
        setNeedsLayout();
    const Rect rect = rectForRowAtIndexPath(indexPath);
    const double visibleHeight = getBounds().size.height;
    const double current = getContentOffset().y;
    double y = current;
    switch (position) {
    case ScrollPosition::eTop:
        y = rect.origin.y;
        break;
    case ScrollPosition::eMiddle:
        // A row at 500 of height 40 in a view of 400 gives 500 + 20 - 200 = 320.
        y = rect.origin.y + rect.size.height / 2.0 - visibleHeight / 2.0;
        break;
    case ScrollPosition::eBottom:
        // The same row gives 500 + 40 - 400 = 140, which puts its lower edge on the view's.
        y = rect.origin.y + rect.size.height - visibleHeight;
        break;
    // Moves as little as needed: a row starting above the view goes to the top, one ending below
    // it goes to the bottom, and one wholly in sight leaves y as it is.
    case ScrollPosition::eNone:
        if (rect.origin.y < current)
            y = rect.origin.y;
        else if (rect.origin.y + rect.size.height > current + visibleHeight)
            y = rect.origin.y + rect.size.height - visibleHeight;
        break;
    }
    // Content of 1000 in a view of 400 scrolls to 600 at most. Content shorter than the view gives
    // an upper limit of 0, which keeps the range valid for clamp.
    y = std::clamp(y, 0.0, std::max(0.0, mContentHeight - visibleHeight));
    setContentOffset(Point{getContentOffset().x, y}, animated);
}

// Replaces a row's estimate by its measured height. True only when the stored height changed,
// which tells the caller that the rows below have moved. `given` is a cell the caller already has
// for the row; when it is null the data source is asked for one. The index path must be in range,
// as it is not checked here.
bool TableView::measureRow(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& given)
{
    Section& section = mSections[size_t(indexPath.mSection)];
    // Cleared even when no cell comes, so the row is not asked for again on each pass; it then
    // keeps its estimate as its height.
    section.mEstimated[size_t(indexPath.mRow)] = false;
    std::shared_ptr<TableViewCell> cell = given;
    const auto dataSource = getDataSource();
    if (!cell && dataSource)
        cell = dataSource->cellForRowAtIndexPath(*this, indexPath);
    if (!cell)
        return false;
    const double height = fittingHeight(cell, getBounds().size.width);
    // A cell asked for only to be measured goes back to its pool.
    if (!given && !mVisibleCells.count(indexPath) && cell->getSuperview() == nullptr)
        recycle(cell);
    double& stored = section.mRowHeights[size_t(indexPath.mRow)];
    if (stored == height)
        return false;
    stored = height;
    // Done after each change, since the rectangles of all later sections build on mTop.
    updateSectionTops();
    return true;
}

// Adds everything up again from the first section: rows of 40 and 60 and a footer of 10 put the
// next section's top at 110.
void TableView::updateSectionTops()
{
    mContentHeight = 0.0;
    for (Section& section : mSections) {
        section.mTop = mContentHeight;
        for (double height : section.mRowHeights)
            mContentHeight += height;
        mContentHeight += section.mFooterHeight;
    }
}

void TableView::setSectionFooterHeight(double height)
{
    mSectionFooterHeight = sanitizedHeight(height);
    reloadData();
}

int64_t TableView::numberOfRowsInSection(int64_t section) const
{
    // A section out of range has 0 rows, so callers that compare a row with this count refuse a
    // bad section by the same test.
    if (section < 0 || section >= numberOfSections())
        return 0;
    return static_cast<int64_t>(mSections[size_t(section)].mRowHeights.size());
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    // The empty rectangle for an unknown row has height 0, so meets never counts it as in sight.
    if (indexPath.mRow < 0 || indexPath.mRow >= numberOfRowsInSection(indexPath.mSection))
        return {};
    const Section& section = mSections[size_t(indexPath.mSection)];
    double top = section.mTop;
    // Adds up the rows above on each call: with the section at 110 and rows of 40 and 60, row 2
    // starts at 210.
    for (int64_t row = 0; row < indexPath.mRow; ++row)
        top += section.mRowHeights[size_t(row)];
    return Rect{{0.0, top}, {getBounds().size.width, section.mRowHeights[size_t(indexPath.mRow)]}};
}

Rect TableView::rectForFooterInSection(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& entry = mSections[size_t(section)];
    // The footer starts where the section's last row ends.
    double top = entry.mTop;
    for (double height : entry.mRowHeights)
        top += height;
    return Rect{{0.0, top}, {getBounds().size.width, entry.mFooterHeight}};
}

// Null also for a row that exists but is out of sight, since only shown rows have a cell.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    const auto found = mVisibleCells.find(indexPath);
    return found == mVisibleCells.end() ? nullptr : found->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    // Compares the object itself and not its content; a cell in a pool or sliding out is not
    // found.
    for (const auto& [indexPath, shown] : mVisibleCells)
        if (shown.get() == &cell)
            return indexPath;
    return std::nullopt;
}

// In the order of the table, by section and then by row, because the map is sorted by index path.
std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [indexPath, cell] : mVisibleCells)
        cells.push_back(cell);
    return cells;
}

std::shared_ptr<View> TableView::footerViewForSection(int64_t section) const
{
    const auto found = mVisibleFooters.find(section);
    return found == mVisibleFooters.end() ? nullptr : found->second;
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath)
{
    if (indexPath.mRow < 0 || indexPath.mRow >= numberOfRowsInSection(indexPath.mSection))
        return;
    if (mSelectedRow)
        deselectRowAtIndexPath(*mSelectedRow);
    // Recorded even when the row is out of sight; showRows marks its cell when the row comes in.
    mSelectedRow = indexPath;
    if (const auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    // Only the selected row can be deselected; another index path changes nothing.
    if (mSelectedRow != indexPath)
        return;
    mSelectedRow.reset();
    const auto cell = cellForRowAtIndexPath(indexPath);
    if (!cell)
        return;
    const std::shared_ptr<View> highlight = cell->getSelectedBackgroundView();
    // Without a highlight view attached to this cell there is nothing to fade, so the state
    // changes at once.
    if (!animated || !highlight || highlight->getSuperview() != cell.get()) {
        cell->setSelected(false);
        return;
    }
    // The completion puts this value back, or the highlight would stay invisible at the next
    // selection.
    const double alpha = highlight->getAlpha();
    // The animation does not keep the cell alive. The completion may run after the cell or the
    // table is gone, and then ends at the two null tests.
    const std::weak_ptr<TableViewCell> weakCell = cell;
    ViewAnimation::animate(
        kDeselectAnimationSeconds, [&highlight] { highlight->setAlpha(0.0); },
        [weakCell, highlight, alpha](bool) {
            highlight->setAlpha(alpha);
            const auto cell = weakCell.lock();
            if (!cell || !cell->mTableView)
                return;
            // Unless the row was selected again meanwhile.
            const TableView& table = *cell->mTableView;
            // The cell may have been recycled or given to another row during the fade, so its
            // present row is looked up.
            const std::optional<IndexPath> row = table.indexPathForCell(*cell);
            if (!row || table.mSelectedRow != row)
                cell->setSelected(false);
        });
}

// Selects the row first and tells the delegate after, so the delegate finds the new selection in
// place and may undo it. Selecting through selectRowAtIndexPath alone does not call the delegate.
void TableView::cellWasTapped(TableViewCell& cell)
{
    if (!mAllowsSelection)
        return;
    const std::optional<IndexPath> indexPath = indexPathForCell(cell);
    if (!indexPath)
        return;
    selectRowAtIndexPath(*indexPath);
    if (const auto delegate = getDelegate())
        delegate->didSelectRowAtIndexPath(*this, *indexPath);
}

// Takes the cell off the table and puts it in the pool of its identifier. Removing it from
// mVisibleCells is the caller's part: a cell left there while pooled could be given to a second
// row.
void TableView::recycle(const std::shared_ptr<TableViewCell>& cell)
{
    // A cell that goes back to its pool mid-slide may come out for another row: its slide ends here.
    mSlides.erase(std::remove_if(mSlides.begin(), mSlides.end(),
                                 [&cell](const RowSlide& slide) { return slide.mCell == cell && !slide.mLeaves; }),
                  mSlides.end());
    cell->removeFromSuperview();
    // Set here as well, because a cell the data source made itself did not pass through
    // dequeueReusableCell.
    cell->mTableView = this;
    mPools[cell->getReuseIdentifier()].push_back(cell);
}

void TableView::remeasureRows()
{
    // A self-sizing row's height depends on the width it was measured at (wrapped text): each is measured
    // again, its last height its estimate until then.
    mMeasuredWidth = getBounds().size.width;
    // mAutomatic keeps the fact that a row sizes itself, while mEstimated holds only until it is
    // measured; that is why the first can set the second again.
    for (Section& section : mSections)
        for (size_t row = 0; row < section.mAutomatic.size(); ++row)
            if (section.mAutomatic[row])
                section.mEstimated[row] = true;
    measureAllRowsUnlessEstimated();
}

void TableView::measureAllRowsUnlessEstimated()
{
    // With an estimate, rows are measured as they come into sight. Without one they are all
    // measured now, so the content height is exact from the start.
    if (mEstimatedRowHeight > 0.0)
        return;
    for (int64_t section = 0; section < numberOfSections(); ++section)
        for (int64_t row = 0; row < numberOfRowsInSection(section); ++row)
            if (mSections[size_t(section)].mEstimated[size_t(row)])
                measureRow(IndexPath{section, row}, nullptr);
}

// Asks for all counts and heights afresh and stacks the sections from 0. Without a data source the
// table ends up empty. Cells on show are left alone, so callers must first bring mVisibleCells in
// line with the new rows.
void TableView::readSections()
{
    mMeasuredWidth = getBounds().size.width;
    mSections.clear();
    mContentHeight = 0.0;
    const auto dataSource = getDataSource();
    if (!dataSource)
        return;
    const auto delegate = getDelegate();
    const int64_t sections = dataSource->numberOfSectionsInTableView(*this);
    for (int64_t index = 0; index < sections; ++index) {
        Section section;
        section.mTop = mContentHeight;
        const int64_t rows = dataSource->numberOfRowsInSection(*this, index);
        for (int64_t row = 0; row < rows; ++row) {
            // The delegate's answer comes first; with no delegate or no answer the table's own row
            // height counts.
            const std::optional<double> asked =
                delegate ? delegate->heightForRowAtIndexPath(*this, IndexPath{index, row}) : std::nullopt;
            const double height = asked.value_or(mRowHeight);
            section.mEstimated.push_back(isAutomatic(height));
            section.mAutomatic.push_back(isAutomatic(height));
            // A self-sizing row counts with the estimate for now, so with an estimate of 50 three
            // such rows add 150 to the content height.
            section.mRowHeights.push_back(isAutomatic(height) ? mEstimatedRowHeight : sanitizedHeight(height));
            mContentHeight += section.mRowHeights.back();
        }
        const std::optional<double> footer =
            delegate ? delegate->heightForFooterInSection(*this, index) : std::nullopt;
        // A footer of height 0 never gets a view, because meets refuses it.
        section.mFooterHeight = sanitizedHeight(footer.value_or(mSectionFooterHeight));
        mContentHeight += section.mFooterHeight;
        mSections.push_back(std::move(section));
    }
    // Comes after the last section is stored, since measureRow indexes mSections and sums up all
    // the tops again.
    measureAllRowsUnlessEstimated();
}

// A reload reads the present width itself, so a width change matters only when none is pending.
// Rows go before footers, because measuring a row moves the footers below it.
void TableView::layoutSubviews()
{
    if (mNeedsReload) {
        mNeedsReload = false;
        readSections();
    } else if (getBounds().size.width != mMeasuredWidth) {
        remeasureRows();
    }
    const Rect visible = getBounds();
    showRows(visible);
    showFooters(visible);
}

void TableView::showRows(const Rect& visible)
{
    // A row measured on its way in moves the rows below it, so the rows are placed again until no height
    // changes.
    for (int round = 0; round < kMaxMeasureRounds; ++round) {
        // Rows that left the view give their cells back first, so that the rows coming in can take them.
        const auto shown = mVisibleCells;
        for (const auto& [indexPath, cell] : shown) {
            // mVisibleCells must only hold rows that exist in mSections, since the estimate flag
            // below is read by index without a check.
            const Rect rect = rectForRowAtIndexPath(indexPath);
            // A row to be measured again (a new width) comes back in below, measured on its way.
            if (!meets(rect, visible) ||
                mSections[size_t(indexPath.mSection)].mEstimated[size_t(indexPath.mRow)]) {
                mVisibleCells.erase(indexPath);
                recycle(cell);
            } else if (!(cell->getFrame() == rect) && !isSliding(*cell)) {
                // Cells in a slide are passed over, because the row timer sets their frames until
                // it ends.
                cell->setFrame(rect);
            }
        }
        const auto dataSource = getDataSource();
        if (!dataSource)
            return;
        bool heightsChanged = false;
        for (int64_t section = 0; section < numberOfSections(); ++section) {
            for (int64_t row = 0; row < numberOfRowsInSection(section); ++row) {
                const IndexPath indexPath{section, row};
                const bool estimated = mSections[size_t(section)].mEstimated[size_t(row)];
                // An estimated row of height 0 may still grow into view.
                if (mVisibleCells.count(indexPath) ||
                    (!meets(rectForRowAtIndexPath(indexPath), visible) && !estimated))
                    continue;
                // A guess of height 0 can't meet anything, so its top edge alone decides: in a
                // view from 0 to 400, a guess at 399 is in sight and one at 400 is not.
                if (estimated) {
                    const Rect guess = rectForRowAtIndexPath(indexPath);
                    const bool inView = guess.size.height > 0.0
                                            ? meets(guess, visible)
                                            : guess.origin.y >= visible.origin.y &&
                                                  guess.origin.y < visible.origin.y + visible.size.height;
                    if (!inView)
                        continue;
                }
                std::shared_ptr<TableViewCell> cell = dataSource->cellForRowAtIndexPath(*this, indexPath);
                // Without a cell the row stays blank and is asked for again at the next pass.
                if (!cell)
                    continue;
                // The cell at hand is passed on for measuring, so the data source is not asked
                // twice. measureRow stands left of the || so that it always runs.
                if (estimated)
                    heightsChanged = measureRow(indexPath, cell) || heightsChanged;
                const Rect rect = rectForRowAtIndexPath(indexPath);
                // Measuring may have shrunk the row to 0 or out of sight; its cell then goes back
                // unused.
                if (!meets(rect, visible)) {
                    recycle(cell);
                    continue;
                }
                cell->mTableView = this;
                cell->setFrame(rect);
                cell->setNeedsLayout();
                // Set both ways, since a reused cell may still carry the state of its former row.
                cell->setSelected(mSelectedRow == indexPath);
                cell->updateConstraintsIfNeeded();
                addSubview(cell);
                mVisibleCells[indexPath] = cell;
                // Told once the cell is in the table, and only when a row comes in, not at each
                // layout.
                if (const auto delegate = getDelegate())
                    delegate->willDisplayCell(*this, *cell, indexPath);
            }
        }
        // Otherwise another round: a row estimated at 40 and measured at 100 pushes the rows below
        // it down by 60, perhaps out of sight. Measured rows are no longer estimates, so they are
        // not measured again.
        if (!heightsChanged)
            return;
    }
}

void TableView::showFooters(const Rect& visible)
{
    // A copy, because the loop erases from the map.
    const auto shown = mVisibleFooters;
    for (const auto& [section, footer] : shown) {
        const Rect rect = rectForFooterInSection(section);
        if (!meets(rect, visible)) {
            footer->removeFromSuperview();
            mVisibleFooters.erase(section);
        } else {
            footer->setFrame(rect);
        }
    }
    for (int64_t section = 0; section < numberOfSections(); ++section) {
        const Rect rect = rectForFooterInSection(section);
        // Footers are not pooled: one that left the view is dropped and asked for again when it
        // comes back.
        if (!meets(rect, visible) || mVisibleFooters.count(section))
            continue;
        const auto delegate = getDelegate();
        std::shared_ptr<View> footer = delegate ? delegate->viewForFooterInSection(*this, section) : nullptr;
        // A plain view stands in when the delegate gives none, so each footer in sight has a view.
        if (!footer)
            footer = std::make_shared<TableViewHeaderFooterView>();
        footer->setFrame(rect);
        addSubview(footer);
        mVisibleFooters[section] = footer;
        if (delegate)
            delegate->willDisplayFooterView(*this, *footer, section);
    }
}

} // namespace platform

namespace platform {

namespace {

std::string describeRow(const IndexPath& indexPath)
{
    return "row " + std::to_string(indexPath.mRow) + " of section " + std::to_string(indexPath.mSection);
}

// Where a row's cell slides to (or from) beside its place.
Rect slidOut(const Rect& frame, TableView::RowAnimation animation, double width)
{
    switch (animation) {
    case TableView::RowAnimation::eRight:
        return Rect{{frame.origin.x + width, frame.origin.y}, frame.size};
    case TableView::RowAnimation::eLeft:
        return Rect{{frame.origin.x - width, frame.origin.y}, frame.size};
    case TableView::RowAnimation::eNone:
        break;
    }
    return frame;
}

// t runs from 0 at `from` to 1 at `to`: a y going from 100 to 140 is 110 at 0.25.
Rect between(const Rect& from, const Rect& to, double t)
{
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return Rect{{mix(from.origin.x, to.origin.x), mix(from.origin.y, to.origin.y)},
                {mix(from.size.width, to.size.width), mix(from.size.height, to.size.height)}};
}

constexpr auto kRowAnimationStep = std::chrono::microseconds(16667);

} // namespace

void TableView::beginUpdates()
{
    // Batches nest; only the endUpdates that brings the depth back to 0 applies the changes.
    ++mUpdateDepth;
}

// True for an inner call and for a batch that was taken over; false when the check refused it and
// the table reloads instead.
bool TableView::endUpdates(std::function<void()> completion)
{
    // Kept until the outermost call, so the completion of an inner batch waits for the whole
    // update.
    if (completion)
        mBatchCompletions.push_back(std::move(completion));
    // A call without a matching beginUpdates stays at 0 and applies what is pending.
    if (mUpdateDepth > 0)
        --mUpdateDepth;
    if (mUpdateDepth > 0)
        return true;
    mUpdateError.clear();
    // After the update: slides it cut short have run their own completions by then.
    const auto settle = [this]() {
        for (std::function<void()>& batch : mBatchCompletions)
            mRowCompletions.push_back(std::move(batch));
        mBatchCompletions.clear();
        // With no slide running, no timer would call them later, so they run now; otherwise
        // finishRowAnimation runs them.
        if (mRowTimer == 0)
            runRowCompletions();
    };
    if (mNeedsReload) {
        // Nothing was read yet: the next layout reads the rows as they are now.
        mInserted.clear();
        mDeleted.clear();
        mReloaded.clear();
        settle();
        return true;
    }
    // Must come before applyUpdate, which pairs old and new rows by index and relies on the counts
    // agreeing.
    mUpdateError = checkUpdate();
    if (!mUpdateError.empty()) {
        std::cerr << "TableView: invalid batch update, the table reloads: " << mUpdateError << std::endl;
        mInserted.clear();
        mDeleted.clear();
        mReloaded.clear();
        // The reload reads the data source afresh, so the rows come out right even though the
        // announced changes did not fit.
        reloadData();
        settle();
        return false;
    }
    applyUpdate();
    settle();
    return true;
}

// The list is emptied before the calls, so a completion that starts another update adds to a fresh
// one.
void TableView::runRowCompletions()
{
    const std::vector<std::function<void()>> completions = std::move(mRowCompletions);
    mRowCompletions.clear();
    for (const std::function<void()>& completion : completions)
        completion();
}

// The data source must already hold the new rows, and the paths count rows as they are after the
// update. Inside an open batch this only adds to the pending list; alone it is a batch of its own,
// applied at its endUpdates.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, RowAnimation animation)
{
    beginUpdates();
    for (const IndexPath& indexPath : indexPaths)
        mInserted.push_back({indexPath, animation});
    endUpdates();
}

// The paths count rows as they were before the update, whatever else the batch inserts.
// reloadRowsAtIndexPaths numbers its rows the same way.
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, RowAnimation animation)
{
    beginUpdates();
    for (const IndexPath& indexPath : indexPaths)
        mDeleted.push_back({indexPath, animation});
    endUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, RowAnimation animation)
{
    beginUpdates();
    for (const IndexPath& indexPath : indexPaths)
        mReloaded.push_back({indexPath, animation});
    endUpdates();
}

// Gives "" when the pending changes explain the step from the old rows to the new ones, else the
// reason. mSections still holds the old counts here, while the data source already answers with
// the new ones.
std::string TableView::checkUpdate() const
{
    const auto dataSource = getDataSource();
    const int64_t sections =
        dataSource ? dataSource->numberOfSectionsInTableView(const_cast<TableView&>(*this)) : 0;
    if (sections != numberOfSections())
        return "the data source has " + std::to_string(sections) + " sections, the table " +
               std::to_string(numberOfSections()) + "; sections are not inserted or deleted by row updates";
    // Two sets, because the numberings differ: deleting row 2 and inserting a row 2 in one batch
    // is valid, while the same path twice in one set is not.
    std::set<IndexPath> before;
    std::set<IndexPath> after;
    for (const auto* list : {&mDeleted, &mReloaded})
        for (const PendingUpdate& update : *list) {
            if (update.mIndexPath.mRow < 0 ||
                update.mIndexPath.mRow >= numberOfRowsInSection(update.mIndexPath.mSection))
                return describeRow(update.mIndexPath) + " is deleted or reloaded but was not in the table";
            if (!before.insert(update.mIndexPath).second)
                return describeRow(update.mIndexPath) + " is deleted or reloaded twice";
        }
    std::vector<int64_t> inserted(static_cast<size_t>(sections), 0);
    std::vector<int64_t> deleted(static_cast<size_t>(sections), 0);
    for (const PendingUpdate& update : mDeleted)
        ++deleted[size_t(update.mIndexPath.mSection)];
    for (const PendingUpdate& update : mInserted) {
        const IndexPath& path = update.mIndexPath;
        if (path.mSection < 0 || path.mSection >= sections)
            return describeRow(path) + " is inserted into a section the table does not have";
        ++inserted[size_t(path.mSection)];
        if (!after.insert(path).second)
            return describeRow(path) + " is inserted twice";
    }
    for (int64_t section = 0; section < sections; ++section) {
        const int64_t old = numberOfRowsInSection(section);
        const int64_t now =
            std::max<int64_t>(0, dataSource->numberOfRowsInSection(const_cast<TableView&>(*this), section));
        // 5 rows with 2 deleted and 1 inserted must now be 4. Reloaded rows do not change the
        // count.
        const int64_t expected = old - deleted[size_t(section)] + inserted[size_t(section)];
        if (now != expected)
            return "section " + std::to_string(section) + " has " + std::to_string(now) +
                   " rows after the update but " + std::to_string(old) + " before, with " +
                   std::to_string(inserted[size_t(section)]) + " inserted and " +
                   std::to_string(deleted[size_t(section)]) + " deleted";
    }
    // Equal counts are not enough: a row 9 inserted into a section that now has 4 rows would pass
    // the test above.
    for (const IndexPath& path : after)
        if (path.mRow < 0 || path.mRow >= std::max<int64_t>(0, dataSource->numberOfRowsInSection(
                                                                   const_cast<TableView&>(*this), path.mSection)))
            return describeRow(path) + " is inserted past the end of its section";
    return {};
}

// Expects changes that passed checkUpdate. It pairs old rows with new ones, sorts the shown cells
// into staying and leaving, reads the new heights, fills the gaps with new cells and starts the
// slides. The steps depend on this order, as readSections overwrites the old counts.
void TableView::applyUpdate()
{
    // Brings the cells of an earlier slide to their final places, so the frames saved below are
    // true starting points. The present batch's completions are still in mBatchCompletions and are
    // not run by this.
    finishRowAnimation();
    const std::vector<PendingUpdate> inserted = std::move(mInserted);
    const std::vector<PendingUpdate> deleted = std::move(mDeleted);
    const std::vector<PendingUpdate> reloaded = std::move(mReloaded);
    mInserted.clear();
    mDeleted.clear();
    mReloaded.clear();

    // Old rows that stay, in order, take the new rows that were not inserted, in order.
    std::map<IndexPath, RowAnimation> gone;
    for (const PendingUpdate& update : deleted)
        gone[update.mIndexPath] = update.mAnimation;
    std::map<IndexPath, RowAnimation> fresh;
    for (const PendingUpdate& update : inserted)
        fresh[update.mIndexPath] = update.mAnimation;
    std::map<IndexPath, RowAnimation> renewed;
    for (const PendingUpdate& update : reloaded)
        renewed[update.mIndexPath] = update.mAnimation;
    std::map<IndexPath, IndexPath> moved;
    const std::vector<int64_t> oldCounts = [this] {
        std::vector<int64_t> counts;
        for (int64_t section = 0; section < numberOfSections(); ++section)
            counts.push_back(numberOfRowsInSection(section));
        return counts;
    }();
    const double width = getBounds().size.width;

    // Saved before showRows moves the cells, as the places the slides start from.
    std::map<IndexPath, Rect> oldFrames;
    for (const auto& [indexPath, cell] : mVisibleCells)
        oldFrames[indexPath] = cell->getFrame();
    std::optional<IndexPath> selected = mSelectedRow;
    mSelectedRow.reset();

    std::vector<RowSlide> slides;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    std::map<IndexPath, RowAnimation> incoming = fresh;
    for (size_t section = 0; section < oldCounts.size(); ++section) {
        int64_t newRow = 0;
        for (int64_t row = 0; row < oldCounts[section]; ++row) {
            const IndexPath old{int64_t(section), row};
            if (gone.count(old))
                continue;
            // New places taken by inserted rows are skipped. With rows 0 to 3, row 1 deleted and a
            // row 0 inserted, 0 goes to 1, 2 stays 2 and 3 stays 3.
            while (fresh.count(IndexPath{int64_t(section), newRow}))
                ++newRow;
            const IndexPath now{int64_t(section), newRow++};
            moved[old] = now;
            // A reloaded row takes part twice: its old cell leaves, and a new one comes in at the
            // row's new place with the same animation.
            if (const auto renew = renewed.find(old); renew != renewed.end())
                incoming[now] = renew->second;
        }
    }
    for (const auto& [indexPath, cell] : mVisibleCells) {
        const auto target = moved.find(indexPath);
        const auto renew = renewed.find(indexPath);
        if (target == moved.end() || renew != renewed.end()) {
            // A shown row missing from moved was deleted, so gone has its animation.
            const RowAnimation animation = target == moved.end() ? gone[indexPath] : renew->second;
            if (animation == RowAnimation::eNone) {
                // Pooled at once, so that showRows below can already use the cell for a row coming
                // in.
                recycle(cell);
                continue;
            }
            // A leaving cell stays a subview but is no longer in mVisibleCells, and reaches its
            // pool only when the slide ends, so the data source can't be given it meanwhile.
            slides.push_back(RowSlide{cell, cell->getFrame(), slidOut(cell->getFrame(), animation, width), true});
            continue;
        }
        kept[target->second] = cell;
    }
    // The selection follows its row to the new index; a deleted or reloaded row loses it.
    if (selected) {
        const auto target = moved.find(*selected);
        if (target != moved.end() && !renewed.count(*selected))
            mSelectedRow = target->second;
    }

    // The new heights, read as a reload reads them; the cells that stay wait at their old frames.
    mVisibleCells = std::move(kept);
    // The staying cells are already filed under their new index paths, where measureRow looks
    // before it gives a cell back to its pool.
    readSections();
    for (const auto& [indexPath, cell] : mVisibleCells) {
        // moved runs from old to new, so the old path is searched by its value.
        const auto old =
            std::find_if(moved.begin(), moved.end(), [&](const auto& entry) { return entry.second == indexPath; });
        const Rect from =
            old != moved.end() && oldFrames.count(old->first) ? oldFrames[old->first] : cell->getFrame();
        slides.push_back(RowSlide{cell, from, rectForRowAtIndexPath(indexPath), false});
    }
    // Rows coming in get their cells from the data source as a layout gives them.
    const std::set<TableViewCell*> before = [this] {
        // Noted before showRows adds more, to tell the staying cells from the new ones.
        std::set<TableViewCell*> cells;
        for (const auto& [indexPath, cell] : mVisibleCells)
            cells.insert(cell.get());
        return cells;
    }();
    // Called directly, so that the new cells exist before the slides are made. It also puts the
    // staying cells at their new places, since mSlides is still empty; startRowAnimation sets them
    // back to their start.
    showRows(getBounds());
    for (const auto& [indexPath, cell] : mVisibleCells) {
        if (before.count(cell.get()))
            continue;
        const Rect to = rectForRowAtIndexPath(indexPath);
        const auto animation = incoming.find(indexPath);
        // A row not in incoming only came into sight because others moved; it appears at its place
        // without a slide.
        const Rect from = animation == incoming.end() ? to : slidOut(to, animation->second, width);
        slides.push_back(RowSlide{cell, from, to, false});
    }
    startRowAnimation(std::move(slides));
}

bool TableView::isSliding(const TableViewCell& cell) const
{
    return std::any_of(mSlides.begin(), mSlides.end(),
                       [&cell](const RowSlide& slide) { return slide.mCell.get() == &cell; });
}

void TableView::startRowAnimation(std::vector<RowSlide> slides)
{
    // Settles the slides that have nothing to animate. recycle edits mSlides and not this list, so
    // calling it from here does not disturb the pass.
    slides.erase(std::remove_if(slides.begin(), slides.end(),
                                [this](const RowSlide& slide) {
                                    // A row that went out of view on the way has no cell to move.
                                    if (!slide.mLeaves && slide.mCell->getSuperview() != this)
                                        return true;
                                    if (!(slide.mFrom == slide.mTo))
                                        return false;
                                    slide.mCell->setFrame(slide.mTo);
                                    if (slide.mLeaves)
                                        recycle(slide.mCell);
                                    return true;
                                }),
                 slides.end());
    // No timer is started, so mRowTimer stays 0 and endUpdates runs the completions at once.
    if (slides.empty())
        return;
    mSlides = std::move(slides);
    // Done before the first tick, so the cells are not seen at their final places first.
    for (RowSlide& slide : mSlides)
        slide.mCell->setFrame(slide.mFrom);
    const RunLoop::Clock::time_point start = RunLoop::now();
    // The timer is removed with the table (destructor), so the raw pointer never outlives it.
    mRowTimer = RunLoop::main().addTimer(kRowAnimationStep, [this, start] {
        const double elapsed = std::chrono::duration<double>(RunLoop::now() - start).count();
        const double progress = std::min(1.0, elapsed / kRowAnimationSeconds);
        if (progress >= 1.0) {
            // Sets the exact final frames and stops the timer, so the interpolation is not used
            // for the last step.
            finishRowAnimation();
            setNeedsLayout();
            return;
        }
        const double eased = scrollEaseInOut(progress);
        for (RowSlide& slide : mSlides)
            // A row scrolled out of view meanwhile went back to its pool; its slide has nothing to move.
            if (slide.mCell->getSuperview() == this)
                slide.mCell->setFrame(between(slide.mFrom, slide.mTo, eased));
    });
}

// Ends the slides at once, whether their time is up or another change cuts them short. With none
// running it only runs the waiting completions.
void TableView::finishRowAnimation()
{
    if (mRowTimer != 0)
        RunLoop::main().removeTimer(mRowTimer);
    mRowTimer = 0;
    // Taken out first, because recycle edits mSlides and would otherwise change the list under
    // this loop.
    const std::vector<RowSlide> slides = std::move(mSlides);
    mSlides.clear();
    for (const RowSlide& slide : slides) {
        if (slide.mLeaves) {
            recycle(slide.mCell);
        } else if (slide.mCell->getSuperview() == this) {
            // Looked up again, because heights may have changed during the slide; mTo serves when
            // the cell no longer shows a row.
            const std::optional<IndexPath> row = indexPathForCell(*slide.mCell);
            slide.mCell->setFrame(row ? rectForRowAtIndexPath(*row) : slide.mTo);
        }
    }
    // Inside an open batch the completions wait, so that they do not run between its changes.
    if (mUpdateDepth == 0)
        runRowCompletions();
}

} // namespace platform
