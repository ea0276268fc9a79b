#include "platform/tables/TableView.h"

#include "platform/tables/TableViewCell.h"
#include "platform/tables/TableViewDataSource.h"
#include "platform/tables/TableViewDelegate.h"
#include "platform/tables/TableViewHeaderFooterView.h"

#include <cmath>

namespace platform {

namespace {

// Heights that are not finite or are negative count as 0.
double sanitizedHeight(double height)
{
    return std::isfinite(height) && height > 0.0 ? height : 0.0;
}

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

TableView::~TableView()
{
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

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier)
{
    auto& pool = mPools[reuseIdentifier];
    if (!pool.empty()) {
        std::shared_ptr<TableViewCell> cell = std::move(pool.back());
        pool.pop_back();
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
    mNeedsReload = true;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    mRowHeight = sanitizedHeight(height);
    reloadData();
}

void TableView::setSectionFooterHeight(double height)
{
    mSectionFooterHeight = sanitizedHeight(height);
    reloadData();
}

int64_t TableView::numberOfRowsInSection(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return static_cast<int64_t>(mSections[size_t(section)].mRowHeights.size());
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    if (indexPath.mRow < 0 || indexPath.mRow >= numberOfRowsInSection(indexPath.mSection))
        return {};
    const Section& section = mSections[size_t(indexPath.mSection)];
    double top = section.mTop;
    for (int64_t row = 0; row < indexPath.mRow; ++row)
        top += section.mRowHeights[size_t(row)];
    return Rect{{0.0, top}, {getBounds().size.width, section.mRowHeights[size_t(indexPath.mRow)]}};
}

Rect TableView::rectForFooterInSection(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& entry = mSections[size_t(section)];
    double top = entry.mTop;
    for (double height : entry.mRowHeights)
        top += height;
    return Rect{{0.0, top}, {getBounds().size.width, entry.mFooterHeight}};
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    const auto found = mVisibleCells.find(indexPath);
    return found == mVisibleCells.end() ? nullptr : found->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    for (const auto& [indexPath, shown] : mVisibleCells)
        if (shown.get() == &cell)
            return indexPath;
    return std::nullopt;
}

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
    mSelectedRow = indexPath;
    if (const auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath)
{
    if (mSelectedRow != indexPath)
        return;
    mSelectedRow.reset();
    if (const auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false);
}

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

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell)
{
    cell->removeFromSuperview();
    cell->mTableView = this;
    mPools[cell->getReuseIdentifier()].push_back(cell);
}

void TableView::readSections()
{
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
            const std::optional<double> asked =
                delegate ? delegate->heightForRowAtIndexPath(*this, IndexPath{index, row}) : std::nullopt;
            section.mRowHeights.push_back(sanitizedHeight(asked.value_or(mRowHeight)));
            mContentHeight += section.mRowHeights.back();
        }
        const std::optional<double> footer =
            delegate ? delegate->heightForFooterInSection(*this, index) : std::nullopt;
        section.mFooterHeight = sanitizedHeight(footer.value_or(mSectionFooterHeight));
        mContentHeight += section.mFooterHeight;
        mSections.push_back(std::move(section));
    }
}

void TableView::layoutSubviews()
{
    if (mNeedsReload) {
        mNeedsReload = false;
        readSections();
    }
    const Rect visible = getBounds();
    showRows(visible);
    showFooters(visible);
}

void TableView::showRows(const Rect& visible)
{
    // Rows that left the view give their cells back first, so that the rows coming in can take them.
    const auto shown = mVisibleCells;
    for (const auto& [indexPath, cell] : shown) {
        const Rect rect = rectForRowAtIndexPath(indexPath);
        if (!meets(rect, visible)) {
            mVisibleCells.erase(indexPath);
            recycle(cell);
        } else if (!(cell->getFrame() == rect)) {
            cell->setFrame(rect);
        }
    }
    const auto dataSource = getDataSource();
    if (!dataSource)
        return;
    for (int64_t section = 0; section < numberOfSections(); ++section) {
        for (int64_t row = 0; row < numberOfRowsInSection(section); ++row) {
            const IndexPath indexPath{section, row};
            const Rect rect = rectForRowAtIndexPath(indexPath);
            if (!meets(rect, visible) || mVisibleCells.count(indexPath))
                continue;
            std::shared_ptr<TableViewCell> cell = dataSource->cellForRowAtIndexPath(*this, indexPath);
            if (!cell)
                continue;
            cell->mTableView = this;
            cell->setFrame(rect);
            cell->setNeedsLayout();
            cell->setSelected(mSelectedRow == indexPath);
            cell->updateConstraintsIfNeeded();
            addSubview(cell);
            mVisibleCells[indexPath] = cell;
            if (const auto delegate = getDelegate())
                delegate->willDisplayCell(*this, *cell, indexPath);
        }
    }
}

void TableView::showFooters(const Rect& visible)
{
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
        if (!meets(rect, visible) || mVisibleFooters.count(section))
            continue;
        const auto delegate = getDelegate();
        std::shared_ptr<View> footer = delegate ? delegate->viewForFooterInSection(*this, section) : nullptr;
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
