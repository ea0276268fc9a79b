#pragma once

#include "platform/views/View.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TableView;

// A row of a table. Its content goes into getContentView(); under the content lie its background view and,
// while it is selected or highlighted, its selected background view, each filling the bounds. Either view
// may be set per cell; a cell that has none shows a plain view of the colour its class's appearance names,
// if any (setAppearance). A touch that begins on the cell highlights it while the finger stays inside, and
// lifting the finger inside selects the row in its table (which tells the table's delegate). A touch on
// any view the cell holds is the cell's, but for buttons, which keep theirs. Main thread only.
class TableViewCell : public View
{
public:
    // What every cell of a class shows when it was given no background or selected background view of its
    // own: a plain view of each colour (none: no view). A class without an appearance of its own takes the
    // one of "TableViewCell".
    struct CellAppearance
    {
        std::optional<Color> mBackgroundColor;
        std::optional<Color> mSelectedBackgroundColor;

        bool operator==(const CellAppearance&) const = default;
    };
    // Replaces the appearance of the class of that name (getClassName()). Cells that are in a window show a
    // change after their next layout, which this asks for; the others when they are laid out.
    static void setAppearance(std::string_view className, const CellAppearance& appearance);
    static CellAppearance appearance(std::string_view className);

    explicit TableViewCell(std::string reuseIdentifier);
    ~TableViewCell() override;

    const std::string& getReuseIdentifier() const { return mReuseIdentifier; }
    View& getContentView() const { return *mContentView; }

    // The cell's own views; null gives the appearance's back.
    const std::shared_ptr<View>& getBackgroundView() const { return mOwnBackgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    // What shows while the cell is selected or highlighted: its own or its appearance's; null: nothing.
    std::shared_ptr<View> getSelectedBackgroundView() const;
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return mSelected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return mHighlighted; }
    void setHighlighted(bool highlighted);

    // Before the table hands the cell out again from dequeueReusableCell(): it leaves selection and
    // highlight. Subclasses reset their own state after calling it.
    virtual void prepareForReuse();

    // Constraint updates are deferred: a marked cell's updateConstraints runs when the table next lays it
    // out, before the solve of that layout's next round.
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return mNeedsUpdateConstraints; }
    void updateConstraintsIfNeeded();
    // Where a cell activates the constraints of its content. The base does nothing.
    virtual void updateConstraints() {}

    // The background views and the content view fill the bounds.
    void layoutSubviews() override;
    // The cell itself for a touch on anything it holds but a button.
    View* hitTest(const Point& point) override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

    const char* getClassName() const override { return "TableViewCell"; }

private:
    friend class TableView;

    // Puts the background views that should show under the content view, recoloured from the appearance.
    void applyBackgrounds();

    std::string mReuseIdentifier;
    std::shared_ptr<View> mContentView;
    std::shared_ptr<View> mOwnBackgroundView;
    std::shared_ptr<View> mOwnSelectedBackgroundView;
    // The plain views made for the appearance, kept while the cell shows them.
    std::shared_ptr<View> mAppearanceBackgroundView;
    mutable std::shared_ptr<View> mAppearanceSelectedBackgroundView;
    // What the cell put under its content view, bottom first.
    std::vector<std::shared_ptr<View>> mShownBackgrounds;
    bool mSelected = false;
    bool mHighlighted = false;
    bool mTracking = false;
    bool mNeedsUpdateConstraints = true;
    // The table that made the cell; it clears this when it goes.
    TableView* mTableView = nullptr;
};

} // namespace platform
