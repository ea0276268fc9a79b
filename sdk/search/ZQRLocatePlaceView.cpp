/*
 * Runs the search screen: a search bar, an area for the chosen category's chip, and a table of
 * places and categories. Loaded place data creates the data source; after that, typing, choosing
 * or dropping a category and changes of place data go through
 * performFilteringWithSearchBarAndCategory, whose completion reloads the table. A request signal
 * leaves the id to answer, and postFinish sends the chosen place, or none, to that id and forgets
 * it. Image and filtering callbacks hold weak references, so they do nothing once their target is
 * gone.
 */
#include "sdk/search/ZQRLocatePlaceView.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRCategory.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "platform/animation/ViewAnimation.h"
#include "platform/controls/Button.h"
#include "platform/gestures/PanGestureRecognizer.h"
#include "platform/layout/VisualFormat.h"
#include "platform/runtime/Application.h"
#include "platform/tables/TableView.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/placedata/ZQRPlaceDataAddedSignal.h"
#include "sdk/placedata/ZQRPlaceDataRemovedSignal.h"
#include "sdk/placedata/ZQRPlaceDataUpdatedSignal.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/search/ZQRLocatePlaceDataSource.h"
#include "sdk/search/ZQRLocatePlaceFinishSignal.h"
#include "sdk/search/ZQRLocatePlaceRequestSignal.h"
#include "sdk/search/ZQRLocatePlaceStyler.h"
#include "sdk/search/ZQRLocatePlaceViewCategory.h"
#include "sdk/search/ZQRLocatePlaceViewCells.h"
#include "sdk/search/ZQRSearchBar.h"

#include <algorithm>
#include <map>

using platform::Color;
using platform::LayoutConstraint;
using platform::Rect;
using platform::TableView;
using platform::View;

namespace {

constexpr const char* mscBarImageName = "icon_arrow_left";
constexpr const char* mscCloseImageName = "icon_close";
constexpr double mscChipCornerRadius = 20.0;

constexpr Color mscClear{0.0, 0.0, 0.0, 0.0};

// A colour the theme does not give comes out clear.
Color themed(const std::optional<Color>& colour)
{
    return colour.value_or(mscClear);
}

// The prefix keeps a place and a category with the same id apart: id "12" gives "p:12" here and
// "c:12" from categoryKey. requestRowImage compares these keys to find the row an image belongs
// to.
std::string placeKey(const std::string& id)
{
    return "p:" + id;
}

std::string categoryKey(const std::string& id)
{
    return "c:" + id;
}

// The labels that span a row read from its leading edge.
platform::TextStyle::Alignment leadingAlignment()
{
    return platform::Application::sharedApplication().isRightToLeft() ? platform::TextStyle::Alignment::eRight
                                                                      : platform::TextStyle::Alignment::eLeft;
}

// Each row kind is measured once per process: its height is its interface file's.
std::map<std::string, double>& rowHeights()
{
    // Keyed by the cells' reuse identifiers and shared by all instances; heightForRowAtIndexPath
    // fills it.
    static std::map<std::string, double> heights;
    return heights;
}

} // namespace

ZQRLocatePlaceView::ZQRLocatePlaceView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

ZQRLocatePlaceView::~ZQRLocatePlaceView()
{
    // The table and the bar may outlive the component in a host's hands; they reach nothing of it.
    if (mTableView) {
        mTableView->setDataSource(nullptr);
        mTableView->setDelegate(nullptr);
    }
}

// The row interface files are registered before the component itself, so they are known by the
// time the registry can create a screen whose table makes cells.
void ZQRLocatePlaceView::registerClass(ZQRComponentRegistry& registry)
{
    ZQRLocatePlaceViewCell::registerInterfaceFiles();
    registry.add<ZQRLocatePlaceView>()
        .handles(&ZQRLocatePlaceView::handlePlaceDataLoaded)
        .handles(&ZQRLocatePlaceView::handlePlaceDataAdded)
        .handles(&ZQRLocatePlaceView::handlePlaceDataRemoved)
        .handles(&ZQRLocatePlaceView::handlePlaceDataUpdated)
        .handles(&ZQRLocatePlaceView::handleLocatePlaceRequest)
        .handles(&ZQRLocatePlaceView::handleParametersLoaded)
        .handles(&ZQRLocatePlaceView::handleThemeUpdated);
}

// Builds the views and their wiring but places none of the three parts; layoutContent does that.
// mSelf comes first because the delegates and the pan target below all depend on its count.
void ZQRLocatePlaceView::load()
{
    mSelf = std::make_shared<ZQRLocatePlaceView*>(this);
    // Tells whether a requester's title has reached the bar. Until then the bar shows the general
    // search text set further down.
    mSearchBarPlaceHolderAdded = false;

    mNibContainerView = std::make_shared<View>(Rect{});
    mNibContainerView->setAccessibilityIdentifier("zqr.locatePlace");
    setContainerView(mNibContainerView);

    mTableView = std::make_shared<TableView>();
    mTableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    mTableView->setClipsToBounds(true);
    // The pointer leads to this object's delegate interface but shares mSelf's count, so it does
    // not own the component. Weak references made from it expire when the component, and mSelf
    // with it, is destroyed. The table's data source and the bar's delegate are made the same way.
    mTableView->setDelegate(std::shared_ptr<platform::TableViewDelegate>(mSelf, this));
    mTableView->setAccessibilityIdentifier("zqr.locatePlace.table");
    mTableView->registerCellClass(ZQRLocatePlaceViewPlaceCell::mscReuseIdentifier, [](const std::string& id) {
        return std::shared_ptr<platform::TableViewCell>(ZQRLocatePlaceViewPlaceCell::make(id));
    });
    mTableView->registerCellClass(ZQRLocatePlaceViewCategoryCell::mscReuseIdentifier, [](const std::string& id) {
        return std::shared_ptr<platform::TableViewCell>(ZQRLocatePlaceViewCategoryCell::make(id));
    });
    // The table moves only as its owner moves it: a drag scrolls it, and gives the keyboard up.
    auto pan = std::make_shared<platform::PanGestureRecognizer>();
    std::weak_ptr<ZQRLocatePlaceView*> weakSelf = mSelf;
    pan->addTarget(this, [weakSelf](platform::GestureRecognizer& recognizer) {
        if (const auto self = weakSelf.lock())
            (*self)->handleTablePan(recognizer);
    });
    mTableView->addGestureRecognizer(pan);

    mGroupsView = std::make_shared<View>(Rect{});
    mGroupsView->setTranslatesAutoresizingMaskIntoConstraints(false);
    mGroupsView->setAccessibilityIdentifier("zqr.locatePlace.groups");

    mSearchBar = std::make_shared<ZQRSearchBar>();
    mSearchBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    mSearchBar->setDelegate(
        std::shared_ptr<ZQRSearchBarDelegate>(mSelf, static_cast<ZQRSearchBarDelegate*>(this)));
    mSearchBar->setPlaceholder(ZQRMapView::localizedString("LocatePlaceView.Search", ""));
    mSearchBar->setAccessibilityIdentifier("zqr.locatePlace.searchBar");

    mCategoryId.clear();
}

// Stacks the bar, the groups area and the table from top to bottom. All three become subviews of
// the root before any constraint is activated, since a constraint between two views needs a common
// ancestor.
void ZQRLocatePlaceView::layoutContent(platform::View&)
{
    View& root = *mNibContainerView;
    platform::LayoutGuide& safe = root.getSafeAreaLayoutGuide();
    root.addSubview(mSearchBar);
    root.addSubview(mTableView);
    root.addSubview(mGroupsView);
    // Kept as a member because setCategory and removeCategory change its constant to open and
    // close the groups area; the table, tied to that area's bottom, moves along with it.
    mGroupsViewHeightConstraint = mGroupsView->heightAnchor().constraintEqualToConstant(mscGroupsHeight);
    LayoutConstraint::activate({
        mSearchBar->topAnchor().constraintEqualTo(safe.topAnchor(), mscMargin),
        mSearchBar->leadingAnchor().constraintEqualTo(safe.leadingAnchor(), mscMargin),
        mSearchBar->trailingAnchor().constraintEqualTo(safe.trailingAnchor(), -mscMargin),
        mSearchBar->heightAnchor().constraintEqualToConstant(mscBarHeight),
        mGroupsView->topAnchor().constraintEqualTo(mSearchBar->bottomAnchor(), mscMargin),
        mGroupsView->leadingAnchor().constraintEqualTo(safe.leadingAnchor(), mscMargin),
        mGroupsView->trailingAnchor().constraintEqualTo(safe.trailingAnchor(), -mscMargin),
        mGroupsViewHeightConstraint,
        mTableView->topAnchor().constraintEqualTo(mGroupsView->bottomAnchor(), mscMargin),
        mTableView->leadingAnchor().constraintEqualTo(safe.leadingAnchor(), mscMargin),
        mTableView->trailingAnchor().constraintEqualTo(safe.trailingAnchor(), -mscMargin),
        // The list runs on under the home indicator.
        mTableView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
}

// Gives the bar the focus as soon as the screen is added, so the user can type without tapping
// first.
void ZQRLocatePlaceView::didAddView(platform::View&)
{
    mSearchBar->becomeFirstResponder();
}

// Does its clean-up only while the screen really is inside the given map view; a call for a screen
// that is not shown, or with a null view, changes nothing.
void ZQRLocatePlaceView::removeView(platform::View* mapView)
{
    if (!mapView || !isInside(*mNibContainerView, mapView))
        return;
    // Goes before the height constraint is let go, because removeCategory takes hold of that
    // constraint for its animation. It also empties the text and the category, so the next opening
    // starts unfiltered.
    removeCategory();
    // The next opening starts from a fresh height: the constraint lives on the groups area itself, so taking
    // the views out would not end it.
    if (mGroupsViewHeightConstraint) {
        mGroupsViewHeightConstraint->setActive(false);
        mGroupsViewHeightConstraint.reset();
    }
    ZQRContainerViewComponent::removeView(mapView);
}

// Starts the screen's working life: until this signal has come there is no data source, and the
// other handlers and table methods treat that as an empty list.
void ZQRLocatePlaceView::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPoiDao = signal.getMPoiDao();
    // Replacing an earlier source ends it, and the completions of its filterings still under way
    // do not run, so old data cannot trigger a reload here.
    mDataSource = std::make_shared<ZQRLocatePlaceDataSource>(signal.getMPlaceDao(), signal.getMCategoryDao());
    performFilteringWithSearchBarAndCategory();
    // The first filtering has only been started at this point. The table may already ask for rows
    // and gets none; the completion's reload brings them in.
    mTableView->setDataSource(std::shared_ptr<platform::TableViewDataSource>(mSelf, this));
    // The resource manager is looked up here and the theme loader in handleThemeUpdated. Both
    // handlers end in loadTheme, so whichever signal comes second finds both and can theme the bar
    // fully.
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    loadTheme();
}

// Lists the stores again and only then filters, since a filtering works on the sorted list as it
// is when the filtering starts. In the other order the table would go on showing the old items.
// The removed and updated handlers follow the same order. Before the place data is loaded there is
// nothing to refresh, as the new source lists its items itself.
void ZQRLocatePlaceView::handlePlaceDataAdded(const ZQRPlaceDataAddedSignal&)
{
    if (!mDataSource)
        return;
    mDataSource->placeUpdated();
    performFilteringWithSearchBarAndCategory();
}

void ZQRLocatePlaceView::handlePlaceDataRemoved(const ZQRPlaceDataRemovedSignal&)
{
    if (!mDataSource)
        return;
    mDataSource->placeUpdated();
    performFilteringWithSearchBarAndCategory();
}

void ZQRLocatePlaceView::handlePlaceDataUpdated(const ZQRPlaceDataUpdatedSignal&)
{
    if (!mDataSource)
        return;
    mDataSource->placeUpdated();
    performFilteringWithSearchBarAndCategory();
}

// One requester is held at a time: a newer request takes over the id, the title and the styler
// from one still waiting.
void ZQRLocatePlaceView::handleLocatePlaceRequest(const ZQRLocatePlaceRequestSignal& signal)
{
    mReceiverID = signal.getMReceiverID();
    mPlaceHolderTitle = signal.getMTitle();
    // With a theme loader known the title goes to the bar at once. Otherwise it stays in
    // mPlaceHolderTitle, and handleThemeUpdated sets it when the theme arrives.
    if (mThemeLoader.lock()) {
        mSearchBar->setPlaceholder(mPlaceHolderTitle);
        mSearchBarPlaceHolderAdded = true;
    }
    // Passed on even when it is null, so that rows for this request are not styled by the previous
    // requester's styler.
    if (mDataSource)
        mDataSource->setMStyler(signal.getMStyler());
}

void ZQRLocatePlaceView::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Held weakly; fillPlaceRow locks it for each row and leaves the building and floor lines
    // blank when it is gone.
    mVenueLayout = signal.getMVenueLayout();
}

void ZQRLocatePlaceView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    // Catches up on a request that came before the theme. An empty title means no request has left
    // one, and the general search text stays.
    if (!mSearchBarPlaceHolderAdded && !mPlaceHolderTitle.empty()) {
        mSearchBar->setPlaceholder(mPlaceHolderTitle);
        mSearchBarPlaceHolderAdded = true;
    }
    loadTheme();
}

// The single way to refresh the table. It reads the bar's text and mCategoryId at the moment of
// the call, so callers must change both before calling it.
void ZQRLocatePlaceView::performFilteringWithSearchBarAndCategory()
{
    if (!mDataSource)
        return;
    std::weak_ptr<ZQRLocatePlaceView*> weakSelf = mSelf;
    // An empty mCategoryId means no category. The completion runs later on the main loop, when
    // this component may already be gone, hence the weak reference.
    mDataSource->performFiltering(mSearchBar->getText(), {{"category", mCategoryId}}, [weakSelf] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        TableView& table = *(*self)->mTableView;
        table.reloadData();
        // The old scroll position belonged to another list, so the new one is shown from its top.
        table.setContentOffset({0, 0}, true);
    });
}

// Shows the chip for a category that didSelectRowAtIndexPath has already stored and filtered for.
// It only draws: if the chip's interface file gives no view, the method returns without a chip and
// the filter still applies.
void ZQRLocatePlaceView::setCategory(const ZQRCategory& category)
{
    auto chip = std::make_shared<ZQRLocatePlaceViewCategory>();
    if (!chip->getMNibContainerView())
        return;
    // Stored in the member so that the chip lives on after this method, and so that removeCategory
    // and loadTheme can reach it.
    mCategoryGroupContainer = chip;
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    View& chipView = *chip->getMNibContainerView();
    chipView.setBackgroundColor(themed(theme ? theme->colorPrimaryLight() : std::nullopt));
    chipView.setBorderColor(themed(theme ? theme->colorPrimaryDark() : std::nullopt));
    chipView.setBorderWidth(1);
    chipView.setCornerRadius(mscChipCornerRadius);
    chipView.setAccessibilityIdentifier("zqr.locatePlace.category");
    if (chip->getMTextLabel())
        chip->getMTextLabel()->setTextColor(themed(theme ? theme->textColorPrimary() : std::nullopt));

    mGroupsView->addSubview(chip->getMNibContainerView());
    const std::map<std::string, View*> views{{"categoryGroup", &chipView}};
    // Both formats open with the superview's edge and have no closing bar, so the chip is tied to
    // the leading and top edges only and is not stretched to fill the groups area.
    LayoutConstraint::activate(platform::constraintsWithVisualFormat("H:|[categoryGroup]", views));
    LayoutConstraint::activate(platform::constraintsWithVisualFormat("V:|[categoryGroup]", views));

    const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
    if (const std::shared_ptr<platform::ImageView>& imageView = chip->getMImageView()) {
        // Cleared first, so the chip shows no picture until its icon arrives, and none at all if
        // there is no resource manager or the image cannot be had.
        imageView->setImage(platform::Image{});
        if (resources) {
            std::weak_ptr<platform::ImageView> weakImage = imageView;
            resources->getImage(category.getIcon(), [weakImage](const ZQRResourceManager::ImagePtr& image) {
                if (const auto view = weakImage.lock(); view && image)
                    view->setImage(*image);
            });
        }
    }
    if (chip->getMTextLabel())
        chip->getMTextLabel()->setText(category.getName());
    if (const std::shared_ptr<platform::Button>& close = chip->getMClose()) {
        close->setAccessibilityIdentifier("zqr.locatePlace.categoryClose");
        std::weak_ptr<ZQRLocatePlaceView*> weakSelf = mSelf;
        // The button's action can fire only while the chip exists, but it reaches the screen
        // through the weak reference all the same.
        close->addAction([weakSelf](platform::Button&) {
            if (const auto self = weakSelf.lock())
                (*self)->removeCategory();
        });
        if (resources) {
            std::weak_ptr<platform::Button> weakClose = close;
            resources->getImage(mscCloseImageName, themed(theme ? theme->colorAccentInverse() : std::nullopt),
                                themed(theme ? theme->colorAccent() : std::nullopt),
                                themed(theme ? theme->textColorSecondary() : std::nullopt),
                                [weakClose](const ZQRResourceManager::ImagePtr& image) {
                                    if (const auto button = weakClose.lock(); button && image)
                                        button->setBackgroundImage(*image, platform::Button::State::eNormal);
                                });
        }
    }

    // Settles the layout with the chip in place and the old height first. Without this, pending
    // changes would be carried into the animation below and the chip would slide in from an unset
    // frame.
    mNibContainerView->layoutIfNeeded();
    // Null until layoutContent has run. The local copies keep the constraint and the root alive
    // for the animation block, even if removeView lets the member go meanwhile.
    const std::shared_ptr<LayoutConstraint> height = mGroupsViewHeightConstraint;
    const std::shared_ptr<View> root = mNibContainerView;
    platform::ViewAnimation::animate(mscGroupsAnimationDuration, [height, root] {
        if (height)
            height->setConstant(mscGroupsHeightWithCategory);
        root->layoutIfNeeded();
    });
}

// Takes the screen back to its unfiltered state, for the chip's close button and for removeView.
// The chip part is skipped when no chip is in the groups area; the reset of id, text, keyboard and
// list happens either way.
void ZQRLocatePlaceView::removeCategory()
{
    if (mCategoryGroupContainer && mCategoryGroupContainer->getMNibContainerView() &&
        mCategoryGroupContainer->getMNibContainerView()->getSuperview() == mGroupsView.get()) {
        mCategoryGroupContainer->getMNibContainerView()->removeFromSuperview();
        mCategoryGroupContainer.reset();
        // As in setCategory, the layout is settled before the animation, so that only the change
        // of height is animated.
        mNibContainerView->layoutIfNeeded();
        const std::shared_ptr<LayoutConstraint> height = mGroupsViewHeightConstraint;
        const std::shared_ptr<View> root = mNibContainerView;
        platform::ViewAnimation::animate(mscGroupsAnimationDuration, [height, root] {
            if (height)
                height->setConstant(mscGroupsHeight);
            root->layoutIfNeeded();
        });
    }
    // The id and the text are cleared before the filtering, which reads both. With neither set,
    // the list shows the categories alone if the stores have any, and otherwise all the places.
    mCategoryId.clear();
    mSearchBar->setText("");
    mSearchBar->resignFirstResponder();
    performFilteringWithSearchBarAndCategory();
}

// Leaves without a choice: the answer carries no place id, which requesters take as going back.
void ZQRLocatePlaceView::dismissLocatePlaceView()
{
    mSearchBar->resignFirstResponder();
    postFinish(std::nullopt);
}

// Ends the request being served. Both ways out come through here: dismissLocatePlaceView with no
// place, and the selection of a place row with its id.
void ZQRLocatePlaceView::postFinish(std::optional<std::string> placeID)
{
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRLocatePlaceFinishSignal>(mReceiverID, std::move(placeID)), mapView);
    // Forgotten once answered, even when no map view was there to post to. Another finish before
    // the next request then carries no receiver, and isFor is false for every component.
    mReceiverID.reset();
}

// Can run with either component missing. The backgrounds and the bar's border then come out clear,
// while the bar's own theme is applied only when both are there.
void ZQRLocatePlaceView::loadTheme()
{
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
    mNibContainerView->setBackgroundColor(themed(theme ? theme->colorPrimary() : std::nullopt));
    if (theme && resources)
        mSearchBar->setTheme(theme, resources, mscBarImageName);
    mSearchBar->setBorderColor(themed(theme ? theme->colorPrimaryDark() : std::nullopt));
    mSearchBar->setBorderWidth(1);
    mTableView->setBackgroundColor(themed(theme ? theme->colorPrimary() : std::nullopt));
    if (resources) {
        std::weak_ptr<ZQRLocatePlaceView*> weakSelf = mSelf;
        // Refreshes the close button of a chip that is already showing. A chip made later asks for
        // this image itself in setCategory.
        resources->getImage(mscCloseImageName, themed(theme ? theme->colorAccentInverse() : std::nullopt),
                            themed(theme ? theme->colorAccent() : std::nullopt),
                            themed(theme ? theme->textColorSecondary() : std::nullopt),
                            [weakSelf](const ZQRResourceManager::ImagePtr& image) {
                                const auto self = weakSelf.lock();
                                if (!self || !image)
                                    return;
                                // Read when the image arrives, not when it was asked for: the chip
                                // may have been removed or replaced in between.
                                const auto& chip = (*self)->mCategoryGroupContainer;
                                if (chip && chip->getMClose())
                                    chip->getMClose()->setBackgroundImage(*image,
                                                                          platform::Button::State::eNormal);
                            });
    }
}

// On this screen the bar's main button carries the left arrow and means back, whereas the same
// button on the map opens the search.
void ZQRLocatePlaceView::searchBarMainButtonClicked(ZQRSearchBar&)
{
    dismissLocatePlaceView();
}

// Each edit starts its own filtering. After "ca" and then "caf", a list for "ca" that finishes
// late is dropped by the data source, so the table never falls back to the older text.
void ZQRLocatePlaceView::searchBarTextDidChange(ZQRSearchBar&, const std::string&)
{
    performFilteringWithSearchBarAndCategory();
}

// Counts the filtered list, which stays as it is until a filtering's completion, so the count and
// the rows asked for afterwards agree.
int64_t ZQRLocatePlaceView::numberOfRowsInSection(platform::TableView&, int64_t)
{
    return mDataSource ? static_cast<int64_t>(mDataSource->getItemCount()) : 0;
}

// Picks the cell by what the item holds and lets the fill methods do the rest. A row outside the
// list, a cell that cannot be had or a null item gives a null cell.
std::shared_ptr<platform::TableViewCell>
ZQRLocatePlaceView::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    if (!mDataSource || indexPath.mRow < 0 || static_cast<size_t>(indexPath.mRow) >= mDataSource->getItemCount())
        return nullptr;
    const ZQRLocatePlaceItem& item = mDataSource->getItem(static_cast<size_t>(indexPath.mRow));
    if (const auto* place = std::get_if<std::shared_ptr<ZQRPlace>>(&item)) {
        auto cell = std::dynamic_pointer_cast<ZQRLocatePlaceViewPlaceCell>(
            table.dequeueReusableCell(ZQRLocatePlaceViewPlaceCell::mscReuseIdentifier));
        if (!cell || !*place)
            return nullptr;
        fillPlaceRow(*cell, **place);
        return cell;
    }
    // The variant has just two alternatives, so an item that is not a place must be a category and
    // std::get cannot throw here.
    const auto& category = std::get<std::shared_ptr<ZQRCategory>>(item);
    auto cell = std::dynamic_pointer_cast<ZQRLocatePlaceViewCategoryCell>(
        table.dequeueReusableCell(ZQRLocatePlaceViewCategoryCell::mscReuseIdentifier));
    if (!cell || !category)
        return nullptr;
    fillCategoryRow(*cell, *category, indexPath.mRow);
    return cell;
}

// Sets every part of the row on each call, including blank texts, because a reused cell still
// carries the place it showed before.
void ZQRLocatePlaceView::fillPlaceRow(ZQRLocatePlaceViewPlaceCell& cell, const ZQRPlace& place)
{
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    cell.setBackgroundColor(themed(theme ? theme->colorPrimary() : std::nullopt));
    // Both stay empty when the place is not in the POI store, when there is no venue layout, or
    // when its layer belongs to no scene.
    std::string buildingText;
    std::string floorText;
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    const std::shared_ptr<ZQRVenueLayout> layout = mVenueLayout.lock();
    const std::shared_ptr<ZQRPoi> poi = poiDao ? poiDao->get(place.getID()) : nullptr;
    const std::shared_ptr<const ZQRSceneContext> scene =
        poi && layout ? layout->getSceneForLayerName(poi->getLayerName()) : nullptr;
    // Outdoors the venue's name stands in the building line and the floor line stays blank.
    // Indoors the lines hold the building's and the floor's names. The scene is non-null only if
    // the layout was, so the layout needs no further check in either branch.
    if (scene && scene->isOutside()) {
        buildingText = layout->getMName().value_or("");
    } else if (scene) {
        if (const std::shared_ptr<ZQRBuilding> building = layout->getBuildingWithId(*scene->getBuildingID())) {
            buildingText = building->getMName();
            if (const std::shared_ptr<ZQRFloor> floor = building->getFloorWithId(*scene->getFloorID()))
                floorText = floor->getMName();
        }
    }
    if (const auto& label = cell.getMPlaceLabel()) {
        label->setText(place.getName());
        label->setTextAlignment(leadingAlignment());
        label->setTextColor(themed(theme ? theme->textColorPrimary() : std::nullopt));
    }
    for (const auto& [label, text] :
         {std::pair{cell.getMBuildingTextLabel(), buildingText}, std::pair{cell.getMFloorTextLabel(), floorText}})
        if (label) {
            label->setText(text);
            label->setTextColor(themed(theme ? theme->textColorSecondary() : std::nullopt));
        }
    // Marks what the cell shows now. This is set before the image request, which carries the key;
    // an image still on its way for the cell's previous item no longer matches it.
    cell.setMShownItem(placeKey(place.getID()));
    // Removes the picture of the item shown before. A place without an icon asks for none, so its
    // row stays without a picture.
    if (cell.getMImageView())
        cell.getMImageView()->setImage(platform::Image{});
    if (!place.getIcon().empty())
        requestRowImage(place.getIcon(), cell.getMShownItem());
}

// Fills the texts, the borders and the picture. The text and background colours are left to
// willDisplayCell. The caller must have checked that mDataSource is set, as the count below reads
// it.
void ZQRLocatePlaceView::fillCategoryRow(ZQRLocatePlaceViewCategoryCell& cell, const ZQRCategory& category,
                                         int64_t row)
{
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    const Color dark = themed(theme ? theme->colorPrimaryDark() : std::nullopt);
    for (const std::shared_ptr<platform::Label>& label : {cell.getMTextLabel(), cell.getMDetailedTextLabel()})
        if (label)
            label->setTextAlignment(leadingAlignment());
    if (cell.getMTextLabel())
        cell.getMTextLabel()->setText(category.getName());
    // Each row draws its own bottom line, so only the first needs one on top: three category rows
    // give one top line and three bottom lines, none doubled. The others are set to clear
    // explicitly, since a reused cell may have been the first row.
    if (cell.getMTopBorder())
        cell.getMTopBorder()->setBackgroundColor(row == 0 ? dark : mscClear);
    for (const std::shared_ptr<View>& border :
         {cell.getMRightBorder(), cell.getMBottomBorder(), cell.getMLeftBorder()})
        if (border)
            border->setBackgroundColor(dark);
    // The count covers all listed places of the category, whatever text is typed. With 7 places
    // the label reads "7 " followed by the localized word.
    if (cell.getMDetailedTextLabel())
        cell.getMDetailedTextLabel()->setText(
            std::to_string(mDataSource->getPlaceCountForCategory(category.getID())) + " " +
            ZQRMapView::localizedString("LocatePlaceView.Places", ""));
    cell.setMShownItem(categoryKey(category.getID()));
    if (cell.getMImageView())
        cell.getMImageView()->setImage(platform::Image{});
    if (!category.getIcon().empty())
        requestRowImage(category.getIcon(), cell.getMShownItem());
}

// Asks for an icon on behalf of an item rather than a cell. The callback keeps its own copy of the
// key, because the cell it came from may be showing something else by the time the image arrives.
void ZQRLocatePlaceView::requestRowImage(const std::string& icon, const std::string& itemKey)
{
    const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
    if (!resources)
        return;
    std::weak_ptr<ZQRLocatePlaceView*> weakSelf = mSelf;
    resources->getImage(icon, [weakSelf, itemKey](const ZQRResourceManager::ImagePtr& image) {
        const auto self = weakSelf.lock();
        if (!self || !image)
            return;
        // The list may have been filtered again since: the row now at the asking row's index can show
        // another item, so the image goes to the row that shows its own item, if one is in view.
        for (const std::shared_ptr<platform::TableViewCell>& cell : (*self)->mTableView->visibleCells()) {
            const auto* row = dynamic_cast<ZQRLocatePlaceViewCell*>(cell.get());
            // If the item has scrolled out of view, no row matches and the image is dropped; the
            // row asks again when it is next filled.
            if (row && row->getMShownItem() == itemKey && row->getMImageView())
                row->getMImageView()->setImage(*image);
        }
    });
}

// Applies the last touches before a row appears. Category rows get their colours here, while place
// rows already have theirs from fillPlaceRow.
void ZQRLocatePlaceView::willDisplayCell(platform::TableView&, platform::TableViewCell& cell,
                                         const platform::IndexPath& indexPath)
{
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    if (auto* category = dynamic_cast<ZQRLocatePlaceViewCategoryCell*>(&cell)) {
        if (category->getMTextLabel())
            category->getMTextLabel()->setTextColor(themed(theme ? theme->textColorPrimary() : std::nullopt));
        if (category->getMDetailedTextLabel())
            category->getMDetailedTextLabel()->setTextColor(
                themed(theme ? theme->textColorSecondary() : std::nullopt));
        category->setBackgroundColor(themed(theme ? theme->colorPrimaryLight() : std::nullopt));
    }
    if (!mDataSource || indexPath.mRow < 0 || static_cast<size_t>(indexPath.mRow) >= mDataSource->getItemCount())
        return;
    // Comes last, so that the requester's styler can override the colours set by the screen.
    if (const std::shared_ptr<ZQRLocatePlaceStyler> styler = mDataSource->getMStyler())
        styler->styleView(cell, mDataSource->getItem(static_cast<size_t>(indexPath.mRow)));
}

// A category narrows the list and keeps the screen open; a place answers the request through
// postFinish.
void ZQRLocatePlaceView::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    if (!mDataSource || indexPath.mRow < 0 || static_cast<size_t>(indexPath.mRow) >= mDataSource->getItemCount())
        return;
    // A copy: filtering below replaces the list the reference points into.
    const ZQRLocatePlaceItem item = mDataSource->getItem(static_cast<size_t>(indexPath.mRow));
    if (const auto* category = std::get_if<std::shared_ptr<ZQRCategory>>(&item)) {
        if (!*category)
            return;
        // The new id and the emptied text must both be in place before the filtering reads them.
        // The user then sees all the places of the category, not only those matching what was
        // typed to find it.
        mCategoryId = (*category)->getID();
        mSearchBar->setText("");
        mSearchBar->resignFirstResponder();
        performFilteringWithSearchBarAndCategory();
        setCategory(**category);
        return;
    }
    const auto& place = std::get<std::shared_ptr<ZQRPlace>>(item);
    // The row is deselected here because the same table is shown again at the next search.
    table.deselectRowAtIndexPath(indexPath, true);
    mSearchBar->resignFirstResponder();
    // Clears the filter's category only. The list and any chip stay as they are until removeView
    // resets them.
    mCategoryId.clear();
    // A null place sends no answer, and the request stays open.
    if (place)
        postFinish(place->getID());
}

// Gives all rows of one kind the same height, measured from the first cell of that kind and then
// taken from rowHeights.
std::optional<double> ZQRLocatePlaceView::heightForRowAtIndexPath(platform::TableView& table,
                                                                  const platform::IndexPath& indexPath)
{
    if (!mDataSource || indexPath.mRow < 0 || static_cast<size_t>(indexPath.mRow) >= mDataSource->getItemCount())
        return std::nullopt;
    const bool isCategory = std::holds_alternative<std::shared_ptr<ZQRCategory>>(
        mDataSource->getItem(static_cast<size_t>(indexPath.mRow)));
    const std::string kind = isCategory ? ZQRLocatePlaceViewCategoryCell::mscReuseIdentifier
                                        : ZQRLocatePlaceViewPlaceCell::mscReuseIdentifier;
    std::map<std::string, double>& heights = rowHeights();
    if (const auto found = heights.find(kind); found != heights.end())
        return found->second;
    // This cell is used only for its frame, as its interface file sets it, and is never filled
    // with an item.
    const std::shared_ptr<platform::TableViewCell> cell = table.dequeueReusableCell(kind);
    // Nothing is stored on failure, so the next call tries to measure again.
    if (!cell)
        return std::nullopt;
    const double height = cell->getFrame().size.height;
    heights[kind] = height;
    return height;
}

// Scrolls the table by hand. The other gesture states do nothing, so the table rests where the
// last move left it.
void ZQRLocatePlaceView::handleTablePan(platform::GestureRecognizer& recognizer)
{
    auto& pan = static_cast<platform::PanGestureRecognizer&>(recognizer);
    TableView& table = *mTableView;
    switch (pan.getState()) {
    case platform::GestureRecognizer::State::eBegan:
        mSearchBar->resignFirstResponder();
        // The translation counts from the start of the drag, so each move is worked out from this
        // fixed offset and not from the current one, which would add the same distance again and
        // again.
        mDragStartOffset = table.getContentOffset().y;
        break;
    case platform::GestureRecognizer::State::eChanged: {
        // The furthest the table may scroll: content 900 high in a table 600 high gives 300.
        // Content shorter than the table gives 0, never a negative limit, which std::clamp
        // requires since its lower bound must not exceed the upper.
        const double bottom = std::max(0.0, table.getContentHeight() - table.getBounds().size.height);
        // Dragging up makes the translation negative and the offset larger. With a start of 100
        // and a limit of 300, a move of -50 gives 150, a move of 150 gives -50 and is held at 0,
        // and a move of -250 gives 350 and is held at 300.
        const double offset =
            std::clamp(mDragStartOffset - pan.translationInView(mNibContainerView.get()).y, 0.0, bottom);
        table.setContentOffset({0, offset});
        break;
    }
    default:
        break;
    }
}
