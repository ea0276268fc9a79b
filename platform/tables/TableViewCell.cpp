/*
 * Keeps the right backgrounds under a cell's content and turns touches into highlights and row
 * taps. The setters for views, selection and highlight record their state and then run
 * applyBackgrounds, as do prepareForReuse and layout; it works out the wanted views and changes
 * the tree to match. Colours come from a process-wide table keyed by class name: a change there
 * marks the live cells that are in a window for layout, and that layout picks it up. A touch has
 * to be accepted in touchesBegan before a move or a lift counts.
 */
#include "platform/tables/TableViewCell.h"

#include "platform/controls/Button.h"
#include "platform/tables/TableView.h"

#include <algorithm>

#include <map>
#include <set>

namespace platform {

namespace {

// Main thread only, as the views are.
std::map<std::string, TableViewCell::CellAppearance, std::less<>>& appearances()
{
    // The transparent std::less<> lets find take a string_view without building a std::string
    // first.
    static std::map<std::string, TableViewCell::CellAppearance, std::less<>> table;
    return table;
}

std::set<TableViewCell*>& liveCells()
{
    // Raw pointers that own nothing: the constructor adds the cell and the destructor takes it out
    // again.
    static std::set<TableViewCell*> cells;
    return cells;
}

// The plain view of an appearance colour: kept and recoloured while the colour is set, dropped without it.
void plainViewOf(const std::optional<Color>& color, std::shared_ptr<View>& view)
{
    if (!color) {
        view.reset();
        return;
    }
    // Starts with an empty frame; applyBackgrounds gives it the cell's bounds when it is to show.
    if (!view)
        view = std::make_shared<View>(Rect{});
    view->setBackgroundColor(*color);
}

} // namespace

void TableViewCell::setAppearance(std::string_view className, const CellAppearance& appearance)
{
    auto& table = appearances();
    const auto found = table.find(className);
    if (found != table.end() && found->second == appearance)
        return;
    table[std::string(className)] = appearance;
    // Cells of other classes are asked too, since a class without an entry takes the one of
    // "TableViewCell".
    for (TableViewCell* cell : liveCells())
        if (cell->getWindow())
            cell->setNeedsLayout();
}

TableViewCell::CellAppearance TableViewCell::appearance(std::string_view className)
{
    const auto& table = appearances();
    auto found = table.find(className);
    if (found == table.end())
        found = table.find(std::string_view("TableViewCell"));
    return found == table.end() ? CellAppearance{} : found->second;
}

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : View(Rect{{0.0, 0.0}, {320.0, 44.0}}), mReuseIdentifier(std::move(reuseIdentifier)),
      mContentView(std::make_shared<View>(getBounds()))
{
    addSubview(mContentView);
    liveCells().insert(this);
}

TableViewCell::~TableViewCell()
{
    liveCells().erase(this);
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    // A view that has since moved to another parent is left there.
    if (mOwnBackgroundView && mOwnBackgroundView != view && mOwnBackgroundView->getSuperview() == this)
        mOwnBackgroundView->removeFromSuperview();
    mOwnBackgroundView = std::move(view);
    applyBackgrounds();
}

std::shared_ptr<View> TableViewCell::getSelectedBackgroundView() const
{
    if (mOwnSelectedBackgroundView)
        return mOwnSelectedBackgroundView;
    if (const auto color = appearance(getClassName()).mSelectedBackgroundColor) {
        // Made or recoloured now when the cell has not shown it yet, so that callers see what will show.
        plainViewOf(color, mAppearanceSelectedBackgroundView);
        return mAppearanceSelectedBackgroundView;
    }
    return nullptr;
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (mOwnSelectedBackgroundView && mOwnSelectedBackgroundView != view &&
        mOwnSelectedBackgroundView->getSuperview() == this)
        mOwnSelectedBackgroundView->removeFromSuperview();
    mOwnSelectedBackgroundView = std::move(view);
    applyBackgrounds();
}

void TableViewCell::setSelected(bool selected)
{
    mSelected = selected;
    applyBackgrounds();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    mHighlighted = highlighted;
    applyBackgrounds();
}

void TableViewCell::prepareForReuse()
{
    // With tracking off, the rest of a touch still under way neither highlights the reused cell
    // nor taps its row.
    mTracking = false;
    mSelected = false;
    mHighlighted = false;
    applyBackgrounds();
}

void TableViewCell::setNeedsUpdateConstraints()
{
    mNeedsUpdateConstraints = true;
    setNeedsLayout();
}

void TableViewCell::updateConstraintsIfNeeded()
{
    if (!mNeedsUpdateConstraints)
        return;
    // Cleared before the call, so that an updateConstraints that marks the cell again keeps its
    // mark for the next pass.
    mNeedsUpdateConstraints = false;
    updateConstraints();
}

void TableViewCell::applyBackgrounds()
{
    const CellAppearance style = appearance(getClassName());
    // An own view passes no colour, which drops the plain view here; mShownBackgrounds still holds
    // it if it was showing, so it can be taken out of the tree below.
    plainViewOf(mOwnBackgroundView ? std::nullopt : style.mBackgroundColor, mAppearanceBackgroundView);
    plainViewOf(mOwnSelectedBackgroundView ? std::nullopt : style.mSelectedBackgroundColor,
                mAppearanceSelectedBackgroundView);
    std::vector<std::shared_ptr<View>> wanted;
    if (const auto& background = mOwnBackgroundView ? mOwnBackgroundView : mAppearanceBackgroundView)
        wanted.push_back(background);
    if (const auto& selected =
            mOwnSelectedBackgroundView ? mOwnSelectedBackgroundView : mAppearanceSelectedBackgroundView;
        selected && (mSelected || mHighlighted))
        wanted.push_back(selected);
    // The tree changes only where it differs: a layout that moved views again would never settle.
    for (const std::shared_ptr<View>& view : mShownBackgrounds)
        if (view->getSuperview() == this && std::find(wanted.begin(), wanted.end(), view) == wanted.end())
            view->removeFromSuperview();
    // The place in wanted is also the place among the subviews: with both backgrounds showing they
    // lie at 0 and 1, and the content view above them.
    for (size_t index = 0; index < wanted.size(); ++index) {
        const std::shared_ptr<View>& view = wanted[index];
        if (!(view->getFrame() == getBounds()))
            view->setFrame(getBounds());
        if (view->getSuperview() != this || getSubviews()[index] != view)
            insertSubview(view, index);
    }
    mShownBackgrounds = std::move(wanted);
}

void TableViewCell::layoutSubviews()
{
    // Changed appearance colours and new bounds reach the backgrounds here.
    applyBackgrounds();
    if (!(mContentView->getFrame() == getBounds()))
        mContentView->setFrame(getBounds());
}

View* TableViewCell::hitTest(const Point& point)
{
    View* hit = View::hitTest(point);
    // Buttons keep their touches; whatever else the cell holds is the cell's to be tapped.
    if (!hit || dynamic_cast<Button*>(hit))
        return hit;
    return this;
}

void TableViewCell::touchesBegan(const TouchList& touches)
{
    if (touches.empty() || !mTableView || !mTableView->getAllowsSelection())
        return;
    mTracking = true;
    setHighlighted(pointInside(touches.front()));
}

void TableViewCell::touchesMoved(const TouchList& touches)
{
    if (!mTracking || touches.empty())
        return;
    setHighlighted(pointInside(touches.front()));
}

void TableViewCell::touchesEnded(const TouchList& touches)
{
    if (!mTracking)
        return;
    // Tracking and highlight end before the table hears of the tap, and also when the finger lifts
    // outside, which taps nothing.
    mTracking = false;
    setHighlighted(false);
    if (touches.empty() || !pointInside(touches.front()) || !mTableView)
        return;
    mTableView->cellWasTapped(*this);
}

void TableViewCell::touchesCancelled(const TouchList&)
{
    mTracking = false;
    setHighlighted(false);
}

} // namespace platform
