/*
 * Shows turn-by-turn instructions on a map as a header of swipeable pages, with a list that slides
 * down from behind it and a message that covers the header while a route is being built. Signals
 * drive it: a display request shows the message, generated instructions rebuild pages and rows,
 * and the ready signal fades the message out and opens the view for instruction changes. User
 * actions never move the current index themselves; they post a request, and the view follows when
 * an instruction signal comes back. The views come from an interface file built in code here, and
 * callbacks reach the component through a weak pointer that expires with it.
 */
#include "sdk/navigation/ZQRNavigationView.h"

#include "framework/ZQRMapView.h"
#include "platform/animation/ViewAnimation.h"
#include "platform/controls/ActivityIndicatorView.h"
#include "platform/controls/Button.h"
#include "platform/controls/ProgressView.h"
#include "platform/controls/TextView.h"
#include "platform/gestures/PanGestureRecognizer.h"
#include "platform/gestures/TapGestureRecognizer.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/layout/VisualFormat.h"
#include "platform/runtime/Application.h"
#include "platform/tables/TableView.h"
#include "platform/tables/TableViewCell.h"
#include "platform/views/ImageView.h"
#include "platform/views/InterfaceFiles.h"
#include "platform/views/Label.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/interaction/ZQRDeviceOrientationSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/navigation/ZQRInstructionIndex.h"
#include "sdk/navigation/ZQRInstructionRequestSignal.h"
#include "sdk/navigation/ZQRInstructionSignal.h"
#include "sdk/navigation/ZQRInstructionView.h"
#include "sdk/navigation/ZQRInstructionsGeneratedSignal.h"
#include "sdk/navigation/ZQRNavigationController.h"
#include "sdk/navigation/ZQRNavigationDisplayReadySignal.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/views/ZQRDragIndicatorView.h"
#include "sdk/views/ZQRElevation.h"
#include "sdk/views/ZQRPassThroughView.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

using platform::Color;
using platform::InterfaceBuilder;
using platform::InterfaceFiles;
using platform::InterfaceOwner;
using platform::LayoutConstraint;
using platform::Rect;
using platform::View;

namespace {

constexpr const char* mscNavigationBackImage = "icon_arrow_left";
constexpr const char* mscNavigationForwardImage = "icon_arrow_right";
constexpr const char* mscNavigationGeneratingKey = "NavigationView.GeneratingRoute";
constexpr const char* mscNavigationRegeneratingKey = "NavigationView.RegeneratingRoute";

// The two buttons take their width from the pages, so in a 320 wide header the pages get 320 - 2 *
// 44 = 232.
constexpr double mscNavigationButtonWidth = 44.0;
constexpr double mscNavigationProgressMargin = 8.0;
constexpr double mscNavigationBorderWidth = 1.0;
constexpr double mscNavigationSpinnerMargin = 16.0;
constexpr double mscNavigationGeneratingTextHeight = 24.0;

// A colour the theme does not give comes out clear.
Color navigationColour(const std::optional<Color>& colour)
{
    return colour.value_or(Color{0.0, 0.0, 0.0, 0.0});
}

// Hands back the same pointer with its concrete type, so creation and preparation fit in one
// expression. Autoresizing translation is off because it would add constraints of its own that
// conflict with the explicit ones activated below.
template <class Kind> std::shared_ptr<Kind> navigationPlaced(std::shared_ptr<Kind> view)
{
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

std::shared_ptr<View> navigationPlain()
{
    return navigationPlaced(std::make_shared<View>(Rect{}));
}

// The navigation view's file: the list (table over the drag bar) behind the header (pages between the back
// and forward buttons, progress bar under them), and the message shown while a navigation is built over
// both. The three constraints the component moves are its own, made after the load.
std::vector<std::shared_ptr<View>> buildNavigationView(InterfaceBuilder& builder)
{
    auto root = std::make_shared<ZQRPassThroughView>(Rect{{0, 0}, {320, 240}});
    root->setAccessibilityIdentifier("zqr.navigation");

    // The order in which list, header and message are added to the root decides what covers what:
    // later ones lie on top. The list can therefore slide up behind the header, and the message
    // hides the header without moving it.
    auto list = navigationPlain();
    list->setAccessibilityIdentifier("zqr.navigation.list");
    auto table = navigationPlaced(std::make_shared<platform::TableView>());
    table->setAccessibilityIdentifier("zqr.navigation.table");
    table->setRowHeight(ZQRNavigationView::mscRowHeight);
    auto dragBar = navigationPlain();
    dragBar->setAccessibilityIdentifier("zqr.navigation.dragBar");
    auto indicator = navigationPlaced(std::make_shared<ZQRDragIndicatorView>());
    auto listBorder = navigationPlain();
    list->addSubview(table);
    list->addSubview(dragBar);
    list->addSubview(listBorder);
    dragBar->addSubview(indicator);

    auto header = navigationPlain();
    header->setAccessibilityIdentifier("zqr.navigation.header");
    auto pages = navigationPlaced(std::make_shared<platform::ScrollView>(Rect{}));
    pages->setAccessibilityIdentifier("zqr.navigation.pages");
    pages->setPagingEnabled(true);
    pages->setDirectionalLockEnabled(true);
    pages->setShowsHorizontalScrollIndicator(false);
    pages->setShowsVerticalScrollIndicator(false);
    auto back = navigationPlaced(std::make_shared<platform::Button>());
    back->setAccessibilityIdentifier("zqr.navigation.back");
    auto forward = navigationPlaced(std::make_shared<platform::Button>());
    forward->setAccessibilityIdentifier("zqr.navigation.forward");
    auto progress = navigationPlaced(std::make_shared<platform::ProgressView>());
    progress->setAccessibilityIdentifier("zqr.navigation.progress");
    auto headerBorder = navigationPlain();
    for (const std::shared_ptr<View>& view :
         std::vector<std::shared_ptr<View>>{pages, back, forward, progress, headerBorder})
        header->addSubview(view);

    auto generating = navigationPlain();
    generating->setAccessibilityIdentifier("zqr.navigation.generating");
    auto generatingText = navigationPlaced(std::make_shared<platform::TextView>());
    generatingText->setFontSize(16);
    auto spinner = navigationPlaced(std::make_shared<platform::ActivityIndicatorView>());
    // The spinner is started once here and keeps turning; showing or hiding the message only
    // changes the view around it.
    spinner->setHidesWhenStopped(false);
    spinner->startAnimating();
    auto generatingBorder = navigationPlain();
    generating->addSubview(spinner);
    generating->addSubview(generatingText);
    generating->addSubview(generatingBorder);

    root->addSubview(list);
    root->addSubview(header);
    root->addSubview(generating);

    const double headerHeight = ZQRNavigationView::mscHeaderHeight;
    const double dragBarHeight = ZQRNavigationView::mscDragBarHeight;
    // The header is filled from the bottom up: border on the bottom edge, progress bar 8 above it,
    // pages 8 above the bar and up to the top. Offsets that move an edge up or left are negative,
    // since y grows downwards. The message text starts 16 * 0.75 = 12 after the spinner. The
    // header's top and the list's top and height are left open on purpose; load() supplies them,
    // and until then the layout is incomplete.
    LayoutConstraint::activate({
        list->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        list->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        table->topAnchor().constraintEqualTo(list->topAnchor()),
        table->leadingAnchor().constraintEqualTo(list->leadingAnchor()),
        table->trailingAnchor().constraintEqualTo(list->trailingAnchor()),
        table->bottomAnchor().constraintEqualTo(dragBar->topAnchor()),
        dragBar->leadingAnchor().constraintEqualTo(list->leadingAnchor()),
        dragBar->trailingAnchor().constraintEqualTo(list->trailingAnchor()),
        dragBar->bottomAnchor().constraintEqualTo(list->bottomAnchor()),
        dragBar->heightAnchor().constraintEqualToConstant(dragBarHeight),
        indicator->centerXAnchor().constraintEqualTo(dragBar->centerXAnchor()),
        indicator->centerYAnchor().constraintEqualTo(dragBar->centerYAnchor()),
        listBorder->leadingAnchor().constraintEqualTo(list->leadingAnchor()),
        listBorder->trailingAnchor().constraintEqualTo(list->trailingAnchor()),
        listBorder->bottomAnchor().constraintEqualTo(list->bottomAnchor()),
        listBorder->heightAnchor().constraintEqualToConstant(mscNavigationBorderWidth),

        header->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        header->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        header->heightAnchor().constraintEqualToConstant(headerHeight),
        back->leadingAnchor().constraintEqualTo(header->leadingAnchor()),
        back->widthAnchor().constraintEqualToConstant(mscNavigationButtonWidth),
        back->heightAnchor().constraintEqualToConstant(mscNavigationButtonWidth),
        back->centerYAnchor().constraintEqualTo(pages->centerYAnchor()),
        forward->trailingAnchor().constraintEqualTo(header->trailingAnchor()),
        forward->widthAnchor().constraintEqualToConstant(mscNavigationButtonWidth),
        forward->heightAnchor().constraintEqualToConstant(mscNavigationButtonWidth),
        forward->centerYAnchor().constraintEqualTo(pages->centerYAnchor()),
        pages->topAnchor().constraintEqualTo(header->topAnchor()),
        pages->leadingAnchor().constraintEqualTo(back->trailingAnchor()),
        pages->trailingAnchor().constraintEqualTo(forward->leadingAnchor()),
        pages->bottomAnchor().constraintEqualTo(progress->topAnchor(), -mscNavigationProgressMargin),
        progress->leadingAnchor().constraintEqualTo(header->leadingAnchor(), mscNavigationProgressMargin),
        progress->trailingAnchor().constraintEqualTo(header->trailingAnchor(), -mscNavigationProgressMargin),
        progress->bottomAnchor().constraintEqualTo(headerBorder->topAnchor(), -mscNavigationProgressMargin),
        progress->heightAnchor().constraintEqualToConstant(platform::ProgressView::scHeight),
        headerBorder->leadingAnchor().constraintEqualTo(header->leadingAnchor()),
        headerBorder->trailingAnchor().constraintEqualTo(header->trailingAnchor()),
        headerBorder->bottomAnchor().constraintEqualTo(header->bottomAnchor()),
        headerBorder->heightAnchor().constraintEqualToConstant(mscNavigationBorderWidth),

        generating->topAnchor().constraintEqualTo(root->topAnchor()),
        generating->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        generating->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        generating->heightAnchor().constraintEqualToConstant(headerHeight),
        spinner->leadingAnchor().constraintEqualTo(generating->leadingAnchor(), mscNavigationSpinnerMargin),
        spinner->centerYAnchor().constraintEqualTo(generating->centerYAnchor()),
        generatingText->leadingAnchor().constraintEqualTo(spinner->trailingAnchor(),
                                                          mscNavigationSpinnerMargin * 0.75),
        generatingText->trailingAnchor().constraintEqualTo(generating->trailingAnchor(),
                                                           -mscNavigationSpinnerMargin),
        generatingText->centerYAnchor().constraintEqualTo(generating->centerYAnchor()),
        generatingText->heightAnchor().constraintEqualToConstant(mscNavigationGeneratingTextHeight),
        generatingBorder->leadingAnchor().constraintEqualTo(generating->leadingAnchor()),
        generatingBorder->trailingAnchor().constraintEqualTo(generating->trailingAnchor()),
        generatingBorder->bottomAnchor().constraintEqualTo(generating->bottomAnchor()),
        generatingBorder->heightAnchor().constraintEqualToConstant(mscNavigationBorderWidth),
    });

    // Outlets and actions are matched by these strings, so each name must be the same as the one
    // load() gives to its InterfaceOwner. A name changed on one side only breaks the link without
    // a compile error.
    builder.connectOutlet("mNibContainerView", root);
    builder.connectOutlet("mInstructionView", header);
    builder.connectOutlet("mScrollView", pages);
    builder.connectOutlet("mBackButton", back);
    builder.connectOutlet("mForwardButton", forward);
    builder.connectOutlet("mProgressView", progress);
    builder.connectOutlet("mInstructionListView", list);
    builder.connectOutlet("mTableView", table);
    builder.connectOutlet("mDragIndicatorContainerView", dragBar);
    builder.connectOutlet("mDragIndicator", indicator);
    builder.connectOutlet("mInstructionViewBorder", headerBorder);
    builder.connectOutlet("mInstructionListViewBorder", listBorder);
    builder.connectOutlet("mGeneratingRouteView", generating);
    builder.connectOutlet("mGeneratingRouteTextView", generatingText);
    builder.connectOutlet("mGeneratingRouteActivityIndicatorView", spinner);
    builder.connectOutlet("mGeneratingRouteBorderView", generatingBorder);
    builder.connectAction("goBack:", back);
    builder.connectAction("goForward:", forward);
    return {root};
}

// Called both when the class is registered and when a component loads, so the view works whichever
// comes first. The once flag makes the later calls do nothing, even from several threads.
void registerNavigationViewFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InterfaceFiles::shared().registerFile(ZQRNavigationView::mscInterfaceFile, buildNavigationView);
    });
}

// A row: its instruction view fills the content.
class ZQRNavigationViewCell : public platform::TableViewCell
{
public:
    explicit ZQRNavigationViewCell(const std::string& reuseIdentifier) : platform::TableViewCell(reuseIdentifier)
    {
        // Rows show no highlight when touched.
        setSelectedBackgroundView(std::make_shared<View>(Rect{}));
    }
};

} // namespace

// All views are made here, so the handlers can run as soon as the component exists. If loading
// fails, construction still succeeds.
ZQRNavigationView::ZQRNavigationView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

// The scroll view and table are shared objects and may outlive the component, so they must stop
// calling it. The scroll view's delegate is cleared only if it is still this component, which
// leaves one set by someone else in place. Both pointers can be null when the interface file did
// not load.
ZQRNavigationView::~ZQRNavigationView()
{
    if (mTableView) {
        mTableView->setDelegate(nullptr);
        mTableView->setDataSource(nullptr);
    }
    if (mScrollView && mScrollView->getDelegate() == this)
        mScrollView->setDelegate(nullptr);
}

void ZQRNavigationView::registerClass(ZQRComponentRegistry& registry)
{
    // Both interface files are registered before the component type is, so that a component made
    // through the registry finds its own layout and that of its instruction views.
    registerNavigationViewFile();
    ZQRInstructionView::registerInterfaceFile();
    registry.add<ZQRNavigationView>()
        .handles(&ZQRNavigationView::handleNavigationDisplayRequest)
        .handles(&ZQRNavigationView::handleInstructionsGenerated)
        .handles(&ZQRNavigationView::handleNavigationDisplayReady)
        .handles(&ZQRNavigationView::handleInstruction)
        .handles(&ZQRNavigationView::handleMapRequest)
        .handles(&ZQRNavigationView::handleThemeUpdated)
        .handles(&ZQRNavigationView::handleDeviceOrientation);
}

void ZQRNavigationView::load()
{
    // mSelf owns only a small heap cell holding the this pointer, not the component. Callbacks
    // keep a weak pointer to that cell and lock it before use; once the component and its mSelf
    // are gone the lock fails and the callback does nothing. A callback that captured this
    // directly would be left with a dangling pointer.
    mSelf = std::make_shared<ZQRNavigationView*>(this);
    const std::weak_ptr<ZQRNavigationView*> self = mSelf;
    registerNavigationViewFile();

    // The outlets are bound to the members themselves, so loading the file fills them in. All must
    // be added before load() is called.
    InterfaceOwner owner;
    owner.addOutlet("mNibContainerView", mNibContainerView);
    owner.addOutlet("mInstructionView", mInstructionView);
    owner.addOutlet("mScrollView", mScrollView);
    owner.addOutlet("mBackButton", mBackButton);
    owner.addOutlet("mForwardButton", mForwardButton);
    owner.addOutlet("mProgressView", mProgressView);
    owner.addOutlet("mInstructionListView", mInstructionListView);
    owner.addOutlet("mTableView", mTableView);
    owner.addOutlet("mDragIndicatorContainerView", mDragIndicatorContainerView);
    owner.addOutlet("mDragIndicator", mDragIndicator);
    owner.addOutlet("mInstructionViewBorder", mInstructionViewBorder);
    owner.addOutlet("mInstructionListViewBorder", mInstructionListViewBorder);
    owner.addOutlet("mGeneratingRouteView", mGeneratingRouteView);
    owner.addOutlet("mGeneratingRouteTextView", mGeneratingRouteTextView);
    owner.addOutlet("mGeneratingRouteActivityIndicatorView", mGeneratingRouteActivityIndicatorView);
    owner.addOutlet("mGeneratingRouteBorderView", mGeneratingRouteBorderView);
    owner.addAction("goBack:", [self](View&) {
        if (const std::shared_ptr<ZQRNavigationView*> component = self.lock())
            (*component)->goBack();
    });
    owner.addAction("goForward:", [self](View&) {
        if (const std::shared_ptr<ZQRNavigationView*> component = self.lock())
            (*component)->goForward();
    });
    std::string error;
    const auto views = InterfaceFiles::shared().load(mscInterfaceFile, owner, error);
    if (!views || !mNibContainerView) {
        // Without its file the component stays an empty container: every handler below checks for its views.
        std::cerr << "ZQRNavigationView: cannot load " << mscInterfaceFile << ": " << error << std::endl;
        // The outlet may already be filled although the load as a whole failed. Clearing it makes
        // a null container the one sign of failure that the handlers test.
        mNibContainerView.reset();
        return;
    }
    setContainerView(mNibContainerView);
    for (const std::shared_ptr<View>& view : mNibContainerView->getSubviews())
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    View& root = *mNibContainerView;
    // The closed list has a negative top and reaches above the container. Clipping cuts that part
    // off, otherwise the rows would be drawn over whatever lies above.
    root.setClipsToBounds(true);
    root.setAlpha(mscAlpha);

    // The constraints the list's positions move.
    mInstructionViewTopConstraint = mInstructionView->topAnchor().constraintEqualTo(root.topAnchor());
    mInstructionListViewTopConstraint = mInstructionListView->topAnchor().constraintEqualTo(root.topAnchor());
    mInstructionListViewHeightConstraint =
        mInstructionListView->heightAnchor().constraintEqualToConstant(mscHeaderHeight * 2 + mscDragBarHeight);
    LayoutConstraint::activate(
        {mInstructionViewTopConstraint, mInstructionListViewTopConstraint, mInstructionListViewHeightConstraint});

    mPanRecognizer = std::make_shared<platform::PanGestureRecognizer>();
    // The recogniser passed in is mPanRecognizer, the only one this target is added to, which is
    // what makes the downcast valid.
    mPanRecognizer->addTarget(this, [self](platform::GestureRecognizer& recognizer) {
        if (const std::shared_ptr<ZQRNavigationView*> component = self.lock())
            (*component)->handlePan(static_cast<platform::PanGestureRecognizer&>(recognizer));
    });
    mInstructionListView->addGestureRecognizer(mPanRecognizer);
    mDragBarTap = std::make_shared<platform::TapGestureRecognizer>();
    // A recogniser can report several states for one gesture; acting only on the ended state makes
    // one tap toggle the list once.
    mDragBarTap->addTarget(this, [self](platform::GestureRecognizer& recognizer) {
        const std::shared_ptr<ZQRNavigationView*> component = self.lock();
        if (component && recognizer.getState() == platform::GestureRecognizer::State::eEnded)
            (*component)->handleSingleTapOnDragBar();
    });
    mDragIndicatorContainerView->addGestureRecognizer(mDragBarTap);

    mInstructionViewScrollArray.clear();
    mInstructionViewTableArray.clear();
    mInstructions.clear();
    mScrollView->setDelegate(this);
    // The table makes cells with this factory for the identifier that cellForRowAtIndexPath() asks
    // for, so both must use mscCellIdentifier.
    mTableView->registerCellClass(mscCellIdentifier, [](const std::string& identifier) {
        return std::make_shared<ZQRNavigationViewCell>(identifier);
    });
    // The aliasing constructor gives a shared pointer that points at the component but counts
    // references on mSelf's cell. Releasing it never deletes the component, and a copy held
    // elsewhere does not keep the component alive, which is why the destructor clears both.
    mTableView->setDelegate(std::shared_ptr<platform::TableViewDelegate>(mSelf, this));
    mTableView->setDataSource(std::shared_ptr<platform::TableViewDataSource>(mSelf, this));

    mGeneratingRouteTextView->setText(ZQRMapView::localizedString(mscNavigationGeneratingKey, ""));
}

// Applies changed constraint constants to the frames at once. Layout starts at the map view if the
// container lies inside it, else at the superview, and at the container itself if it has none.
// Callers must have checked that mNibContainerView is set, because it is dereferenced here.
void ZQRNavigationView::layoutMapView()
{
    View* mapView = getMapView();
    if (!mapView || !isInside(*mNibContainerView, mapView))
        mapView = mNibContainerView->getSuperview();
    (mapView ? *mapView : *mNibContainerView).layoutIfNeeded();
}

// Signals.

void ZQRNavigationView::handleNavigationDisplayRequest(const ZQRNavigationDisplayRequestSignal& signal)
{
    if (!mNibContainerView)
        return;
    // The flag must be read before it is cleared: if a navigation was already on display, the
    // message says the route is being regenerated, otherwise that it is being generated. Clearing
    // it afterwards makes handleInstruction() ignore signals until the new display is ready.
    showGeneratingInstructionsView(mIsNavigationReady);
    mIsNavigationReady = false;
    // This is the starting index for the new navigation. It stays in force at the ready signal
    // unless the controller then reports a valid one.
    mInstructionIndex = signal.getMInstructionIndex();
}

void ZQRNavigationView::handleInstructionsGenerated(const ZQRInstructionsGeneratedSignal& signal)
{
    // The instructions are stored even when there are no views.
    mInstructions = signal.getMInstructions();
    if (mNibContainerView)
        updateScrollAndListViews();
}

void ZQRNavigationView::handleNavigationDisplayReady(const ZQRNavigationDisplayReadySignal&)
{
    if (!mNibContainerView)
        return;
    // The flag is set right after the fade starts, since the fade's completion reads it to decide
    // whether a fade that was cut short may still reveal the header.
    hideGeneratingInstructionsView();
    mIsNavigationReady = true;
    // The controller may have moved on while the display was built; the view starts where it is.
    const auto controller =
        std::dynamic_pointer_cast<ZQRNavigationController>(getTopLevelComponent("navigationController"));
    // The index is taken over only if the controller exists, has a current instruction and that
    // one lies inside the list. With 5 instructions, 4 is accepted and 5 is not; in the rejected
    // cases the requested index stays.
    if (controller && controller->getMCurrentInstructionIndex() != ZQRInstructionIndexNone &&
        controller->getMCurrentInstructionIndex() < mInstructions.size())
        mInstructionIndex = controller->getMCurrentInstructionIndex();
    updateBackAndForwardButtons();
    updateProgressView();
    // The first page is placed without animation, so the view does not visibly scroll through
    // earlier pages as it appears.
    updateScrollView(false);
}

void ZQRNavigationView::handleInstruction(const ZQRInstructionSignal& signal)
{
    // Signals that arrive while a display is being built are dropped; the ready handler reads the
    // controller's index instead, so the view still starts at the right place.
    if (!mIsNavigationReady || !mNibContainerView)
        return;
    mInstructionIndex = signal.getMInstructionIndex();
    updateBackAndForwardButtons();
    updateProgressView();
    updateScrollView();
}

// Drops the data of the old map and blocks instruction signals until the next display is ready.
// The existing pages and rows stay until the next rebuild, which is why the table counts its row
// views and not mInstructions.
void ZQRNavigationView::handleMapRequest(const ZQRMapRequestSignal&)
{
    mIsNavigationReady = false;
    mInstructions.clear();
}

void ZQRNavigationView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    // The loaders are looked up again on each theme change and locked at each use, with every user
    // of them coping with a null. They must be fetched before loadTheme() and updateTheme(), which
    // read them.
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    if (!mNibContainerView)
        return;
    loadTheme();
    updateTheme();
}

void ZQRNavigationView::handleDeviceOrientation(const ZQRDeviceOrientationSignal&)
{
    if (mNibContainerView)
        didRotate();
}

// User actions.

void ZQRNavigationView::requestInstruction(uint64_t index)
{
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRInstructionRequestSignal>(index), mapView);
}

void ZQRNavigationView::goBack()
{
    // Back from the first instruction wraps to an index the controller does not have, and ignores.
    requestInstruction(mInstructionIndex - 1);
}

void ZQRNavigationView::goForward()
{
    requestInstruction(mInstructionIndex + 1);
}

// Turns the resting position of a swipe into an instruction index by dividing the offset by the
// page width and cutting off the fraction. With pages 300 wide, an offset of 600 gives 2.
void ZQRNavigationView::scrollViewDidEndDecelerating(platform::ScrollView& scrollView)
{
    if (&scrollView != mScrollView.get())
        return;
    // Written as a negated test so that a NaN width is refused along with zero and negative ones,
    // before it is used as a divisor.
    const double width = scrollView.getBounds().size.width;
    if (!(width > 0.0))
        return;
    const double x = scrollView.getContentOffset().x;
    // Right to left, the first instruction is on the rightmost page. With 4 pages of 300 the
    // content is 1200 wide: offset 900 gives (1200 - 900 - 1) / 300 = 0.99, so index 0, and offset
    // 0 gives 3.99, so index 3. Without the - 1 these would come out as 1 and 4, one too high.
    // updateScrollView() does the reverse mapping.
    const double page = platform::Application::sharedApplication().isRightToLeft()
                            ? (scrollView.getContentSize().width - x - 1.0) / width
                            : x / width;
    // A page left of the content's start has no instruction.
    if (page < 0.0)
        return;
    requestInstruction(static_cast<uint64_t>(page));
}

void ZQRNavigationView::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    if (indexPath.mRow < 0)
        return;
    // Rows and instructions share the same numbering, so the row is the index to ask for. The list
    // then closes to bring the header with the chosen page back.
    requestInstruction(static_cast<uint64_t>(indexPath.mRow));
    displayInstuctionViewList(false, true);
    table.deselectRowAtIndexPath(indexPath, false);
}

// Top constant of the closed list, at which only the drag bar shows below the header. With a
// header of 80, a drag bar of 20 and a list of 320 it is 80 + 20 - 320 = -220, which puts the
// list's bottom edge at 100. It is computed from frames, so a layout pass must have run after any
// change of height.
double ZQRNavigationView::getListLimit() const
{
    return mInstructionView->getFrame().size.height + mDragIndicatorContainerView->getFrame().size.height -
           mInstructionListView->getFrame().size.height;
}

// Moves list and header in opposite directions while the finger drags. Closed means list at the
// limit and header at 0; open means the reverse, so the two constants always add up to the limit.
// With a limit of -220, dragging down 30 from closed gives -190 for the list and -30 for the
// header.
void ZQRNavigationView::handlePan(platform::PanGestureRecognizer& recognizer)
{
    const View* parent = mNibContainerView->getSuperview();
    const double dy = recognizer.translationInView(parent).y;
    mInstructionListViewTopConstraint->setConstant(mInstructionListViewTopConstraint->getConstant() + dy);
    mInstructionViewTopConstraint->setConstant(mInstructionViewTopConstraint->getConstant() - dy);
    const double limit = getListLimit();
    // At either end both constants are set together, so that an overshoot does not leave one of
    // them off and break their fixed sum.
    if (mInstructionListViewTopConstraint->getConstant() > 0.0) {
        mInstructionListViewTopConstraint->setConstant(0.0);
        mInstructionViewTopConstraint->setConstant(limit);
    } else if (mInstructionListViewTopConstraint->getConstant() < limit) {
        mInstructionListViewTopConstraint->setConstant(limit);
        mInstructionViewTopConstraint->setConstant(0.0);
    }
    // Resetting the translation makes the next call report only the movement since this one.
    // Without it the whole distance would be added again on every call and the list would run
    // ahead of the finger.
    recognizer.setTranslation({0.0, 0.0}, parent);
    layoutMapView();
    // On release the list snaps to one end by the direction of the movement, not by its position.
    // Downwards opens it, upwards closes it, and a release at rest, with velocity 0, opens it.
    if (recognizer.getState() == platform::GestureRecognizer::State::eEnded)
        displayInstuctionViewList(recognizer.velocityInView(parent).y >= 0.0, true);
}

void ZQRNavigationView::handleSingleTapOnDragBar()
{
    // The header's constant is exactly 0.0 when the list is closed, because that literal is
    // assigned and not computed, so comparing with == works. Any other value counts as open, and
    // the tap then closes the list.
    displayInstuctionViewList(mInstructionViewTopConstraint->getConstant() == 0.0, true);
}

// Puts the list into one of its two end positions. The header is hidden as soon as opening starts
// and shown as soon as closing starts; only the movement is animated.
void ZQRNavigationView::displayInstuctionViewList(bool expanded, bool animated)
{
    const double limit = getListLimit();
    if (expanded) {
        mInstructionListViewTopConstraint->setConstant(0.0);
        mInstructionListView->setHidden(false);
        mInstructionViewTopConstraint->setConstant(limit);
        mInstructionView->setHidden(true);
    } else {
        mInstructionListViewTopConstraint->setConstant(limit);
        mInstructionViewTopConstraint->setConstant(0.0);
        mInstructionView->setHidden(false);
    }
    if (!animated) {
        layoutMapView();
        return;
    }
    const std::weak_ptr<ZQRNavigationView*> self = mSelf;
    // The constants have already changed; it is the layout pass inside the animation block that
    // moves the frames, and this makes the change gradual. A layout run before this point would
    // make the list jump.
    platform::ViewAnimation::animate(mscListAnimationSeconds, 0.0, [self] {
        if (const std::shared_ptr<ZQRNavigationView*> component = self.lock())
            (*component)->layoutMapView();
    });
}

// The generating message.

void ZQRNavigationView::showGeneratingInstructionsView(bool regenerating)
{
    mInstructionView->setHidden(true);
    mInstructionListView->setHidden(true);
    mGeneratingRouteTextView->setText(
        ZQRMapView::localizedString(regenerating ? mscNavigationRegeneratingKey : mscNavigationGeneratingKey, ""));
    // Ends a fade still under way first: its completion runs now, not over the message shown below.
    platform::ViewAnimation::removeAllAnimations(*mGeneratingRouteView);
    mGeneratingRouteView->setHidden(false);
    // An earlier fade leaves the alpha at 0, so unhiding alone would show nothing.
    mGeneratingRouteView->setAlpha(1.0);
}

// Swaps the message for the instructions in two steps: the list becomes visible at once, the
// header only after the message has faded out. Both closures go through the weak pointer, because
// the component may be destroyed during the fade.
void ZQRNavigationView::hideGeneratingInstructionsView()
{
    mInstructionListView->setHidden(false);
    const std::weak_ptr<ZQRNavigationView*> self = mSelf;
    platform::ViewAnimation::animate(
        mscGeneratingFadeSeconds,
        [self] {
            if (const std::shared_ptr<ZQRNavigationView*> component = self.lock())
                (*component)->mGeneratingRouteView->setAlpha(0.0);
        },
        [self](bool finished) {
            const std::shared_ptr<ZQRNavigationView*> component = self.lock();
            // A fade cut short still ends in the header while the display is ready: the message must not stay
            // over it, invisible, with the header hidden.
            if (!component || !(finished || (*component)->mIsNavigationReady))
                return;
            (*component)->mGeneratingRouteView->setHidden(true);
            (*component)->mInstructionView->setHidden(false);
        });
}

// Pages and rows.

void ZQRNavigationView::resetNavigationView()
{
    mScrollView->setContentOffset({0.0, 0.0});
    for (const auto* views : {&mInstructionViewScrollArray, &mInstructionViewTableArray})
        for (const std::shared_ptr<ZQRInstructionView>& view : *views)
            view->removeFromSuperview();
    mInstructionViewScrollArray.clear();
    mInstructionViewTableArray.clear();
}

// Builds one page or row from an instruction. Returns null if the view cannot be made, and callers
// skip it. Without a theme the view keeps its own colours and still gets its text.
std::shared_ptr<ZQRInstructionView> ZQRNavigationView::makeInstructionView(const ZQRInstruction& instruction)
{
    std::shared_ptr<ZQRInstructionView> view = ZQRInstructionView::make();
    if (!view)
        return nullptr;
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    if (theme) {
        view->getMDescription()->setTextColor(navigationColour(theme->textColorPrimary()));
        view->setBackgroundColor(navigationColour(theme->colorPrimaryLight()));
    }
    view->getMDescription()->setText(instruction.getMText());
    requestIcon(instruction, view);
    return view;
}

void ZQRNavigationView::requestIcon(const ZQRInstruction& instruction,
                                    const std::shared_ptr<ZQRInstructionView>& view)
{
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
    if (!theme || !resources || !instruction.getMIconResourcePath() || !view)
        return;
    // The image may arrive after the pages have been rebuilt. The weak pointer lets a discarded
    // view go, and its late icon is ignored; a null image leaves the present icon unchanged.
    const std::weak_ptr<ZQRInstructionView> weakView = view;
    resources->getImage(*instruction.getMIconResourcePath(), navigationColour(theme->colorAccentInverse()),
                        navigationColour(theme->colorAccent()), navigationColour(theme->colorAccentInverse()),
                        [weakView](const ZQRResourceManager::ImagePtr& image) {
                            if (const std::shared_ptr<ZQRInstructionView> target = weakView.lock();
                                target && image)
                                target->getMIcon()->setImage(*image);
                        });
}

// Rebuilds all pages and rows from mInstructions, fits the list's height to its content and ends
// with the list closed. It also returns the pages to the start, so callers that need the current
// page must call updateScrollView() afterwards.
void ZQRNavigationView::updateScrollAndListViews()
{
    updateBackAndForwardButtons();
    resetNavigationView();
    updateProgressView();
    if (mInstructions.empty()) {
        // The row array is empty by now, so reloading removes the old rows from the table.
        mTableView->reloadData();
        return;
    }
    // Each instruction gets two views, one for the list and one for the pages, because a view can
    // have only one parent at a time.
    for (const ZQRInstruction& instruction : mInstructions)
        if (std::shared_ptr<ZQRInstructionView> row = makeInstructionView(instruction))
            mInstructionViewTableArray.push_back(std::move(row));
    for (const ZQRInstruction& instruction : mInstructions) {
        if (std::shared_ptr<ZQRInstructionView> page = makeInstructionView(instruction)) {
            mScrollView->addSubview(page);
            mInstructionViewScrollArray.push_back(std::move(page));
        }
    }

    std::map<std::string, View*> names{{"parent", mScrollView.get()}};
    // Builds one horizontal chain of pages, each as wide as the scroll view. Two pages give
    // H:|[v0(==parent)][v1(==parent)]|. Being tied to both edges, the chain also sets the content
    // width, here twice the scroll view's width.
    std::string strip = "H:|";
    for (size_t index = 0; index < mInstructionViewScrollArray.size(); ++index) {
        // Large enough for the letter, the 20 digits of the largest 64-bit index and the closing
        // zero, 22 characters in all.
        char name[24];
        std::snprintf(name, sizeof name, "v%zu", index);
        names[name] = mInstructionViewScrollArray[index].get();
        strip += "[" + std::string(name) + "(==parent)]";
    }
    strip += "|";
    for (size_t index = 0; index < mInstructionViewScrollArray.size(); ++index) {
        char name[24];
        std::snprintf(name, sizeof name, "v%zu", index);
        LayoutConstraint::activate(
            platform::constraintsWithVisualFormat("V:|[" + std::string(name) + "(==parent)]|", names));
    }
    // With no pages the string would be H:||, which describes no view, so it is not used.
    if (!mInstructionViewScrollArray.empty())
        LayoutConstraint::activate(platform::constraintsWithVisualFormat(strip, names));

    mTableView->reloadData();
    mTableView->setNeedsLayout();
    // The table must be laid out before its content height is read, or the height would not yet
    // reflect the new rows.
    mTableView->layoutIfNeeded();
    const double content = mTableView->getContentHeight();
    const double header = mInstructionView->getFrame().size.height;
    // The list body is at least two headers high, so the closed position lies at least one header
    // height above the open one and there is always some way to slide. With a header of 80 and a
    // drag bar of 20, content of 60 gives a list of 160 + 20 = 180, and content of 300 gives 320.
    const double body = content > header * 2.0 ? content : header * 2.0;
    mInstructionListViewHeightConstraint->setConstant(body + mDragIndicatorContainerView->getFrame().size.height);

    // Layout has to come first, because the closed position is worked out from the list's frame
    // and the new height reaches that frame only through a layout pass.
    layoutMapView();
    displayInstuctionViewList(false, false);
}

void ZQRNavigationView::updateBackAndForwardButtons()
{
    mBackButton->setHidden(mInstructionIndex == 0);
    // On the last of 4 instructions, 3 + 1 == 4 hides the button. Adding on the left avoids size()
    // - 1, which would wrap to a huge number for an empty list.
    mForwardButton->setHidden(mInstructionIndex + 1 == mInstructions.size());
}

void ZQRNavigationView::updateProgressView()
{
    // Without instructions the bar stays empty.
    mProgressView->setProgress(mInstructions.empty() ? 0.0f
                                                     : static_cast<float>(mInstructionIndex) /
                                                           static_cast<float>(mInstructions.size()));
}

// Scrolls to the page of the current instruction. An index outside the list, which includes every
// index when the list is empty, leaves the position alone and also keeps the subtraction below
// from wrapping.
void ZQRNavigationView::updateScrollView(bool animated)
{
    const uint64_t count = mInstructions.size();
    if (mInstructionIndex >= count)
        return;
    // Right to left, the order of pages is mirrored: with 4 instructions, index 0 is page 3, and
    // pages of 300 put it at offset 900.
    const uint64_t page = platform::Application::sharedApplication().isRightToLeft()
                              ? count - 1 - mInstructionIndex
                              : mInstructionIndex;
    const platform::Size size = mScrollView->getFrame().size;
    mScrollView->scrollRectToVisible({{static_cast<double>(page) * size.width, 0.0}, size}, animated);
}

// Page widths and list height depend on the size of the view, so everything is rebuilt. The page
// is restored last, because the rebuild sets the scroll offset back to 0.
void ZQRNavigationView::didRotate()
{
    updateProgressView();
    updateScrollAndListViews();
    updateScrollView();
}

// Theme.

void ZQRNavigationView::loadTheme()
{
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    if (!theme)
        return;
    const Color light = navigationColour(theme->colorPrimaryLight());
    // The cast gives all entries of the braced list the same type, View*, which the loop needs to
    // deduce the type of the list.
    for (View* view :
         {mInstructionView.get(), static_cast<View*>(mScrollView.get()), mInstructionListView.get(),
          mInstructionViewBorder.get(), mInstructionListViewBorder.get(), mDragIndicatorContainerView.get()})
        view->setBackgroundColor(light);
    mDragIndicator->setBackgroundColor(navigationColour(theme->buttonColorDisabled()));
    mProgressView->setProgressTintColor(navigationColour(theme->textColorSecondary()));
    mProgressView->setTrackTintColor(navigationColour(theme->colorAccent()));
    mTableView->setBackgroundColor(light);
    mGeneratingRouteView->setBackgroundColor(light);
    mGeneratingRouteTextView->setTextColor(navigationColour(theme->textColorPrimary()));
    mGeneratingRouteActivityIndicatorView->setColor(navigationColour(theme->textColorPrimary()));
    mGeneratingRouteBorderView->setBackgroundColor(navigationColour(theme->colorPrimaryDark()));
    ZQRElevation::setElevation(*mNibContainerView, mscElevation);
    // Clipping is set again after the elevation call, since the closed list relies on it to stay
    // cut off at the top edge.
    mNibContainerView->setClipsToBounds(true);

    const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
    if (!resources)
        return;
    for (const auto& [name, button] :
         {std::pair{mscNavigationBackImage, mBackButton}, std::pair{mscNavigationForwardImage, mForwardButton}}) {
        // The request must not keep the button alive, so it holds a weak pointer and drops an
        // image that arrives after the button is gone.
        const std::weak_ptr<platform::Button> weakButton = button;
        resources->getImage(name, navigationColour(theme->colorAccentInverse()),
                            navigationColour(theme->colorAccent()), navigationColour(theme->textColorSecondary()),
                            [weakButton](const ZQRResourceManager::ImagePtr& image) {
                                if (const std::shared_ptr<platform::Button> target = weakButton.lock();
                                    target && image)
                                    target->setImage(*image, platform::Button::State::eNormal);
                            });
    }
}

// Asks again for the icons of the pages and rows that already exist, because icons are requested
// in theme colours. The size checks are needed since either array can be shorter than the list of
// instructions when a view could not be made.
void ZQRNavigationView::updateTheme()
{
    for (size_t index = 0; index < mInstructions.size(); ++index) {
        if (index < mInstructionViewScrollArray.size())
            requestIcon(mInstructions[index], mInstructionViewScrollArray[index]);
        if (index < mInstructionViewTableArray.size())
            requestIcon(mInstructions[index], mInstructionViewTableArray[index]);
    }
}

// The table.

int64_t ZQRNavigationView::numberOfRowsInSection(platform::TableView&, int64_t)
{
    return static_cast<int64_t>(mInstructionViewTableArray.size());
}

std::shared_ptr<platform::TableViewCell>
ZQRNavigationView::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    const std::shared_ptr<platform::TableViewCell> cell = table.dequeueReusableCell(mscCellIdentifier);
    if (!cell || indexPath.mRow < 0 || static_cast<size_t>(indexPath.mRow) >= mInstructionViewTableArray.size())
        return cell;
    View& content = cell->getContentView();
    // A reused cell still holds the row it showed before.
    for (const std::shared_ptr<View>& shown : std::vector<std::shared_ptr<View>>(content.getSubviews()))
        shown->removeFromSuperview();
    const std::shared_ptr<ZQRInstructionView>& row =
        mInstructionViewTableArray[static_cast<size_t>(indexPath.mRow)];
    content.addSubview(row);
    const std::map<std::string, View*> names{{"view", row.get()}};
    // The row is pinned to all four edges of the cell's content and so takes its size from the
    // cell.
    LayoutConstraint::activate(platform::constraintsWithVisualFormat("H:|[view]|", names));
    LayoutConstraint::activate(platform::constraintsWithVisualFormat("V:|[view]|", names));
    cell->setAccessibilityIdentifier("zqr.navigation.row." + std::to_string(indexPath.mRow));
    return cell;
}

void ZQRNavigationView::willDisplayCell(platform::TableView&, platform::TableViewCell& cell,
                                        const platform::IndexPath&)
{
    // The background is set each time a cell is about to appear, so a reused cell takes the colour
    // of the current theme.
    if (const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock())
        cell.setBackgroundColor(navigationColour(theme->colorPrimaryLight()));
}

std::optional<double> ZQRNavigationView::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&)
{
    // The same constant that buildNavigationView() sets as the table's row height; change both
    // together through mscRowHeight.
    return mscRowHeight;
}
