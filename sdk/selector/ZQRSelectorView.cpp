/*
 * Shows the current building and floor in a pill at the bottom of the map and, on a tap, unfolds
 * it into a full-width panel with building names and floor lists. Signals bring in venue, theme
 * and scene; a picked floor leaves as an explore request. The name strip and the floor lists above
 * it are two paged rows kept at one offset, from which page is read back. Opening and closing are
 * animation sequences, built once, that switch between two sets of constraints, which
 * layoutContent has to create first. Callbacks come in through a weak handle that the destructor
 * empties.
 */
#include "sdk/selector/ZQRSelectorView.h"

#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "camera/ZQRSceneContext.h"
#include "camera/ZQRSceneUpdate.h"
#include "framework/ZQRLocationTrackingMode.h"
#include "framework/ZQRMapView.h"
#include "platform/animation/ComposedAnimation.h"
#include "platform/controls/Button.h"
#include "platform/controls/PageControl.h"
#include "platform/drawing/AttributedString.h"
#include "platform/gestures/TapGestureRecognizer.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/Application.h"
#include "platform/tables/IndexPath.h"
#include "platform/tables/TableView.h"
#include "platform/tables/TableViewDataSource.h"
#include "platform/views/Label.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/cameracontrol/ZQRLocationTrackingModeRequestSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/interaction/ZQRDeviceOrientationSignal.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/selector/ZQRBuildingAdapter.h"
#include "sdk/selector/ZQRFloorAdapter.h"
#include "sdk/selector/ZQRSelectorViewVenueLayout.h"
#include "sdk/views/ZQRElevation.h"

#include <cmath>
#include <limits>

using platform::LayoutConstraint;

namespace {

// Points: the closed pill's band above the safe area's bottom, its margin on each side of the name; how far
// the open panel reaches below the map's bottom and above the floor lists; the floor row's first height.
constexpr double kClosedTopAboveSafeBottom = 74.0;
// With the top 74 and the bottom 30 points above the safe area's bottom, the closed pill is 74 -
// 30 = 44 points high. The building strip shares the 74, so changing it also moves the strip and
// the floor lists standing on it in the open panel.
constexpr double kClosedBottomAboveSafeBottom = 30.0;
constexpr double kClosedNameMargin = 20.0;
// An example of the open height: if the safe area ends 34 points above the map's bottom, the strip
// starts 74 + 34 = 108 points above that bottom and ends 15 below it, so it is 123 high. A floor
// row of 200 and the gap of 11 bring the panel to 334.
constexpr double kOpenBottomBelowSuperview = 15.0;
constexpr double kOpenTopAboveFloors = 11.0;
// Holds until updateFloorScrollViewHeightConstraint puts the height of the current page's list in
// its place, which the opening sequence does before it lets the panel grow.
constexpr double kFloorRowHeight = 200.0;
// Points: the building names below the strip's top; the page dots below it; the buttons from the sides.
constexpr double kBuildingTitleTop = 10.0;
constexpr double kPageControlTop = 20.0;
constexpr double kButtonInset = 10.0;
constexpr double kContainerAlpha = 0.95;
constexpr float kClosedContainerElevation = 1.0f;
constexpr float kClosedStripElevation = 0.0f;
constexpr float kOpenContainerElevation = 4.0f;
constexpr float kOpenStripElevation = 2.0f;

constexpr const char* kArrowLeftImage = "icon_arrow_left";
constexpr const char* kArrowRightImage = "icon_arrow_right";
constexpr const char* kBuildingModeImage = "icon_building_mode_normal";

// Hands the constraint back so that it can be prepared inside a list or an assignment, with its
// priority set before anything activates it.
std::shared_ptr<LayoutConstraint> withPriority(std::shared_ptr<LayoutConstraint> constraint, float priority)
{
    constraint->setPriority(priority);
    return constraint;
}

// Null is accepted because the switchable constraints do not exist until layoutContent has run
// once, and the loop that retires the previous set goes over the members even on the first
// showing.
void setActive(const std::shared_ptr<LayoutConstraint>& constraint, bool active)
{
    if (constraint)
        constraint->setActive(active);
}

// A step that reaches the selector only while it lives.
std::shared_ptr<platform::AnimationStep> step(const std::weak_ptr<ZQRSelectorView*>& self, double duration,
                                              std::function<void(ZQRSelectorView&)> changes)
{
    // The changes are moved into the step because the sequences are kept and run again for each
    // opening and closing. The handle is locked at each run, not when the step is built, so a run
    // after the destructor does nothing.
    return platform::AnimationStep::make(duration, [self, changes = std::move(changes)] {
        if (const std::shared_ptr<ZQRSelectorView*> selector = self.lock())
            changes(**selector);
    });
}

} // namespace

ZQRSelectorView::ZQRSelectorView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    // From here on the views, the recognizer and both sequences exist, so the handlers use them
    // without a null check. The venue and the adapters come later by signal and have to be
    // checked.
    load();
}

ZQRSelectorView::~ZQRSelectorView()
{
    // Callbacks still pending (a transition running, an image on its way) find no selector.
    mSelf.reset();
    // The scroll views were given a bare pointer to this object as their delegate. They are shared
    // and may outlive it, so the link is cut here.
    for (platform::ScrollView* scroll : {buildingScrollView.get(), floorTableScrollView.get()})
        if (scroll)
            scroll->setDelegate(nullptr);
}

// The parameters and the theme may arrive in either order. Without a theme loadTheme returns
// early, and handleThemeUpdated later styles the adapters that exist by then, so whichever signal
// comes second completes the look.
void ZQRSelectorView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRSelectorView>()
        .handles(&ZQRSelectorView::handleParametersLoaded)
        .handles(&ZQRSelectorView::handleThemeUpdated)
        .handles(&ZQRSelectorView::handleExplore)
        .handles(&ZQRSelectorView::handleMapTapGesture)
        .handles(&ZQRSelectorView::handleState)
        .handles(&ZQRSelectorView::handleDeviceOrientation);
}

void ZQRSelectorView::load()
{
    // The shared cell holds a plain pointer to this object and owns nothing but that pointer.
    // Closures copy a weak handle to the cell, so resetting mSelf is enough to cut all of them
    // off, and no closure keeps the selector alive.
    mSelf = std::make_shared<ZQRSelectorView*>(this);
    const std::weak_ptr<ZQRSelectorView*> self = mSelf;
    platform::View& container = *getView();
    // The strip and the lists are cut off at the container's edge, which hides whatever does not
    // fit while the panel is small or still growing.
    container.setClipsToBounds(true);
    container.setAccessibilityIdentifier("zqr.selector.pill");

    selectorLabel = std::make_shared<platform::Label>(platform::Rect{});
    selectorLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    selectorLabel->setClipsToBounds(true);
    selectorLabel->setNumberOfLines(1);
    selectorLabel->setAccessibilityIdentifier("zqr.selector.label");

    buildingScrollMaskView = std::make_shared<platform::View>(platform::Rect{});
    buildingScrollMaskView->setTranslatesAutoresizingMaskIntoConstraints(false);
    buildingScrollMaskView->setClipsToBounds(true);

    const auto makeScrollView = [this](const char* identifier) {
        auto scroll = std::make_shared<platform::ScrollView>(platform::Rect{});
        scroll->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Paging stops a swipe on whole page widths, one building to a page. Both rows get the
        // same settings and the same delegate, so either can be dragged and scrollViewDidScroll
        // takes the other along.
        scroll->setPagingEnabled(true);
        scroll->setDirectionalLockEnabled(true);
        scroll->setShowsHorizontalScrollIndicator(false);
        scroll->setShowsVerticalScrollIndicator(false);
        scroll->setDelegate(this);
        scroll->setClipsToBounds(true);
        scroll->setAccessibilityIdentifier(identifier);
        return scroll;
    };
    // The content views are placed by constraints everywhere but along the paging axis: anything tied
    // there to the scroll view's own edges would follow its offset and never scroll.
    buildingScrollView = makeScrollView("zqr.selector.buildings");
    // In the closed pill the label stands in the strip's place. The opening sequence raises this
    // alpha once the strip has been filled and scrolled to its page.
    buildingScrollView->setAlpha(0.0);
    buildingScrollContentView = std::make_shared<platform::View>(platform::Rect{});
    buildingScrollContentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    buildingScrollView->addSubview(buildingScrollContentView);
    buildingScrollMaskView->addSubview(buildingScrollView);

    floorTableScrollView = makeScrollView("zqr.selector.floors");
    floorScrollContentView = std::make_shared<platform::View>(platform::Rect{});
    floorScrollContentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    floorTableScrollView->addSubview(floorScrollContentView);

    pageControl = std::make_shared<platform::PageControl>(platform::Rect{});
    pageControl->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The dots span the panel's whole width on top of the strip; with interaction off they leave
    // swipes to the scroll view beneath them.
    pageControl->setUserInteractionEnabled(false);
    pageControl->setClipsToBounds(true);
    pageControl->setAccessibilityIdentifier("zqr.selector.pages");
    // A pointer to a member function fits the action type because the selector is passed as its
    // first argument, so previousBuilding and nextBuilding can be handed over as they are.
    const auto makeButton = [](const char* identifier, std::function<void(ZQRSelectorView&)> action,
                               const std::weak_ptr<ZQRSelectorView*>& owner) {
        auto button = std::make_shared<platform::Button>();
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        button->setClipsToBounds(true);
        button->setAccessibilityIdentifier(identifier);
        button->addAction([owner, action = std::move(action)](platform::Button&) {
            if (const std::shared_ptr<ZQRSelectorView*> selector = owner.lock())
                action(**selector);
        });
        return button;
    };
    backButton = makeButton("zqr.selector.back", &ZQRSelectorView::previousBuilding, self);
    forwardButton = makeButton("zqr.selector.forward", &ZQRSelectorView::nextBuilding, self);

    // The recognizer is not attached here. The closing sequence adds it to the container as its
    // last step and the opening sequence removes it as its first, so taps inside the open panel go
    // to the lists and buttons.
    tapRecognizer = std::make_shared<platform::TapGestureRecognizer>();
    tapRecognizer->addTarget(this, [self](platform::GestureRecognizer& recognizer) {
        const std::shared_ptr<ZQRSelectorView*> selector = self.lock();
        if (selector && recognizer.getState() == platform::GestureRecognizer::State::eEnded)
            (*selector)->selectClosedSelectorView();
    });

    // This is the state assumed before the first showing; layoutContent then runs the closing
    // sequence without animation so that the views agree with it.
    mIsClosed = true;
    mSelectorViewAnimating = false;
    mFloorTableHeightConstraint.clear();
    // Both sequences copy a weak handle from mSelf, so they have to be built after it is set.
    // Built earlier, their steps would hold an empty handle and change nothing.
    createCloseSelectorViewActions();
    createOpenSelectorViewActions();
}

bool ZQRSelectorView::isRightToLeft() const
{
    return platform::Application::sharedApplication().isRightToLeft();
}

// The container's position depends on constraints to its superview, so the superview is what has
// to be laid out. Animation steps call this right after switching constraints, so that the new
// frames are reached within the step. Without a superview there is nothing to solve.
void ZQRSelectorView::layoutSuperview()
{
    if (platform::View* superview = getView()->getSuperview())
        superview->layoutIfNeeded();
}

void ZQRSelectorView::setElevations(float container, float strip)
{
    ZQRElevation::setElevation(*getView(), container);
    ZQRElevation::setElevation(*buildingScrollView, strip);
    mElevated = true;
}

// Closes in two phases. First the top edge drops to the strip's top at full width, which squeezes
// out the floor lists; then, with the page controls and the strip gone, the sides and the bottom
// draw in to the pill while the name fades in. Attaching the recognizer last keeps a tap from
// reopening a panel that is still closing.
void ZQRSelectorView::createCloseSelectorViewActions()
{
    using platform::AnimationGroup;
    using platform::AnimationSequence;
    const std::weak_ptr<ZQRSelectorView*> self = mSelf;
    const double t = mscCloseStepSeconds;
    actionCloseSelectorView = AnimationSequence::make({
        AnimationGroup::make({
            step(self, t,
                 [](ZQRSelectorView& s) {
                     s.selectorViewHeightClosed(true);
                     s.layoutSuperview();
                 }),
            step(self, t, [](ZQRSelectorView& s) { s.getView()->setCornerRadius(0.0); }),
            step(self, t,
                 [](ZQRSelectorView& s) { s.setElevations(kClosedContainerElevation, kClosedStripElevation); }),
        }),
        AnimationSequence::make({
            step(self, 0.0,
                 [](ZQRSelectorView& s) {
                     // The pill wears the light primary colour and the open panel the primary one.
                     // If the theme is gone or lacks the colour, the background stays as it was.
                     if (const auto theme = s.mThemeLoader.lock())
                         if (const auto color = theme->colorPrimaryLight())
                             s.getView()->setBackgroundColor(*color);
                 }),
            step(self, 0.0, [](ZQRSelectorView& s) { s.removePageControls(); }),
            step(self, 0.0, [](ZQRSelectorView& s) { s.buildingScrollView->setAlpha(0.0); }),
            AnimationGroup::make({
                step(self, t,
                     [](ZQRSelectorView& s) {
                         // Sides and bottom are switched by separate steps of one group, so the
                         // panel narrows and lifts off the map's bottom at the same time.
                         s.selectorViewLeadingTrailingEdgesClosed(true);
                         s.layoutSuperview();
                     }),
                step(self, t,
                     [](ZQRSelectorView& s) {
                         s.selectorViewBottomEdgeClosed(true);
                         s.layoutSuperview();
                     }),
                step(self, t, [](ZQRSelectorView& s) { s.selectorLabel->setAlpha(1.0); }),
                step(self, t, [](ZQRSelectorView& s) { s.getView()->setCornerRadius(mscClosedCornerSize); }),
            }),
        }),
        AnimationGroup::make({
            step(self, 0.0, [](ZQRSelectorView& s) { s.getView()->addGestureRecognizer(s.tapRecognizer); }),
        }),
    });
}

// Opens in the reverse order: widen, fill the strip, fill the lists, and grow upwards at the end.
// Each stage needs the one before, since page offsets are computed from the widened frame and the
// final height from the filled lists.
void ZQRSelectorView::createOpenSelectorViewActions()
{
    using platform::AnimationGroup;
    using platform::AnimationSequence;
    const std::weak_ptr<ZQRSelectorView*> self = mSelf;
    const double t = mscOpenStepSeconds;
    actionOpenSelectorView = AnimationSequence::make({
        AnimationGroup::make({
            step(self, 0.0,
                 [](ZQRSelectorView& s) { s.getView()->removeGestureRecognizer(s.tapRecognizer.get()); }),
        }),
        AnimationSequence::make({
            AnimationGroup::make({
                step(self, t,
                     [](ZQRSelectorView& s) {
                         s.selectorViewLeadingTrailingEdgesClosed(false);
                         s.layoutSuperview();
                     }),
                step(self, t,
                     [](ZQRSelectorView& s) {
                         s.selectorViewBottomEdgeClosed(false);
                         s.layoutSuperview();
                     }),
                step(self, t, [](ZQRSelectorView& s) { s.selectorLabel->setAlpha(0.0); }),
                step(self, t, [](ZQRSelectorView& s) { s.getView()->setCornerRadius(0.0); }),
            }),
            step(self, 0.0,
                 [](ZQRSelectorView& s) {
                     // The strip must already have its open width, because this call ends in
                     // updateScrollView, which multiplies that width by the page. For page 2 in a
                     // panel 390 points wide the offset is 780; computed from the pill's width it
                     // would fall short of that page.
                     s.layoutBuildingScrollView();
                     s.layoutSuperview();
                 }),
            step(self, 0.0, [](ZQRSelectorView& s) { s.buildingScrollView->setAlpha(1.0); }),
            step(self, 0.0,
                 [](ZQRSelectorView& s) {
                     // Filling the strip has already set the current dot and hidden the button
                     // that leads nowhere, so the controls appear in their proper state.
                     s.addPageControls();
                     s.layoutSuperview();
                 }),
        }),
        AnimationSequence::make({
            step(self, 0.0,
                 [](ZQRSelectorView& s) {
                     // The next three calls depend on each other. The first creates the tables and
                     // their height constraints, the second shortens those whose rows all fit and
                     // marks them as not scrolling, and the third scrolls the remaining ones.
                     s.layoutFloorTableViewScrollView();
                     s.sizeToFitFloorTableViewHeights();
                     s.setScrollToRow();
                     s.layoutSuperview();
                 }),
        }),
        AnimationGroup::make({
            step(self, t,
                 [](ZQRSelectorView& s) {
                     // Until this step the closed top edge has held the floor row at zero height,
                     // so the lists were filled and scrolled out of sight. Now the row takes its
                     // own height and pushes the panel's top upwards.
                     s.selectorViewHeightClosed(false);
                     s.layoutSuperview();
                 }),
            step(self, 0.0,
                 [](ZQRSelectorView& s) {
                     if (const auto theme = s.mThemeLoader.lock())
                         if (const auto color = theme->colorPrimary())
                             s.getView()->setBackgroundColor(*color);
                 }),
            step(self, t, [](ZQRSelectorView& s) { s.getView()->setCornerRadius(mscOpenCornerSize); }),
            step(self, 0.0,
                 [](ZQRSelectorView& s) { s.setElevations(kOpenContainerElevation, kOpenStripElevation); }),
        }),
    });
}

// mIsClosed keeps its old value until the run completes, so mSelectorViewAnimating is what shows
// that a transition is under way. It is raised just for animated runs and cleared in the
// completion of both kinds.
void ZQRSelectorView::openSelectorViewAnimated(bool animated)
{
    if (animated)
        mSelectorViewAnimating = true;
    const std::weak_ptr<ZQRSelectorView*> self = mSelf;
    actionOpenSelectorView->run(animated, [self] {
        if (const std::shared_ptr<ZQRSelectorView*> selector = self.lock()) {
            (*selector)->mIsClosed = false;
            (*selector)->mSelectorViewAnimating = false;
        }
    });
}

// Besides closing an open panel, this serves to bring the closed constraints into force:
// layoutContent runs it without animation on a selector that already counts as closed, and
// removeView uses it to leave the closed layout behind.
void ZQRSelectorView::closeSelectorViewAnimated(bool animated)
{
    if (animated)
        mSelectorViewAnimating = true;
    const std::weak_ptr<ZQRSelectorView*> self = mSelf;
    actionCloseSelectorView->run(animated, [self] {
        if (const std::shared_ptr<ZQRSelectorView*> selector = self.lock()) {
            (*selector)->mIsClosed = true;
            (*selector)->mSelectorViewAnimating = false;
        }
    });
}

// A venue that is gone or has no floor mode leaves nothing to pick, so the tap is ignored and the
// pill merely shows its name.
void ZQRSelectorView::selectClosedSelectorView()
{
    const std::shared_ptr<ZQRVenueLayout> venue = mVenueLayout.lock();
    if (!venue || !venue->isFloorModeAvailable())
        return;
    if (mIsClosed)
        openSelectorViewAnimated(true);
    else
        closeSelectorViewAnimated(true);
}

// Map taps, state changes and explore requests call this whether or not a panel is showing, so the
// conditions carry the work: no closing for a container outside the view tree, for a closed pill
// or during a running transition.
void ZQRSelectorView::ifOpenThenCloseSelectorView()
{
    if (getView()->getSuperview() && !mIsClosed && !mSelectorViewAnimating)
        closeSelectorViewAnimated(true);
}

// Closed, the container's top is fixed 74 points above the safe area's bottom. Open, it follows
// the top of the floor row, whose height constraint is switched along with it; a change of that
// height while swiping therefore moves the whole panel's top edge.
void ZQRSelectorView::selectorViewHeightClosed(bool closed)
{
    setActive(openHeightConstraint, !closed);
    setActive(floorScrollViewHeightConstraint, !closed);
    setActive(closeTopEdgeConstraint, closed);
}

// The closed bottom is measured from the safe area and the open one from the superview, so the
// open panel also covers the band below the safe area.
void ZQRSelectorView::selectorViewBottomEdgeClosed(bool closed)
{
    setActive(openBottomEdgeConstraint, !closed);
    setActive(closeBottomEdgeConstraint, closed);
}

// Closed, the width comes from the label: a name 120 points wide gives a pill of 20 + 120 + 20 =
// 160. Open, the sides follow the safe area instead and the name no longer matters.
void ZQRSelectorView::selectorViewLeadingTrailingEdgesClosed(bool closed)
{
    setActive(openLeadingEdgeConstraint, !closed);
    setActive(openTrailingEdgeConstraint, !closed);
    setActive(closeLeadingEdgeConstraint, closed);
    setActive(closeTrailingEdgeConstraint, closed);
}

// The order matters. Constraints need their views in one tree, so the subviews go in first, and
// the closing run at the end has the new constraints to activate. Both constraint methods retire
// the set of an earlier showing themselves, so this may run again after removeView.
void ZQRSelectorView::layoutContent(platform::View& superview)
{
    platform::View& container = *getView();
    container.addSubview(selectorLabel);
    container.addSubview(buildingScrollMaskView);
    container.addSubview(floorTableScrollView);
    createSelectorContainerViewConstraints(superview);
    createAndActiveSelectorClosedContainerViewConstraints(superview);
    closeSelectorViewAnimated(false);
}

void ZQRSelectorView::createSelectorContainerViewConstraints(platform::View& superview)
{
    platform::View& container = *getView();
    platform::LayoutGuide& safeArea = superview.getSafeAreaLayoutGuide();
    // Those of an earlier showing: the ones tied to the former superview went with it, the rest would be
    // doubled.
    for (const ConstraintPtr& constraint :
         {closeLeadingEdgeConstraint, closeTrailingEdgeConstraint, openLeadingEdgeConstraint,
          openTrailingEdgeConstraint, closeBottomEdgeConstraint, openBottomEdgeConstraint, closeTopEdgeConstraint,
          openHeightConstraint, floorScrollViewHeightConstraint})
        setActive(constraint, false);
    // Holds in both shapes and is the one constraint activated in this method. It needs no member,
    // because it goes away with the superview when the container is removed.
    container.centerXAnchor().constraintEqualTo(superview.centerXAnchor())->setActive(true);
    closeLeadingEdgeConstraint =
        container.leadingAnchor().constraintEqualTo(selectorLabel->leadingAnchor(), -kClosedNameMargin);
    closeTrailingEdgeConstraint =
        container.trailingAnchor().constraintEqualTo(selectorLabel->trailingAnchor(), kClosedNameMargin);
    openLeadingEdgeConstraint = container.leadingAnchor().constraintEqualTo(safeArea.leadingAnchor());
    openTrailingEdgeConstraint = container.trailingAnchor().constraintEqualTo(safeArea.trailingAnchor());
    closeBottomEdgeConstraint =
        container.bottomAnchor().constraintEqualTo(safeArea.bottomAnchor(), -kClosedBottomAboveSafeBottom);
    openBottomEdgeConstraint =
        container.bottomAnchor().constraintEqualTo(superview.bottomAnchor(), kOpenBottomBelowSuperview);
    closeTopEdgeConstraint =
        container.topAnchor().constraintEqualTo(safeArea.bottomAnchor(), -kClosedTopAboveSafeBottom);
    // The higher priority wins over the low-priority tie between the same two edges among the
    // inner constraints, which would otherwise join them without the gap of 11 points.
    openHeightConstraint = withPriority(
        container.topAnchor().constraintEqualTo(floorTableScrollView->topAnchor(), -kOpenTopAboveFloors),
        platform::LayoutPriority::kDefaultHigh);
    floorScrollViewHeightConstraint =
        withPriority(floorTableScrollView->heightAnchor().constraintEqualToConstant(kFloorRowHeight),
                     platform::LayoutPriority::kDefaultHigh);
}

void ZQRSelectorView::createAndActiveSelectorClosedContainerViewConstraints(platform::View& superview)
{
    platform::View& container = *getView();
    platform::LayoutGuide& safeArea = superview.getSafeAreaLayoutGuide();
    // The low-priority tie of the floor row's top to the container's top decides the closed shape:
    // the container then starts at the strip's top, where the floor row ends, so that row is 0
    // high. The content views get just their top and height here; their widths depend on the
    // number of pages and are set when the rows are filled.
    std::vector<std::shared_ptr<LayoutConstraint>> constraints = {
        selectorLabel->centerXAnchor().constraintEqualTo(container.centerXAnchor()),
        selectorLabel->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor(), -kClosedBottomAboveSafeBottom),
        selectorLabel->topAnchor().constraintEqualTo(safeArea.bottomAnchor(), -kClosedTopAboveSafeBottom),
        buildingScrollContentView->topAnchor().constraintEqualTo(buildingScrollView->topAnchor()),
        buildingScrollContentView->heightAnchor().constraintEqualTo(buildingScrollView->heightAnchor()),
        floorTableScrollView->leadingAnchor().constraintEqualTo(container.leadingAnchor()),
        floorTableScrollView->trailingAnchor().constraintEqualTo(container.trailingAnchor()),
        floorTableScrollView->widthAnchor().constraintEqualTo(container.widthAnchor()),
        floorTableScrollView->bottomAnchor().constraintEqualTo(buildingScrollView->topAnchor()),
        withPriority(floorTableScrollView->topAnchor().constraintEqualTo(container.topAnchor()),
                     platform::LayoutPriority::kDefaultLow),
        floorScrollContentView->topAnchor().constraintEqualTo(floorTableScrollView->topAnchor()),
        floorScrollContentView->heightAnchor().constraintEqualTo(floorTableScrollView->heightAnchor()),
    };
    // The mask and the scroll view inside it get the same four edges, so they coincide. The top is
    // measured from the safe area and not from the container, which keeps the strip in place while
    // the panel grows above it.
    for (platform::View* strip :
         {buildingScrollMaskView.get(), static_cast<platform::View*>(buildingScrollView.get())}) {
        constraints.push_back(strip->leadingAnchor().constraintEqualTo(container.leadingAnchor()));
        constraints.push_back(strip->trailingAnchor().constraintEqualTo(container.trailingAnchor()));
        constraints.push_back(strip->bottomAnchor().constraintEqualTo(container.bottomAnchor()));
        constraints.push_back(
            strip->topAnchor().constraintEqualTo(safeArea.bottomAnchor(), -kClosedTopAboveSafeBottom));
    }
    // The inner constraints of an earlier showing that stayed with the container.
    for (const std::shared_ptr<LayoutConstraint>& constraint : mInnerConstraints)
        constraint->setActive(false);
    // Kept so that the next showing can switch them off. Since they link the container with its
    // own subviews, many of them survive the container's removal from its superview.
    mInnerConstraints = constraints;
    LayoutConstraint::activate(constraints);
}

// With one building or none there is nothing to page through, so neither dots nor buttons are
// added. They go on the container and not into the strip, otherwise they would scroll away with
// the names.
void ZQRSelectorView::addPageControls()
{
    if (!buildingAdapter || buildingAdapter->getCount() <= 1)
        return;
    platform::View& container = *getView();
    container.addSubview(pageControl);
    container.addSubview(backButton);
    container.addSubview(forwardButton);
    LayoutConstraint::activate({
        pageControl->leadingAnchor().constraintEqualTo(container.leadingAnchor()),
        pageControl->trailingAnchor().constraintEqualTo(container.trailingAnchor()),
        pageControl->topAnchor().constraintEqualTo(buildingScrollView->topAnchor(), kPageControlTop),
        backButton->leadingAnchor().constraintEqualTo(container.leadingAnchor(), kButtonInset),
        backButton->topAnchor().constraintEqualTo(buildingScrollView->topAnchor()),
        forwardButton->trailingAnchor().constraintEqualTo(container.trailingAnchor(), -kButtonInset),
        forwardButton->topAnchor().constraintEqualTo(buildingScrollView->topAnchor()),
    });
}

// Uses the same test as addPageControls. Taking the controls out of the container also drops the
// constraints that tied them to it, so the next opening can activate a fresh set.
void ZQRSelectorView::removePageControls()
{
    if (!buildingAdapter || buildingAdapter->getCount() <= 1)
        return;
    pageControl->removeFromSuperview();
    backButton->removeFromSuperview();
    forwardButton->removeFromSuperview();
}

void ZQRSelectorView::removeView(platform::View*)
{
    // A transition still running would go on moving a panel that is no longer managed: it ends now, its
    // completion run, and the closed layout is put in place before the container goes.
    for (const std::shared_ptr<platform::ComposedAnimation>& action :
         {actionOpenSelectorView, actionCloseSelectorView})
        if (action && action->isRunning())
            action->finish();
    mSelectorViewAnimating = false;
    // An opening that was finished just now has left mIsClosed false and is undone here, whereas a
    // finished closing has set it true and needs no second run. The superview must still be there
    // for the closed layout to be solved.
    if (getView()->getSuperview() && !mIsClosed)
        closeSelectorViewAnimated(false);
    getView()->removeFromSuperview();
}

// Colours are optional one by one, and one that the theme lacks leaves the view as it was. The
// method can be repeated at any time and is run for new parameters as well as for a new theme.
void ZQRSelectorView::loadTheme()
{
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    if (!theme)
        return;
    platform::View& container = *getView();
    if (const auto color = theme->colorPrimary())
        container.setBackgroundColor(*color);
    container.setAlpha(kContainerAlpha);
    if (const auto color = theme->textColorPrimary())
        selectorLabel->setTextColor(*color);
    if (const auto color = theme->colorPrimaryLight())
        buildingScrollView->setBackgroundColor(*color);
    if (const auto color = theme->colorPrimaryDark())
        pageControl->setPageIndicatorTintColor(*color);
    if (const auto color = theme->colorAccent())
        pageControl->setCurrentPageIndicatorTintColor(*color);
    const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock();
    const auto foreground = theme->colorAccentInverse();
    const auto background = theme->colorAccent();
    const auto stroke = theme->textColorSecondary();
    // The arrow images are drawn from three colours, so all three must be present before they are
    // requested. The callback holds the button weakly and ignores a null image, which leaves the
    // former arrow in place.
    if (resourceManager && foreground && background && stroke) {
        for (const auto& [name, button] :
             {std::pair{kArrowLeftImage, backButton}, std::pair{kArrowRightImage, forwardButton}}) {
            const std::weak_ptr<platform::Button> target = button;
            resourceManager->getImage(name, *foreground, *background, *stroke,
                                      [target](const ZQRResourceManager::ImagePtr& image) {
                                          if (const auto shown = target.lock(); shown && image)
                                              shown->setImage(*image, platform::Button::State::eNormal);
                                      });
        }
    }
    if (floorAdapter)
        floorAdapter->setTheme(theme, resourceManager);
    // The label may show an icon drawn in theme colours, so it is refreshed after every theme
    // change, even when the name stays the same.
    updateSelectorLabel();
}

// Picks the pill's content in order of preference. Outside view mode 0 it is the building with its
// floor, such as "Main Hall, Level 2"; in mode 0 it is the venue's name if global mode is
// available. When that yields no text, an icon is requested. If the theme or the resource manager
// is missing too, the label keeps what it had.
void ZQRSelectorView::updateSelectorLabel()
{
    const std::shared_ptr<ZQRVenueLayout> venue = mVenueLayout.lock();
    std::string text;
    if (mCurrentViewMode != 0) {
        // Each lookup depends on the one before: no venue, scene or building ID gives no building,
        // and without a building the floor is not looked up.
        const std::shared_ptr<ZQRBuilding> building =
            venue && mCurrentScene && mCurrentScene->getBuildingID()
                ? venue->getBuildingWithId(*mCurrentScene->getBuildingID())
                : nullptr;
        const std::shared_ptr<ZQRFloor> floor = building && mCurrentScene->getFloorID()
                                                    ? building->getFloorWithId(*mCurrentScene->getFloorID())
                                                    : nullptr;
        if (building && !building->getMName().empty())
            text = building->getMName();
        if (building && floor && !floor->getMName().empty())
            text = text + ", " + floor->getMName();
    } else if (venue && venue->isGlobalModeAvailable()) {
        text = venue->getMName().value_or("");
    }

    if (!text.empty()) {
        selectorLabel->setText(text);
    } else {
        const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock();
        const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
        const auto foreground = theme ? theme->colorAccentInverse() : std::nullopt;
        const auto background = theme ? theme->colorAccent() : std::nullopt;
        const auto stroke = theme ? theme->textColorSecondary() : std::nullopt;
        if (resourceManager && foreground && background && stroke) {
            // The image may arrive after this method has returned, so the callback goes through
            // the handle and does its own layout, as the icon's width sets the pill's width.
            const std::weak_ptr<ZQRSelectorView*> self = mSelf;
            resourceManager->getImage(kBuildingModeImage, *foreground, *background, *stroke,
                                      [self](const ZQRResourceManager::ImagePtr& image) {
                                          const std::shared_ptr<ZQRSelectorView*> selector = self.lock();
                                          if (!selector || !image)
                                              return;
                                          platform::Label& label = *(*selector)->selectorLabel;
                                          label.setText("");
                                          platform::AttributedString icon("");
                                          icon.setAttachment(image, 0);
                                          label.setAttributedText(icon);
                                          if ((*selector)->getView()->getWindow())
                                              (*selector)->layoutSuperview();
                                      });
        }
    }
    // New text changes the label's width and with it the closed pill's. Outside a window the
    // layout is left for later.
    if (getView()->getWindow())
        layoutSuperview();
}

// In view mode 0 every pick moves the camera. Otherwise it moves just when the floor belongs to a
// building other than the scene's; a missing scene, or one without a building ID, counts as
// different. A floor whose building cannot be found does not move it.
bool ZQRSelectorView::shouldMoveCameraForSelectedFloor(const ZQRFloor& floor) const
{
    if (mCurrentViewMode == 0)
        return true;
    const std::shared_ptr<ZQRVenueLayout> venue = mVenueLayout.lock();
    const std::shared_ptr<ZQRBuilding> building = venue ? venue->getBuildingForFloorId(floor.getMId()) : nullptr;
    if (!building)
        return false;
    return !mCurrentScene || mCurrentScene->getBuildingID() != building->getMId();
}

// Called by the floor adapter for a picked row. The request carries either a camera update, with
// the floor as target and the building's heading if the building is known, or a scene update that
// names just the view mode and the floor.
void ZQRSelectorView::floorWasPicked(const std::shared_ptr<ZQRFloor>& floor)
{
    if (!floor)
        return;
    const std::string floorId = floor->getMId();
    if (shouldMoveCameraForSelectedFloor(*floor)) {
        const std::shared_ptr<ZQRVenueLayout> venue = mVenueLayout.lock();
        const std::shared_ptr<ZQRBuilding> building = venue ? venue->getBuildingForFloorId(floorId) : nullptr;
        postExploreRequestWithCameraUpdate(
            ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
                builder.setTargets({ZQRCameraTarget(floorId)});
                builder.setViewMode(ZQRViewMode::eFloor);
                if (building)
                    builder.setHeading(ZQRCameraHeading::cameraHeadingForPlaceID(building->getMId()));
            }));
    } else {
        postExploreRequestWithSceneUpdate(
            ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, floorId));
    }
}

// The tracking request is posted synchronously and the explore request that follows
// asynchronously, so tracking is told to stop before the map is asked to go elsewhere. The panel
// starts to close first, as the choice has been made.
void ZQRSelectorView::actionsToPerformBeforeExploreRequest()
{
    ifOpenThenCloseSelectorView();
    ZQRNotificationCenter::postSyncNotificationWithSignal(
        std::make_shared<ZQRLocationTrackingModeRequestSignal>(ZQRLocationTrackingModeNone), getMapView());
}

void ZQRSelectorView::postExploreRequestWithCameraUpdate(
    const std::shared_ptr<const ZQRCameraUpdate>& cameraUpdate)
{
    actionsToPerformBeforeExploreRequest();
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRExploreRequestSignal>(cameraUpdate),
                                                           getMapView());
}

void ZQRSelectorView::postExploreRequestWithSceneUpdate(const std::shared_ptr<const ZQRSceneUpdate>& sceneUpdate)
{
    actionsToPerformBeforeExploreRequest();
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRExploreRequestSignal>(sceneUpdate, true), getMapView());
}

void ZQRSelectorView::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    const std::shared_ptr<ZQRVenueLayout> venue = signal.getMVenueLayout();
    mVenueLayout = venue;
    // Both adapters share this object, and the pages are numbered by it. That is why building n in
    // the strip and list n above it belong together, and why getBuildingAtIndex can be used for
    // either row.
    mSelectorViewVenueLayout = std::make_shared<ZQRSelectorViewVenueLayout>(venue);
    buildingAdapter = std::make_shared<ZQRBuildingAdapter>(mSelectorViewVenueLayout);
    if (const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock())
        buildingAdapter->setTheme(theme);
    const std::weak_ptr<ZQRSelectorView*> self = mSelf;
    // The adapter is built even if theme and resource manager are not there yet; loadTheme hands
    // them over once the theme exists. Its pick callback goes through the weak handle, as the
    // adapter is shared.
    floorAdapter =
        std::make_shared<ZQRFloorAdapter>(mSelectorViewVenueLayout, mThemeLoader.lock(), mResourceManager.lock(),
                                          [self](const std::shared_ptr<ZQRFloor>& floor) {
                                              if (const auto selector = self.lock())
                                                  (*selector)->floorWasPicked(floor);
                                          });
    pageControl->setNumberOfPages(static_cast<int>(buildingAdapter->getCount()));
    // The venue's default scene stands in until an explore signal brings the actual one, so the
    // label and the first page have something to go by.
    mCurrentScene = venue ? venue->getDefaultSceneContext() : nullptr;
    loadTheme();
}

// A component that is missing or of another type makes the cast yield null, and loadTheme then
// returns without touching the views. The building adapter is given the theme here; the floor
// adapter gets it in loadTheme together with the resource manager.
void ZQRSelectorView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    if (buildingAdapter)
        buildingAdapter->setTheme(mThemeLoader.lock());
    loadTheme();
}

// The adapters receive the new scene before the label is refreshed. The rows are not scrolled
// here: page is merely updated, and the next opening looks the scene up again and places the strip
// accordingly.
void ZQRSelectorView::handleExplore(const ZQRExploreSignal& signal)
{
    mCurrentScene = signal.getMScene();
    mCurrentViewMode = static_cast<int64_t>(signal.getMViewMode());
    if (buildingAdapter)
        buildingAdapter->setCurrentScene(mCurrentScene);
    if (floorAdapter)
        floorAdapter->setCurrentScene(mCurrentScene);
    page = getPageFromCurrentScene();
    updateSelectorLabel();
}

void ZQRSelectorView::handleMapTapGesture(const ZQRMapTapGestureSignal&)
{
    ifOpenThenCloseSelectorView();
}

void ZQRSelectorView::handleState(const ZQRStateSignal&)
{
    ifOpenThenCloseSelectorView();
}

void ZQRSelectorView::handleDeviceOrientation(const ZQRDeviceOrientationSignal&)
{
    didRotate();
}

// The pages.

int64_t ZQRSelectorView::getPageFromCurrentScene() const
{
    // Page 0 is the answer whenever the scene's building cannot be determined or is not among the
    // pages, so callers get a usable start without a special value.
    if (!mSelectorViewVenueLayout || !mCurrentScene || !mCurrentScene->getBuildingID())
        return 0;
    const int64_t count = buildingAdapter ? buildingAdapter->getCount() : 0;
    for (int64_t index = 0; index < count; ++index) {
        const std::shared_ptr<ZQRBuilding> building = mSelectorViewVenueLayout->getBuildingAtIndex(index);
        if (building && building->getMId() == *mCurrentScene->getBuildingID())
            return index;
    }
    return 0;
}

// Works out the page from the strip's offset, counted in reading direction. It also lays out the
// panel and renews the content sizes, because the result is no better than the widths it divides
// by.
int32_t ZQRSelectorView::getPageFromScrollView()
{
    // The strip's frame comes from the constraints of the whole panel: laying out only the part around it
    // would solve it without them.
    layoutSuperview();
    updateContentSizes();
    const double x = buildingScrollView->getContentOffset().x;
    const double w = buildingScrollView->getFrame().size.width;
    const double contentWidth = buildingScrollView->getContentSize().width;
    // Before the first layout there is no page width to divide by.
    if (!(w > 0.0))
        return 0;
    // With pages 300 wide, an offset of 450 gives 1.5 and so page 1. From right to left page 0
    // lies at the far right: in a content 900 wide, offset 600 gives (900 - 600) / 300 - 1 = 0 and
    // offset 0 gives page 2.
    const double pageNumber = isRightToLeft() ? (contentWidth - x) / w - 1.0 : x / w;
    if (!std::isfinite(pageNumber))
        return 0;
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    // Converting a double outside the integer's range is undefined, so the value is clamped first.
    // Truncation goes towards zero: a bounce to -0.2 before the first page still counts as page 0.
    return static_cast<int32_t>(std::trunc(std::min(std::max(pageNumber, kLowest), kHighest)));
}

// The content views are not tied to the scroll views along the paging axis, so the scrollable size
// has to be set by hand: three buildings at a width of 300 make 900. Both rows use the building
// count, which gives them the same range of offsets.
void ZQRSelectorView::updateContentSizes()
{
    const int64_t count = buildingAdapter ? buildingAdapter->getCount() : 0;
    for (platform::ScrollView* scroll : {buildingScrollView.get(), floorTableScrollView.get()}) {
        const platform::Size size = scroll->getFrame().size;
        scroll->setContentSize({size.width * static_cast<double>(count), size.height});
    }
}

// Takes page as given and brings everything else into line with it: the offset, the current dot
// and the buttons. The floor row is not set here; it follows through scrollViewDidScroll.
void ZQRSelectorView::updateScrollView(bool animated)
{
    const int64_t count = buildingAdapter ? buildingAdapter->getCount() : 0;
    updateContentSizes();
    const double w = buildingScrollView->getFrame().size.width;
    // From right to left the pages are laid out from the right, so page 0 of three sits at 2
    // widths and the last page at 0. This is the inverse of the calculation in
    // getPageFromScrollView, and the two have to be changed together.
    const double x = isRightToLeft() ? w * static_cast<double>(count - 1 - page) : w * static_cast<double>(page);
    buildingScrollView->setContentOffset({x, 0.0}, animated);
    pageControl->setCurrentPage(static_cast<int>(page));
    // Hiding the button at either end matches the limits in previousBuilding and nextBuilding.
    // Here page 0 hides the way back, and page 2 of three hides the way forward.
    backButton->setHidden(page == 0);
    forwardButton->setHidden(page + 1 == count);
    // The page control's superview is the container, laid out with its own superview.
    layoutSuperview();
}

// Discards whatever page the user last swiped to, so that a newly opened panel starts at the
// building the map shows.
void ZQRSelectorView::updatePageControlWithCurrentScene()
{
    page = getPageFromCurrentScene();
    updateScrollView(false);
}

void ZQRSelectorView::removeBuildingsFromScrollView()
{
    // The list is copied before the loop, because removing a label changes the container's own
    // list of subviews.
    const std::vector<std::shared_ptr<platform::View>> labels = buildingScrollContentView->getSubviews();
    for (const std::shared_ptr<platform::View>& label : labels)
        label->removeFromSuperview();
}

// Rebuilds the strip from scratch at each opening, so a changed venue or scene needs no separate
// update. The labels form a chain from the leading edge, each as wide as the visible strip, which
// makes every label exactly one page.
void ZQRSelectorView::layoutBuildingScrollView()
{
    removeBuildingsFromScrollView();
    const int64_t count = buildingAdapter ? buildingAdapter->getCount() : 0;
    platform::View& content = *buildingScrollContentView;
    if (buildingContentWidthConstraint)
        buildingContentWidthConstraint->setActive(false);
    // The building count is the multiplier, so the content is as wide as all pages together. It
    // may differ from the last opening, hence the old constraint is switched off and replaced.
    buildingContentWidthConstraint = content.widthAnchor().constraintEqualTo(buildingScrollView->widthAnchor(),
                                                                             static_cast<double>(count), 0.0);
    buildingContentWidthConstraint->setActive(true);
    std::shared_ptr<platform::Label> previous;
    for (int64_t index = 0; index < count; ++index) {
        const std::shared_ptr<platform::Label> label = buildingAdapter->getViewAtIndex(index);
        if (!label)
            continue;
        content.addSubview(label);
        LayoutConstraint::activate({
            label->topAnchor().constraintEqualTo(content.topAnchor(), kBuildingTitleTop),
            label->widthAnchor().constraintEqualTo(buildingScrollView->widthAnchor()),
            previous ? label->leadingAnchor().constraintEqualTo(previous->trailingAnchor())
                     : label->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        });
        // The last label closes the chain at the content's trailing edge. The widths add up: count
        // labels of one strip width each equal the content's width.
        if (index == count - 1)
            label->trailingAnchor().constraintEqualTo(content.trailingAnchor())->setActive(true);
        previous = label;
    }
    updatePageControlWithCurrentScene();
}

// The height constraints and scroll flags describe the tables about to go, so they are cleared
// with them; stale entries would give the next set of lists the wrong heights.
void ZQRSelectorView::removeFloorTablesFromScrollView()
{
    for (const std::shared_ptr<LayoutConstraint>& constraint : mFloorTableHeightConstraint)
        constraint->setActive(false);
    mFloorTableHeightConstraint.clear();
    mFloorTableScrollEnabled.clear();
    const std::vector<std::shared_ptr<platform::View>> tables = floorScrollContentView->getSubviews();
    for (const std::shared_ptr<platform::View>& table : tables)
        table->removeFromSuperview();
}

// Creates the lists at their greatest height; sizeToFitFloorTableViewHeights shortens them
// afterwards. Tables are tied to the content's bottom and not to its top, so lists of different
// heights all stand on the strip.
void ZQRSelectorView::layoutFloorTableViewScrollView()
{
    removeFloorTablesFromScrollView();
    const int64_t count = floorAdapter ? floorAdapter->getCount() : 0;
    platform::View& content = *floorScrollContentView;
    if (floorContentWidthConstraint)
        floorContentWidthConstraint->setActive(false);
    floorContentWidthConstraint = content.widthAnchor().constraintEqualTo(floorTableScrollView->widthAnchor(),
                                                                          static_cast<double>(count), 0.0);
    floorContentWidthConstraint->setActive(true);
    const ZQRMapView* mapView = getMapView();
    // A share of the map's height serves as the upper limit for a list, since later steps shorten
    // it but never lengthen it. Without a map view the lists get no height.
    const double height = mapView ? mscFloorTableHeightFraction * mapView->getFrame().size.height : 0.0;
    std::shared_ptr<platform::TableView> previous;
    for (int64_t index = 0; index < count; ++index) {
        const std::shared_ptr<platform::TableView> table = floorAdapter->getViewAtIndex(index);
        if (!table)
            continue;
        if (const std::shared_ptr<ZQRBuilding> building =
                mSelectorViewVenueLayout ? mSelectorViewVenueLayout->getBuildingAtIndex(index) : nullptr)
            table->setAccessibilityIdentifier("zqr.selector.floorList." + building->getMId());
        content.addSubview(table);
        LayoutConstraint::activate({
            table->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
            table->widthAnchor().constraintEqualTo(floorTableScrollView->widthAnchor()),
        });
        const std::shared_ptr<LayoutConstraint> tableHeight =
            table->heightAnchor().constraintEqualToConstant(height);
        tableHeight->setActive(true);
        // The height and the flag are added as a pair, so both vectors keep the same length.
        // Scrolling counts as needed until the fitting step finds otherwise.
        mFloorTableHeightConstraint.push_back(tableHeight);
        mFloorTableScrollEnabled.push_back(true);
        (previous ? table->leadingAnchor().constraintEqualTo(previous->trailingAnchor())
                  : table->leadingAnchor().constraintEqualTo(content.leadingAnchor()))
            ->setActive(true);
        if (index == count - 1)
            table->trailingAnchor().constraintEqualTo(content.trailingAnchor())->setActive(true);
        previous = table;
    }
}

// The layout comes first because the comparison uses solved frames and content sizes. Heights are
// changed through the stored constraints, which the floor row later reads to find its own height.
void ZQRSelectorView::sizeToFitFloorTableViewHeights()
{
    layoutSuperview();
    const int64_t count = floorAdapter ? floorAdapter->getCount() : 0;
    for (int64_t index = 0; index < count && size_t(index) < mFloorTableHeightConstraint.size(); ++index) {
        const std::shared_ptr<platform::TableView> table = floorAdapter->getViewAtIndex(index);
        if (!table)
            continue;
        const double contentHeight = table->getContentSize().height;
        // With a limit of 300, a list whose rows take 176 is cut to 176 and marked as not
        // scrolling, while one that needs 500 stays at 300 and scrolls.
        if (table->getFrame().size.height > contentHeight) {
            mFloorTableHeightConstraint[size_t(index)]->setConstant(contentHeight);
            mFloorTableScrollEnabled[size_t(index)] = false;
        }
    }
    updateFloorScrollViewHeightConstraint();
}

// Fits the floor row to the list of the current page at rest. The range check covers a venue
// without lists and a page beyond them, and the row then keeps its former height.
void ZQRSelectorView::updateFloorScrollViewHeightConstraint()
{
    if (page >= 0 && static_cast<uint64_t>(page) < mFloorTableHeightConstraint.size() &&
        floorScrollViewHeightConstraint)
        floorScrollViewHeightConstraint->setConstant(mFloorTableHeightConstraint[size_t(page)]->getConstant());
}

// Runs at every scroll movement and blends the heights of the two lists in view, so the panel's
// top glides from one to the other instead of jumping when the page changes.
void ZQRSelectorView::updateFloorScrollViewHeightConstraintDynamic()
{
    const int64_t p = page;
    if (mFloorTableHeightConstraint.empty() || p < 0 ||
        static_cast<uint64_t>(p) >= mFloorTableHeightConstraint.size() || !floorScrollViewHeightConstraint)
        return;
    const double x = floorTableScrollView->getContentOffset().x;
    const double w = floorTableScrollView->getFrame().size.width;
    const double contentWidth = floorTableScrollView->getContentSize().width;
    if (!(w > 0.0))
        return;
    // The offset at which page p rests, measured from the first page in reading direction; along
    // is the present offset in the same measure.
    const double pw = w * static_cast<double>(p);
    const bool rtl = isRightToLeft();
    // From right to left the offset shrinks as the pages advance. In a content 900 wide with pages
    // of 300, page 0 rests at x = 600 and gives 900 - 300 - 600 = 0, and page 1 at x = 300 gives
    // 300.
    const double along = rtl ? contentWidth - w - x : x;
    // Right on a page (a swipe or a button's move has landed): that page's list height, whatever the last
    // step of the move left.
    if (along == pw) {
        floorScrollViewHeightConstraint->setConstant(mFloorTableHeightConstraint[size_t(p)]->getConstant());
        return;
    }
    // As page is truncated, the neighbour is normally the next page. In a bounce before the first
    // page it becomes -1, and past the last one it equals count; both are turned away below and
    // the height stays put.
    const int64_t t = pw > along ? p - 1 : p + 1;
    const int64_t count = buildingAdapter ? buildingAdapter->getCount() : 0;
    if (t < 0 || t >= count || static_cast<uint64_t>(t) >= mFloorTableHeightConstraint.size())
        return;
    // The share of the way from page p to its neighbour. Values outside 0 to 1 would carry the
    // height beyond the two lists it lies between.
    const double f = std::abs(along - pw) / w;
    if (!(f > 0.0 && f < 1.0))
        return;
    const double from = mFloorTableHeightConstraint[size_t(p)]->getConstant();
    const double to = mFloorTableHeightConstraint[size_t(t)]->getConstant();
    // For lists of 200 and 320 points and pages 300 wide, an offset of 75 gives f = 0.25 and a
    // height of 200 + 0.25 * 120 = 230.
    floorScrollViewHeightConstraint->setConstant(from + f * (to - from));
}

// Places each list that is too long to show in full: the current building's list goes to the
// current floor, the others to their last row. Lists marked as not scrolling are passed over, as
// all their rows are visible.
void ZQRSelectorView::setScrollToRow()
{
    const std::shared_ptr<ZQRVenueLayout> venue = mVenueLayout.lock();
    const std::shared_ptr<ZQRBuilding> shown = venue && mCurrentScene && mCurrentScene->getBuildingID()
                                                   ? venue->getBuildingWithId(*mCurrentScene->getBuildingID())
                                                   : nullptr;
    const std::shared_ptr<ZQRFloor> shownFloor =
        shown && mCurrentScene->getFloorID() ? shown->getFloorWithId(*mCurrentScene->getFloorID()) : nullptr;
    const int64_t count = floorAdapter ? floorAdapter->getCount() : 0;
    for (int64_t index = 0; index < count && size_t(index) < mFloorTableScrollEnabled.size(); ++index) {
        const std::shared_ptr<platform::TableView> table = floorAdapter->getViewAtIndex(index);
        if (!table || !mFloorTableScrollEnabled[size_t(index)])
            continue;
        const std::shared_ptr<ZQRBuilding> listed =
            mSelectorViewVenueLayout ? mSelectorViewVenueLayout->getBuildingAtIndex(index) : nullptr;
        if (listed && shown && listed->getMId() == shown->getMId()) {
            // Floors are compared by pointer, which works because the listed building and the
            // venue lookup refer to the same floor objects. If the current floor is not in the
            // list, the table stays where it is.
            const auto& floors = listed->getMFloors();
            for (size_t row = 0; row < floors.size(); ++row) {
                if (floors[row] == shownFloor) {
                    scrollToRowOfTableView(static_cast<int64_t>(row), *table);
                    break;
                }
            }
        } else {
            scrollToBottomOfTableView(*table);
        }
    }
}

namespace {

// The tables are read through their data source and have one section that matters here, number 0.
// A table without a data source counts as empty, which makes both scroll methods return early.
int64_t rowsOf(platform::TableView& table)
{
    const std::shared_ptr<platform::TableViewDataSource> dataSource = table.getDataSource();
    return dataSource ? dataSource->numberOfRowsInSection(table, 0) : 0;
}

} // namespace

// A single row has nowhere to scroll to. The layout must precede the scrolling, because centring a
// row depends on the table's final height.
void ZQRSelectorView::scrollToRowOfTableView(int64_t row, platform::TableView& table)
{
    if (rowsOf(table) <= 1)
        return;
    layoutSuperview();
    table.scrollToRowAtIndexPath({0, row}, platform::TableView::ScrollPosition::eMiddle, false);
}

// An empty table has to be turned away, since rows - 1 would ask for row -1. One row is allowed
// here, unlike in scrollToRowOfTableView.
void ZQRSelectorView::scrollToBottomOfTableView(platform::TableView& table)
{
    const int64_t rows = rowsOf(table);
    if (rows < 1)
        return;
    layoutSuperview();
    table.scrollToRowAtIndexPath({0, rows - 1}, platform::TableView::ScrollPosition::eBottom, false);
}

// Changes page first and lets updateScrollView derive the offset from it. While the strip moves,
// scrollViewDidScroll reads page back from the offset, so halfway between two pages it can briefly
// name the lower one.
void ZQRSelectorView::previousBuilding()
{
    if (page >= 1) {
        --page;
        updateScrollView(true);
    }
}

// The count is signed, so with no buildings the limit is -1 and page 0 stays where it is.
void ZQRSelectorView::nextBuilding()
{
    const int64_t count = buildingAdapter ? buildingAdapter->getCount() : 0;
    if (page < count - 1) {
        ++page;
        updateScrollView(true);
    }
}

// Page offsets are multiples of the strip's width, so a new width needs a new offset for the same
// page: page 2 rests at 780 when the strip is 390 wide and at 1688 when it is 844.
void ZQRSelectorView::didRotate()
{
    updateScrollView(true);
}

void ZQRSelectorView::scrollViewDidScroll(platform::ScrollView& scrollView)
{
    // The page is read from the building strip even if the floor row is the one that moved. The
    // offset copied below makes the strip report in its turn, and that call reads the new
    // position.
    page = getPageFromScrollView();
    updateFloorScrollViewHeightConstraintDynamic();
    // Only a real change: each row's move tells the other, which must not answer back for ever.
    if (&scrollView == buildingScrollView.get()) {
        // With the offsets equal the exchange ends: the dragged row moves the other, the other
        // reports back, finds no difference and sets nothing.
        if (floorTableScrollView->getContentOffset() != scrollView.getContentOffset())
            floorTableScrollView->setContentOffset(scrollView.getContentOffset());
    } else if (&scrollView == floorTableScrollView.get()) {
        if (buildingScrollView->getContentOffset() != scrollView.getContentOffset())
            buildingScrollView->setContentOffset(scrollView.getContentOffset());
    }
}

// The swipe has come to rest, so the dots and the buttons, which are left alone during the
// movement, are now brought up to date.
void ZQRSelectorView::scrollViewDidEndDecelerating(platform::ScrollView&)
{
    page = getPageFromScrollView();
    pageControl->setCurrentPage(static_cast<int>(page));
    // Sets the offset once more without animation, exactly on the page, which removes any
    // remainder and hides the button that no longer leads anywhere.
    updateScrollView(false);
}
