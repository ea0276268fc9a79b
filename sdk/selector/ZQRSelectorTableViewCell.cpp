/*
 * Builds, fills and recolours one floor row. The views exist from construction, so texts and
 * colours can be set on them at once, but they join the content view only at the first constraint
 * update. No height is set for the row: a chain of constraints from the top edge through both
 * labels to the bottom edge yields it, which the list's automatic row height relies on. Binding
 * and theming run again on a reused cell, while its views and constraints stay the same.
 */
#include "sdk/selector/ZQRSelectorTableViewCell.h"

#include "framework/ZQRMapView.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/tables/TableView.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/places/ZQRFloor.h"

// The table registers the class under one name and the floor dequeues under the other. If they
// differed, the dequeue would ask for a name this class was not registered under, so a mismatch
// stops the build.
static_assert(ZQRSelectorTableViewCell::mscClassName == ZQRFloor::mscCellReuseIdentifier,
              "floors dequeue their rows under the row class's name");

namespace {

// Around the highlight and inside it, in points.
constexpr double kHighlightInset = 10.0;
constexpr double kIconInset = 10.0;
constexpr double kTextAfterIcon = 10.0;
// These set the row's height together with the text: a 20-point name and a 16-point description
// give 2 + 20 + 1 + 16 + 2 = 41 points.
constexpr double kTextMargin = 2.0;
constexpr double kLineGap = 1.0;
// Of the row's width: the longest a description line may get.
constexpr double kDescriptionWidthShare = 0.7;

// The highlight rounds its own ends: constraints give it its size in a later layout round than the cell's
// own layout, and a view whose size changed is laid out again itself.
class RoundedHighlightView : public platform::View
{
public:
    RoundedHighlightView() : platform::View(platform::Rect{}) {}
    // Half the height makes each end a half circle: a highlight 41 points high gets a radius of
    // 20.5.
    void layoutSubviews() override { setCornerRadius(getFrame().size.height / 2.0); }
};

} // namespace

ZQRSelectorTableViewCell::ZQRSelectorTableViewCell(std::string reuseIdentifier)
    : platform::TableViewCell(std::move(reuseIdentifier))
{
    load();
}

void ZQRSelectorTableViewCell::registerWithTableView(platform::TableView& table)
{
    table.registerCellClass<ZQRSelectorTableViewCell>(std::string(mscClassName));
}

void ZQRSelectorTableViewCell::load()
{
    mName = std::make_shared<platform::Label>();
    mName->setNumberOfLines(1);
    mDescription = std::make_shared<platform::Label>();
    mDescription->setNumberOfLines(1);
    mIcon = std::make_shared<platform::ImageView>();
    mIcon->setContentMode(platform::ImageView::ContentMode::eCenter);
    // As drawn, until a resource manager recolours it for the theme.
    if (const ZQRResourceManager::ImagePtr image =
            ZQRResourceManager::imageNamed(ZQRMapView::getBundle(), mscCheckmarkImage))
        mIcon->setImage(*image);
    mBackgroundView = std::make_shared<RoundedHighlightView>();
    // The views are placed by constraints alone; ones derived from their frames would compete with
    // those of createConstraints.
    for (const std::shared_ptr<platform::View>& view :
         std::initializer_list<std::shared_ptr<platform::View>>{mBackgroundView, mIcon, mName, mDescription})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
}

void ZQRSelectorTableViewCell::updateConstraints()
{
    // The row's own constraints come first, so that they are in place when the base class does its
    // part.
    createConstraints();
    platform::TableViewCell::updateConstraints();
}

void ZQRSelectorTableViewCell::createConstraints()
{
    // Once: the constraints live in the cell's own subtree and survive its reuse.
    if (mConstraintsMade)
        return;
    mConstraintsMade = true;
    // The views are added before any constraint is activated, since a constraint between two views
    // needs them in one view tree.
    platform::View& content = getContentView();
    // Back to front.
    content.addSubview(mBackgroundView);
    content.addSubview(mIcon);
    content.addSubview(mName);
    content.addSubview(mDescription);
    // If the row is taller than its texts need, the label with the lower priority takes the extra
    // height: the description at 252 stretches and the name at 253 keeps its own.
    mName->setContentHuggingPriority(253.0f, platform::LayoutAxis::eVertical);
    mDescription->setContentHuggingPriority(252.0f, platform::LayoutAxis::eVertical);
    // Two limits hold the description. In a 320-point row with a 24-point icon the text starts at
    // 10 + 10 + 24 + 10 = 54 and could run to the highlight's end at 310, which is 256 points, but
    // 0.7 * 320 = 224 stops it first. The name has only the highlight's end as its limit.
    platform::LayoutConstraint::activate({
        mBackgroundView->leadingAnchor().constraintEqualTo(content.leadingAnchor(), kHighlightInset),
        mBackgroundView->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -kHighlightInset),
        mBackgroundView->topAnchor().constraintEqualTo(content.topAnchor()),
        mBackgroundView->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
        mIcon->centerYAnchor().constraintEqualTo(mBackgroundView->centerYAnchor()),
        mIcon->leadingAnchor().constraintEqualTo(mBackgroundView->leadingAnchor(), kIconInset),
        mName->leadingAnchor().constraintEqualTo(mIcon->trailingAnchor(), kTextAfterIcon),
        mName->topAnchor().constraintEqualTo(mBackgroundView->topAnchor(), kTextMargin),
        mName->trailingAnchor().constraintLessThanOrEqualTo(mBackgroundView->trailingAnchor()),
        mDescription->leadingAnchor().constraintEqualTo(mIcon->trailingAnchor(), kTextAfterIcon),
        mDescription->topAnchor().constraintEqualTo(mName->bottomAnchor(), kLineGap),
        mDescription->trailingAnchor().constraintLessThanOrEqualTo(mBackgroundView->trailingAnchor()),
        mDescription->bottomAnchor().constraintEqualTo(mBackgroundView->bottomAnchor(), -kTextMargin),
        std::make_shared<platform::LayoutConstraint>(
            mDescription.get(), platform::LayoutAttribute::eWidth, platform::LayoutRelation::eLessThanOrEqual,
            &content, platform::LayoutAttribute::eWidth, kDescriptionWidthShare, 0.0),
    });
}

void ZQRSelectorTableViewCell::bindingDataForEntity(const ZQRFloor& floor)
{
    // A scripted host finds the row of a floor by this name.
    setAccessibilityIdentifier("zqr.selector.floor." + floor.getMId());
    // Both texts are written on every binding, even when empty, so a reused cell shows nothing of
    // its former floor.
    mName->setText(floor.getMName().empty() ? " " : floor.getMName());
    mDescription->setText(floor.getMDescription().empty() ? " " : floor.getMDescription());
}

void ZQRSelectorTableViewCell::setTheme(const std::shared_ptr<ZQRThemeLoader>& theme,
                                        const std::shared_ptr<ZQRResourceManager>& resourceManager)
{
    mThemeLoader = theme;
    mResourceManager = resourceManager;
    // Both references are stored before this check, so the cell drops its former theme and manager
    // even when no picture can be asked for.
    if (!resourceManager || !theme)
        return;
    const auto foreground = theme->colorAccentInverse();
    const auto background = theme->colorAccent();
    const auto stroke = theme->textColorSecondary();
    // The request needs all three colours; if one is missing, the checkmark keeps the picture it
    // has.
    if (!foreground || !background || !stroke)
        return;
    // The icon view, not the cell: a cell that goes meanwhile leaves nothing to update.
    const std::weak_ptr<platform::ImageView> icon = mIcon;
    resourceManager->getImage(mscCheckmarkImage, *foreground, *background, *stroke,
                              [icon](const ZQRResourceManager::ImagePtr& image) {
                                  // The callback holds the icon weakly, so a pending request does
                                  // not keep it alive, and a null image leaves the present picture
                                  // in place.
                                  if (const auto view = icon.lock(); view && image)
                                      view->setImage(*image);
                              });
}
