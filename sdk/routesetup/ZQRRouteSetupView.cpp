/*
 * Runs the editor in which the user picks an origin and destinations, sees the computed route and
 * starts it. A view request fills mRouteRequest, from which the table's rows are drawn. Edits
 * change that request and lead to requestRouteIfPossible(), which posts a compute request; the
 * answer arrives later in handleComputeRouteFinish(). Tapping a row opens the place search, whose
 * answer edits the request and posts a new view request that this same editor picks up.
 * mReceiverID marks the set-up being served: handing back a route needs it set, and taking another
 * request needs it cleared.
 */
#include "sdk/routesetup/ZQRRouteSetupView.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRCategory.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "platform/controls/ActivityIndicatorView.h"
#include "platform/controls/Button.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/Application.h"
#include "platform/tables/TableView.h"
#include "platform/views/ImageView.h"
#include "platform/views/InterfaceFiles.h"
#include "platform/views/Label.h"
#include "routes/ZQRRouteResult.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/navigation/ZQRNavigationUtils.h"
#include "sdk/navigation/ZQRRouteComputer.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRComputeRouteRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewCell.h"
#include "sdk/routesetup/ZQRRouteSetupViewFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewRequestSignal.h"
#include "sdk/search/ZQRLocatePlaceFinishSignal.h"
#include "sdk/search/ZQRLocatePlaceRequestSignal.h"
#include "sdk/search/ZQRLocatePlaceViewCells.h"
#include "sdk/utilities/ZQRImage.h"
#include "sdk/utilities/ZQRUnitFormatter.h"

#include <iostream>
#include <mutex>

using platform::Button;
using platform::Color;
using platform::IndexPath;
using platform::InterfaceBuilder;
using platform::InterfaceFiles;
using platform::InterfaceOwner;
using platform::Label;
using platform::LayoutConstraint;
using platform::Rect;
using platform::TableView;
using platform::View;

namespace {

constexpr double mscSetupHeaderHeight = 56.0;
constexpr double mscSetupMargin = 16.0;
constexpr double mscSetupButtonHeight = 40.0;
constexpr double mscSetupStartHeight = 48.0;
constexpr double mscSetupStartCornerRadius = 15.0;
// Maneuver types that setupRouteViewIcon() turns into row icons: this one for the first row, the
// next for the last destination, the third for the destinations before it.
constexpr int32_t mscManeuverStart = 10;
constexpr int32_t mscManeuverEnd = 11;
constexpr int32_t mscManeuverWaypoint = 16;

// A colour the theme does not give comes out clear.
Color setupColour(const std::optional<Color>& colour)
{
    return colour.value_or(Color{0.0, 0.0, 0.0, 0.0});
}

// Views made here are placed by constraints alone. With the autoresizing translation left on,
// constraints derived from their empty frames would compete with those activated below.
template <class Kind> std::shared_ptr<Kind> setupPlaced(std::shared_ptr<Kind> view)
{
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// Labels take a fixed side, so the leading one has to be worked out from the application's
// direction: right in a right-to-left layout, left otherwise.
platform::TextStyle::Alignment setupLeadingAlignment()
{
    return platform::Application::sharedApplication().isRightToLeft() ? platform::TextStyle::Alignment::eRight
                                                                      : platform::TextStyle::Alignment::eLeft;
}

// The editor's file: a header (back button, title, border) over the list with its border, the route's
// duration and length, the two toggles side by side and the start button; a busy view covers everything
// under the header while a route is computed.
std::vector<std::shared_ptr<View>> buildRouteSetupView(InterfaceBuilder& builder)
{
    auto root = std::make_shared<View>(Rect{{0, 0}, {320, 480}});
    root->setAccessibilityIdentifier("zqr.routeSetup");
    auto header = setupPlaced(std::make_shared<View>(Rect{}));
    header->setAccessibilityIdentifier("zqr.routeSetup.header");
    auto back = setupPlaced(std::make_shared<Button>());
    back->setAccessibilityIdentifier("zqr.routeSetup.back");
    auto title = setupPlaced(std::make_shared<Label>());
    title->setFontSize(18);
    title->setBold(true);
    title->setTextAlignment(platform::TextStyle::Alignment::eCenter);
    title->setAccessibilityIdentifier("zqr.routeSetup.title");
    auto headerBorder = setupPlaced(std::make_shared<View>(Rect{}));
    header->addSubview(back);
    header->addSubview(title);
    header->addSubview(headerBorder);

    auto container = setupPlaced(std::make_shared<View>(Rect{}));
    auto table = setupPlaced(std::make_shared<TableView>());
    table->setAccessibilityIdentifier("zqr.routeSetup.table");
    auto tableBorder = setupPlaced(std::make_shared<View>(Rect{}));
    auto description = setupPlaced(std::make_shared<Label>());
    description->setFontSize(16);
    description->setTextAlignment(platform::TextStyle::Alignment::eCenter);
    description->setAccessibilityIdentifier("zqr.routeSetup.description");
    auto optimize = setupPlaced(std::make_shared<Button>());
    optimize->setAccessibilityIdentifier("zqr.routeSetup.optimize");
    auto accessible = setupPlaced(std::make_shared<Button>());
    accessible->setAccessibilityIdentifier("zqr.routeSetup.accessible");
    auto start = setupPlaced(std::make_shared<Button>());
    start->setAccessibilityIdentifier("zqr.routeSetup.start");
    start->setTitleFont(17, true);
    for (const std::shared_ptr<View>& view :
         std::vector<std::shared_ptr<View>>{table, tableBorder, description, optimize, accessible, start})
        container->addSubview(view);

    // The busy view is a sibling of the container, not a child, and starts under the header. The
    // back button therefore stays in reach while a route is computed.
    auto busy = setupPlaced(std::make_shared<View>(Rect{}));
    busy->setAccessibilityIdentifier("zqr.routeSetup.busy");
    busy->setBackgroundColor(Color{1.0, 1.0, 1.0, 0.6});
    auto spinner = setupPlaced(std::make_shared<platform::ActivityIndicatorView>());
    spinner->startAnimating();
    busy->addSubview(spinner);

    root->addSubview(header);
    root->addSubview(container);
    root->addSubview(busy);

    platform::LayoutGuide& safe = root->getSafeAreaLayoutGuide();
    // The container's parts hang from one another downwards, beginning with the list. The list
    // gets no height here; load() adds that constraint, and without it nothing below the list
    // would have a fixed place. The start button ends 1 + 16 + 24 + 16 + 40 + 16 + 48 = 161 points
    // under the list. The two toggles share the width that three margins leave: at 320 points each
    // gets (320 - 48) / 2 = 136.
    LayoutConstraint::activate({
        header->topAnchor().constraintEqualTo(safe.topAnchor()),
        header->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        header->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        header->heightAnchor().constraintEqualToConstant(mscSetupHeaderHeight),
        back->leadingAnchor().constraintEqualTo(header->leadingAnchor(), 8),
        back->centerYAnchor().constraintEqualTo(header->centerYAnchor()),
        back->widthAnchor().constraintEqualToConstant(mscSetupButtonHeight),
        back->heightAnchor().constraintEqualToConstant(mscSetupButtonHeight),
        title->centerXAnchor().constraintEqualTo(header->centerXAnchor()),
        title->centerYAnchor().constraintEqualTo(header->centerYAnchor()),
        title->leadingAnchor().constraintGreaterThanOrEqualTo(back->trailingAnchor(), 8),
        headerBorder->leadingAnchor().constraintEqualTo(header->leadingAnchor()),
        headerBorder->trailingAnchor().constraintEqualTo(header->trailingAnchor()),
        headerBorder->bottomAnchor().constraintEqualTo(header->bottomAnchor()),
        headerBorder->heightAnchor().constraintEqualToConstant(1),

        container->topAnchor().constraintEqualTo(header->bottomAnchor()),
        container->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        container->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        container->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        table->topAnchor().constraintEqualTo(container->topAnchor()),
        table->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
        table->trailingAnchor().constraintEqualTo(container->trailingAnchor()),
        tableBorder->topAnchor().constraintEqualTo(table->bottomAnchor()),
        tableBorder->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
        tableBorder->trailingAnchor().constraintEqualTo(container->trailingAnchor()),
        tableBorder->heightAnchor().constraintEqualToConstant(1),
        description->topAnchor().constraintEqualTo(tableBorder->bottomAnchor(), mscSetupMargin),
        description->leadingAnchor().constraintEqualTo(container->leadingAnchor(), mscSetupMargin),
        description->trailingAnchor().constraintEqualTo(container->trailingAnchor(), -mscSetupMargin),
        description->heightAnchor().constraintEqualToConstant(24),
        optimize->topAnchor().constraintEqualTo(description->bottomAnchor(), mscSetupMargin),
        optimize->leadingAnchor().constraintEqualTo(container->leadingAnchor(), mscSetupMargin),
        optimize->heightAnchor().constraintEqualToConstant(mscSetupButtonHeight),
        accessible->topAnchor().constraintEqualTo(optimize->topAnchor()),
        accessible->leadingAnchor().constraintEqualTo(optimize->trailingAnchor(), mscSetupMargin),
        accessible->trailingAnchor().constraintEqualTo(container->trailingAnchor(), -mscSetupMargin),
        accessible->widthAnchor().constraintEqualTo(optimize->widthAnchor()),
        accessible->heightAnchor().constraintEqualToConstant(mscSetupButtonHeight),
        start->topAnchor().constraintEqualTo(optimize->bottomAnchor(), mscSetupMargin),
        start->leadingAnchor().constraintEqualTo(container->leadingAnchor(), mscSetupMargin),
        start->trailingAnchor().constraintEqualTo(container->trailingAnchor(), -mscSetupMargin),
        start->heightAnchor().constraintEqualToConstant(mscSetupStartHeight),

        busy->topAnchor().constraintEqualTo(container->topAnchor()),
        busy->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
        busy->trailingAnchor().constraintEqualTo(container->trailingAnchor()),
        busy->bottomAnchor().constraintEqualTo(container->bottomAnchor()),
        spinner->centerXAnchor().constraintEqualTo(busy->centerXAnchor()),
        spinner->centerYAnchor().constraintEqualTo(busy->centerYAnchor()),
    });

    // These names are the only link to the fields that load() offers as outlets, and the action
    // names below to its operations, so a name changed here has to change there too.
    builder.connectOutlet("mNibContainerView", root);
    builder.connectOutlet("mHeader", header);
    builder.connectOutlet("mHeaderBorder", headerBorder);
    builder.connectOutlet("mTitle", title);
    builder.connectOutlet("mRouteDescription", description);
    builder.connectOutlet("mTableView", table);
    builder.connectOutlet("mTableBorder", tableBorder);
    builder.connectOutlet("mContainerView", container);
    builder.connectOutlet("mOptimize", optimize);
    builder.connectOutlet("mAccessible", accessible);
    builder.connectOutlet("mStart", start);
    builder.connectOutlet("mBackButton", back);
    builder.connectOutlet("mBusyView", busy);
    builder.connectAction("dismissRouteSetupView:", back);
    builder.connectAction("optimizeRoute:", optimize);
    builder.connectAction("accessiblizeRoute:", accessible);
    builder.connectAction("startRoute:", start);
    return {root};
}

// Called from registerClass() and from each editor's load(). The once-flag registers the file a
// single time, whichever call comes first.
void registerRouteSetupViewFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InterfaceFiles::shared().registerFile(ZQRRouteSetupView::mscInterfaceFile, buildRouteSetupView);
    });
}

// A row's height as its interface file lays it out, measured once for every editor.
double& measuredSetupRowHeight()
{
    static double height = 0.0;
    return height;
}

} // namespace

ZQRRouteSetupView::ZQRRouteSetupView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

ZQRRouteSetupView::~ZQRRouteSetupView()
{
    // The table may outlive the component in a host's hands; it reaches nothing of it.
    if (mTableView) {
        mTableView->setDelegate(nullptr);
        mTableView->setDataSource(nullptr);
    }
}

// Registers the interface files ahead of the first editor and ties each signal type to its
// handler. The tie is by type alone, so the handlers of answers meant for one component compare
// the receiver with getID() themselves.
void ZQRRouteSetupView::registerClass(ZQRComponentRegistry& registry)
{
    registerRouteSetupViewFile();
    ZQRRouteSetupViewCell::registerInterfaceFiles();
    registry.add<ZQRRouteSetupView>()
        .handles(&ZQRRouteSetupView::handleMapLoaded)
        .handles(&ZQRRouteSetupView::handleParametersLoaded)
        .handles(&ZQRRouteSetupView::handlePlaceDataLoaded)
        .handles(&ZQRRouteSetupView::handleThemeUpdated)
        .handles(&ZQRRouteSetupView::handleRouteSetupViewRequest)
        .handles(&ZQRRouteSetupView::handleComputeRouteFinish)
        .handles(&ZQRRouteSetupView::handleLocatePlaceFinish)
        .handles(&ZQRRouteSetupView::handleLocatePlaceRequest)
        .handles(&ZQRRouteSetupView::handleMapRequest)
        .handles(&ZQRRouteSetupView::handleState);
}

// Prepares the editor before its first signal: the view tree with its outlets and actions, the
// list's height constraint, the fixed texts and the table's cells. Colours, images and place data
// are not needed yet; they come with later signals.
void ZQRRouteSetupView::load()
{
    // mSelf owns just a pointer to this component, not the component itself. Callbacks keep a weak
    // copy and do nothing once it has expired.
    mSelf = std::make_shared<ZQRRouteSetupView*>(this);
    const std::weak_ptr<ZQRRouteSetupView*> self = mSelf;
    registerRouteSetupViewFile();
    ZQRRouteSetupViewCell::registerInterfaceFiles();

    InterfaceOwner owner;
    owner.addOutlet("mNibContainerView", mNibContainerView);
    owner.addOutlet("mHeader", mHeader);
    owner.addOutlet("mHeaderBorder", mHeaderBorder);
    owner.addOutlet("mTitle", mTitle);
    owner.addOutlet("mRouteDescription", mRouteDescription);
    owner.addOutlet("mTableView", mTableView);
    owner.addOutlet("mTableBorder", mTableBorder);
    owner.addOutlet("mContainerView", mContainerView);
    owner.addOutlet("mOptimize", mOptimize);
    owner.addOutlet("mAccessible", mAccessible);
    owner.addOutlet("mStart", mStart);
    owner.addOutlet("mBackButton", mBackButton);
    owner.addOutlet("mBusyView", mBusyView);
    // Wraps a member function as a control action. The tapped view is ignored, since each action
    // is connected to one button and the operations work on the editor's own state.
    const auto action = [self](void (ZQRRouteSetupView::*operation)()) {
        return [self, operation](View&) {
            if (const std::shared_ptr<ZQRRouteSetupView*> component = self.lock())
                ((*component)->*operation)();
        };
    };
    owner.addAction("dismissRouteSetupView:", action(&ZQRRouteSetupView::dismissRouteSetupView));
    owner.addAction("optimizeRoute:", action(&ZQRRouteSetupView::optimizeRoute));
    owner.addAction("accessiblizeRoute:", action(&ZQRRouteSetupView::accessiblizeRoute));
    owner.addAction("startRoute:", action(&ZQRRouteSetupView::startRoute));
    std::string error;
    const auto views = InterfaceFiles::shared().load(mscInterfaceFile, owner, error);
    if (!views || !mNibContainerView || !mTableView || !mContainerView) {
        // Without its file the component stays an empty container: every handler checks for its views.
        std::cerr << "ZQRRouteSetupView: cannot load " << mscInterfaceFile << ": " << error << std::endl;
        // Both fields are cleared even if another view was the missing one, because the handlers
        // read them as the sign that the editor has its interface.
        mNibContainerView.reset();
        mTableView.reset();
        setContainerView(std::make_shared<View>(Rect{}));
        return;
    }
    setContainerView(mNibContainerView);
    for (const std::shared_ptr<View>& view : mNibContainerView->getSubviews())
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The height starts at zero, and reloadTableView() sets it to the sum of the rows, so the
    // description and the buttons sit right under the last row.
    mTableViewHeightConstraint = mTableView->heightAnchor().constraintEqualToConstant(0.0);
    LayoutConstraint::activate({mTableViewHeightConstraint});

    mTitle->setText(ZQRMapView::localizedString("RouteSetupView.Title", ""));
    mOptimize->setTitle(ZQRMapView::localizedString("RouteSetupView.Optimize", ""), Button::State::eNormal);
    // The disabled state has its own title because updateOptimizeButton() disables the button
    // exactly when the request already asks for an optimal order.
    mOptimize->setTitle(ZQRMapView::localizedString("RouteSetupView.Optimized", ""), Button::State::eDisabled);
    mAccessible->setTitle(ZQRMapView::localizedString("RouteSetupView.Accessible", ""), Button::State::eNormal);
    mStart->setTitle(ZQRMapView::localizedString("RouteSetupView.Start", ""), Button::State::eNormal);
    mStart->setEnabled(false);
    mOptimize->setHidden(true);
    showBusy(false);

    // These pointers aim at this object but share mSelf's count, so handing them to the table does
    // not prolong the component's life. The destructor takes both back.
    mTableView->setDelegate(std::shared_ptr<platform::TableViewDelegate>(mSelf, this));
    mTableView->setDataSource(std::shared_ptr<platform::TableViewDataSource>(mSelf, this));
    // cellForRowAtIndexPath() and heightForRowAtIndexPath() both dequeue by this identifier, so
    // the factory has to be in place before the first reload.
    mTableView->registerCellClass(ZQRRouteSetupViewCell::mscReuseIdentifier, [](const std::string& id) {
        return std::shared_ptr<platform::TableViewCell>(ZQRRouteSetupViewCell::make(id));
    });
    mTableView->registerCellClass(ZQRRouteSetupViewEmptyCell::mscReuseIdentifier, [](const std::string& id) {
        return std::shared_ptr<platform::TableViewCell>(ZQRRouteSetupViewEmptyCell::make(id));
    });
}

void ZQRRouteSetupView::showBusy(bool busy)
{
    if (!mBusyView || !mNibContainerView)
        return;
    // Hiding the busy view also sends it behind the container, so it must be raised again before
    // it is shown or the container would cover it.
    if (busy)
        mNibContainerView->bringSubviewToFront(mBusyView.get());
    else
        mNibContainerView->sendSubviewToBack(mBusyView.get());
    mBusyView->setHidden(!busy);
}

// ---- Signals ----

void ZQRRouteSetupView::handleMapLoaded(const ZQRMapLoadedSignal&)
{
    // styleView() asks this computer whether a place can be routed to. While it is null, because
    // the component is not there or has another type, the places in the search list count as not
    // routable.
    mRouteComputer = std::dynamic_pointer_cast<ZQRRouteComputer>(getTopLevelComponent("routeComputer"));
}

void ZQRRouteSetupView::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Held weakly and locked at each use. With the layout gone, rows show neither a building nor a
    // floor name.
    mVenueLayout = signal.getMVenueLayout();
}

void ZQRRouteSetupView::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    // Both are held weakly and replaced together, since a row needs an entry for its place in each
    // of them before it shows a name.
    mPlaceDao = signal.getMPlaceDao();
    mPoiDao = signal.getMPoiDao();
}

// The two components are looked up first, because loadTheme() and the rows that updateTheme()
// redraws read their colours and images through them.
void ZQRRouteSetupView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    loadTheme();
    updateTheme();
}

// Serves one request at a time: while mReceiverID is set, a further one is dropped without an
// answer, as is one that names no receiver. The editor works on its own copy of the route request;
// a null one is replaced by a default one, so the code after this can rely on mRouteRequest.
void ZQRRouteSetupView::handleRouteSetupViewRequest(const ZQRRouteSetupViewRequestSignal& signal)
{
    if (mReceiverID || signal.getMReceiverID().empty() || !mNibContainerView)
        return;
    mReceiverID = signal.getMReceiverID();
    mRouteRequest = signal.getMRouteRequest() ? *signal.getMRouteRequest() : ZQRRouteRequest();
    // mRouteResult may still hold the route of an earlier set-up. The disabled button keeps
    // startRoute() from handing that one to the new requester.
    mStart->setEnabled(false);
    setAccessible(mRouteRequest->getIsAccessible());
    // The list shows the request at once, not the last one served, while its route is computed.
    reloadTableView();
    requestRouteIfPossible();
}

// Shows the answer to the editor's own compute request; answers for other components are skipped.
// On success the corrected request replaces the edited one, so the list shows the stops the route
// was really computed for. The original request, the navigation and the kept destinations are
// stored only for startRoute() to pass on.
void ZQRRouteSetupView::handleComputeRouteFinish(const ZQRComputeRouteFinishSignal& signal)
{
    if (signal.getMReceiverID() != getID() || !mNibContainerView)
        return;
    mOriginalRouteRequest.reset();
    if (signal.getMOriginalRouteRequest())
        mOriginalRouteRequest = *signal.getMOriginalRouteRequest();
    mQxNavigation = signal.getMQxNavigation();
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    if (signal.getMRouteResult() && signal.getMCorrectedRouteRequest()) {
        mRouteRequest = *signal.getMCorrectedRouteRequest();
        mRouteResult = signal.getMRouteResult();
        mKeptDestinations = signal.getMKeptDestinations();
        const ZQRUnitFormatter formatter;
        const std::string duration = formatter.stringFromSeconds(mRouteResult->getDuration());
        // The duration gets the primary text colour and the bracketed length the secondary one.
        // With "5 min" and "300 m" the text has 13 characters: the first range starts at 0 and
        // covers 5, the second starts at 5 and covers the remaining 8.
        platform::AttributedString text(duration + " (" + formatter.stringFromMeters(mRouteResult->getLength()) +
                                        ")");
        text.addColor(0, duration.size(), setupColour(theme ? theme->textColorPrimary() : std::nullopt));
        text.addColor(duration.size(), text.mText.size() - duration.size(),
                      setupColour(theme ? theme->textColorSecondary() : std::nullopt));
        mRouteDescription->setAttributedText(text);
        mStart->setEnabled(true);
    } else {
        // The edited request is kept after a failure, so the user can change a stop and try again.
        // mRouteResult is left alone too, which is why startRoute() also checks that the button is
        // enabled.
        mRouteDescription->setText(ZQRMapView::localizedString("RouteSetupView.ComputeFail", ""));
        mStart->setEnabled(false);
    }
    // Has to come before the order is put back, because the button's state depends on the order
    // the request still holds. The reset to in-order then lets the next edit keep the sequence
    // shown in the list instead of optimising it again.
    updateOptimizeButton();
    if (mRouteRequest)
        mRouteRequest->setDestinationsOrder(ZQRRouteDestinationsOrderInOrder);
    reloadTableView();
    showBusy(false);
}

// Puts the chosen place into the row that was tapped and restarts the editor on the edited
// request. Without a place identifier, or with one that the place data does not know, no stop
// changes, yet the request is still posted again so that the editor resumes after the search.
void ZQRRouteSetupView::handleLocatePlaceFinish(const ZQRLocatePlaceFinishSignal& signal)
{
    if (!signal.isFor(getID()))
        return;
    mSearchOpen = false;
    // The set-up may have ended while the search was open; its answer then has no requester left
    // to serve.
    if (!mReceiverID || !mRouteRequest)
        return;
    const std::shared_ptr<ZQRPlaceDao> places = mPlaceDao.lock();
    const std::shared_ptr<ZQRPlace> place =
        signal.getMPlaceID() && places ? places->get(*signal.getMPlaceID()) : nullptr;
    if (place) {
        const uint64_t destinations = mRouteRequest->getDestinations().size();
        const uint64_t row = mLocatePlaceViewRowIndex;
        // The stored row is read against the current stops. With two destinations, row 0 sets the
        // origin, row 3 appends, and rows 1 and 2 replace the destinations at index 0 and 1.
        if (row == 0)
            mRouteRequest->setOrigin(place->getID());
        else if (row == destinations + 1)
            mRouteRequest->addDestination(place->getID());
        else
            mRouteRequest->replaceDestinationAtIndex(row - 1, place->getID());
    }
    // The receiver is copied and cleared before posting, since handleRouteSetupViewRequest()
    // refuses a request while another is being served. The new signal names the same receiver, so
    // the answer still goes to the component that first asked.
    const std::string receiver = *mReceiverID;
    mReceiverID.reset();
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRRouteSetupViewRequestSignal>(receiver, &*mRouteRequest), mapView);
}

// The editor's own search request comes through here as well, so the receiver identifier decides
// whether the search was taken over.
void ZQRRouteSetupView::handleLocatePlaceRequest(const ZQRLocatePlaceRequestSignal& signal)
{
    // Another requester took the search screen: this editor's search will never answer.
    if (mSearchOpen && signal.getMReceiverID() != getID()) {
        mSearchOpen = false;
        mReceiverID.reset();
    }
}

// Ends the set-up silently: the requester is forgotten and no finish signal is posted. The stops
// and the result stay, but startRoute() and dismissRouteSetupView() do nothing without a receiver.
void ZQRRouteSetupView::handleMapRequest(const ZQRMapRequestSignal&)
{
    mSearchOpen = false;
    mReceiverID.reset();
}

// Ends the set-up, without answering the requester, when the state moves away from the editor.
// Going to the search screen is no departure if this editor opened the search, nor is coming back
// from it. So a change from eRouteSetup to eLocatePlace keeps the receiver while mSearchOpen is
// set and drops it otherwise, and from eLocatePlace with the flag set any state but these two
// drops it.
void ZQRRouteSetupView::handleState(const ZQRStateSignal& signal)
{
    const int64_t from = signal.getOldState();
    const int64_t to = signal.getNewState();
    const bool leftEditor = from == ZQRStateClass::eRouteSetup && to != ZQRStateClass::eRouteSetup &&
                            !(to == ZQRStateClass::eLocatePlace && mSearchOpen);
    const bool leftSearch = from == ZQRStateClass::eLocatePlace && mSearchOpen &&
                            to != ZQRStateClass::eLocatePlace && to != ZQRStateClass::eRouteSetup;
    if (leftEditor || leftSearch) {
        mSearchOpen = false;
        mReceiverID.reset();
    }
}

// ---- Editing ----

void ZQRRouteSetupView::requestRouteIfPossible()
{
    if (!mRouteRequest || !mNibContainerView)
        return;
    // A route needs an origin and at least one destination. The busy view raised here stays until
    // handleComputeRouteFinish() takes it down. The signal is built from the request as it is now,
    // with the order and the accessible flag the callers have just set.
    if (mRouteRequest->getOrigin() && !mRouteRequest->getDestinations().empty()) {
        showBusy(true);
        if (ZQRMapView* mapView = getMapView())
            ZQRNotificationCenter::postAsyncNotificationWithSignal(
                std::make_shared<ZQRComputeRouteRequestSignal>(getID(), &*mRouteRequest), mapView);
        return;
    }
    // With a stop missing there is nothing to compute. The text and the start button are reset, or
    // they would still present the route that belonged to the earlier stops.
    reloadTableView();
    mRouteDescription->setText("");
    mStart->setEnabled(false);
}

void ZQRRouteSetupView::updateOptimizeButton()
{
    if (!mOptimize)
        return;
    // One destination leaves nothing to reorder, and without a computed route there is no order to
    // improve, so the button is hidden in both cases. When shown, it is enabled unless the request
    // already asks for one of the two optimal orders.
    const bool shown = mRouteRequest && mRouteRequest->getDestinations().size() >= 2 && mRouteResult;
    mOptimize->setHidden(!shown);
    if (!shown)
        return;
    const int64_t order = mRouteRequest->getDestinationsOrder();
    mOptimize->setEnabled(order != ZQRRouteDestinationsOrderOptimal &&
                          order != ZQRRouteDestinationsOrderOptimalKeepLast);
}

void ZQRRouteSetupView::optimizeRoute()
{
    if (!mRouteRequest)
        return;
    // The order holds for this one computation: handleComputeRouteFinish() sets it back to
    // in-order once the button has been updated.
    mRouteRequest->setDestinationsOrder(ZQRRouteDestinationsOrderOptimal);
    requestRouteIfPossible();
}

void ZQRRouteSetupView::accessiblizeRoute()
{
    if (!mRouteRequest)
        return;
    setAccessible(!mRouteRequest->getIsAccessible());
    requestRouteIfPossible();
}

// Keeps the toggle's colour and the request's flag together: the accent colour for on, the enabled
// button colour for off. It does not ask for a route. The tap handler does that itself, and
// loadTheme() can therefore recolour the toggle without starting a computation.
void ZQRRouteSetupView::setAccessible(bool accessible)
{
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    if (mAccessible)
        mAccessible->setTitleColor(
            setupColour(theme ? (accessible ? theme->colorAccent() : theme->buttonColorEnabled()) : std::nullopt),
            Button::State::eNormal);
    if (mRouteRequest)
        mRouteRequest->setIsAccessible(accessible);
}

void ZQRRouteSetupView::startRoute()
{
    // Only a computed route is handed back, and only to the requester being served.
    if (!mReceiverID || !mRouteResult || !mStart || !mStart->isEnabled())
        return;
    // The original request goes out with the kept destinations, not mRouteRequest, whose stops may
    // have been corrected and whose order has been reset for further editing.
    auto finish = std::make_shared<ZQRRouteSetupViewFinishSignal>(
        *mReceiverID, mOriginalRouteRequest ? &*mOriginalRouteRequest : nullptr, mRouteResult, mQxNavigation,
        mKeptDestinations);
    // Cleared before posting, so a second tap finds no receiver and cannot send a second answer.
    mReceiverID.reset();
    postViewFinish(std::move(finish));
}

void ZQRRouteSetupView::dismissRouteSetupView()
{
    if (!mReceiverID)
        return;
    // This constructor sets only the receiver. The absent result is what tells the requester that
    // no route was set up.
    auto finish = std::make_shared<ZQRRouteSetupViewFinishSignal>(*mReceiverID);
    mReceiverID.reset();
    postViewFinish(std::move(finish));
}

// The map view is passed along as the sender. Without one the finish signal is dropped, although
// both callers have already cleared the receiver by then.
void ZQRRouteSetupView::postViewFinish(std::shared_ptr<ZQRRouteSetupViewFinishSignal> finish)
{
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(finish), mapView);
}

void ZQRRouteSetupView::requestLocatePlaceView(uint64_t row)
{
    // The row and the flag are stored before the request goes out. The row is needed when the
    // answer arrives, and handleState() must already know that a change to the search screen is
    // this editor's doing.
    mLocatePlaceViewRowIndex = row;
    mSearchOpen = true;
    const std::string title =
        ZQRMapView::localizedString(row == 0 ? "RouteSetupView.AddStart" : "RouteSetupView.AddDestination", "");
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRLocatePlaceRequestSignal>(getID(), title,
                                                          std::shared_ptr<ZQRLocatePlaceStyler>(mSelf, this)),
            mapView);
}

// Marks rows of the search list that cannot become a stop. Only place rows are tested; other items
// stay selectable. A place is refused when the pointer is null, when there is no route computer or
// when the computer rejects it. Such a row takes no taps, its labels are disabled and its
// background is the disabled colour, whatever kind of row it is.
void ZQRRouteSetupView::styleView(platform::View& rowView, const ZQRLocatePlaceItem& item)
{
    bool routable = true;
    if (const auto* place = std::get_if<std::shared_ptr<ZQRPlace>>(&item))
        routable = *place && mRouteComputer && mRouteComputer->routablePlace((*place)->getID());
    rowView.setUserInteractionEnabled(routable);
    // Each kind of cell has its own labels. A row that is neither of the two kinds gets only the
    // interaction flag and the background.
    std::vector<std::shared_ptr<Label>> labels;
    if (auto* cell = dynamic_cast<ZQRLocatePlaceViewPlaceCell*>(&rowView))
        labels = {cell->getMPlaceLabel(), cell->getMBuildingTextLabel(), cell->getMFloorTextLabel()};
    else if (auto* cell = dynamic_cast<ZQRLocatePlaceViewCategoryCell*>(&rowView))
        labels = {cell->getMTextLabel(), cell->getMDetailedTextLabel()};
    for (const std::shared_ptr<Label>& label : labels)
        if (label)
            label->setEnabled(routable);
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    std::optional<Color> background;
    if (theme)
        background = !routable                                                    ? theme->buttonColorDisabled()
                     : std::holds_alternative<std::shared_ptr<ZQRCategory>>(item) ? theme->colorPrimaryLight()
                                                                                  : theme->colorPrimary();
    rowView.setBackgroundColor(setupColour(background));
}

void ZQRRouteSetupView::loadTheme()
{
    if (!mNibContainerView)
        return;
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    const auto colour = [&theme](std::optional<Color> (ZQRThemeLoader::*getter)() const) {
        return setupColour(theme ? ((*theme).*getter)() : std::nullopt);
    };
    mHeader->setBackgroundColor(colour(&ZQRThemeLoader::colorPrimary));
    mNibContainerView->setBackgroundColor(colour(&ZQRThemeLoader::colorPrimary));
    mContainerView->setBackgroundColor(colour(&ZQRThemeLoader::colorPrimary));
    mTitle->setTextColor(colour(&ZQRThemeLoader::textColorPrimary));
    mOptimize->setTitleColor(colour(&ZQRThemeLoader::buttonColorEnabled), Button::State::eNormal);
    mOptimize->setTitleColor(colour(&ZQRThemeLoader::buttonColorDisabled), Button::State::eDisabled);
    mOptimize->setBackgroundColor(colour(&ZQRThemeLoader::colorPrimary));
    mOptimize->setHidden(true);
    mAccessible->setBackgroundColor(colour(&ZQRThemeLoader::colorPrimary));
    // The start button uses one-colour images instead of a background colour because an image can
    // be set for each state, so enabling or disabling it switches the look without further code.
    mStart->setBackgroundImage(ZQRImage::imageWithColor(colour(&ZQRThemeLoader::colorAccent)),
                               Button::State::eNormal);
    mStart->setBackgroundImage(ZQRImage::imageWithColor(colour(&ZQRThemeLoader::buttonColorDisabled)),
                               Button::State::eDisabled);
    mStart->setTitleColor(colour(&ZQRThemeLoader::colorAccentInverse), Button::State::eNormal);
    mStart->setTitleColor(colour(&ZQRThemeLoader::buttonColorDisabledInverse), Button::State::eDisabled);
    // The radius alone would not round the background image; clipping to the bounds cuts it at the
    // corners.
    mStart->setCornerRadius(mscSetupStartCornerRadius);
    mStart->setClipsToBounds(true);
    mHeaderBorder->setBackgroundColor(colour(&ZQRThemeLoader::colorPrimaryDark));
    mTableBorder->setBackgroundColor(colour(&ZQRThemeLoader::colorPrimaryDark));
    mRouteDescription->setTextColor(colour(&ZQRThemeLoader::textColorPrimary));
    mTableView->setBackgroundColor(colour(&ZQRThemeLoader::colorPrimaryLight));
    // The accessible toggle's colour follows the request it edits.
    if (mRouteRequest)
        setAccessible(mRouteRequest->getIsAccessible());
    if (const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock()) {
        // The image may be delivered after this method has returned, so the callback holds the
        // button weakly. If no image comes, the button keeps the one it has.
        const std::weak_ptr<Button> back = mBackButton;
        resources->getImage("icon_arrow_left", colour(&ZQRThemeLoader::colorAccentInverse),
                            colour(&ZQRThemeLoader::colorAccent), colour(&ZQRThemeLoader::textColorSecondary),
                            [back](const ZQRResourceManager::ImagePtr& image) {
                                if (const auto button = back.lock(); button && image)
                                    button->setImage(*image, Button::State::eNormal);
                            });
    }
}

// ---- The list ----

bool ZQRRouteSetupView::isAddDestinationAvailable() const
{
    // The add row is offered once there is an origin, or while there are no destinations. With
    // destinations but no origin it is withheld, which leaves the start row as the only prompt.
    return mRouteRequest && (mRouteRequest->getOrigin() || mRouteRequest->getDestinations().empty());
}

// Counts the stops that are set, not the rows: an origin and two destinations give 3, while the
// list then has 4 rows because of the add row.
uint64_t ZQRRouteSetupView::getCount() const
{
    if (!mRouteRequest)
        return 0;
    return mRouteRequest->getDestinations().size() + (mRouteRequest->getOrigin() ? 1 : 0);
}

// Row 0 is the origin and row n the destination at index n - 1. An unset origin and the add row
// give nothing, which callers take to mean a prompt. With two destinations, row 2 gives index 1
// and row 3 gives nothing.
std::optional<ZQRRouteRequest::Stop> ZQRRouteSetupView::getItem(uint64_t row) const
{
    if (!mRouteRequest)
        return std::nullopt;
    // Row 0 has to be answered first: row - 1 is unsigned and would wrap around to a huge index.
    if (row == 0)
        return mRouteRequest->getOrigin();
    const auto& destinations = mRouteRequest->getDestinations();
    if (row - 1 < destinations.size())
        return destinations[row - 1];
    return std::nullopt;
}

// The start row exists even without an origin, hence the fixed 1. An origin with two destinations
// gives 2 + 1 + 1 = 4 rows, two destinations without an origin 2 + 1 + 0 = 3, and no stops at all
// 0 + 1 + 1 = 2. Without a request only the start prompt remains.
int64_t ZQRRouteSetupView::numberOfRowsInSection(TableView&, int64_t)
{
    if (!mRouteRequest)
        return 1;
    return int64_t(mRouteRequest->getDestinations().size()) + 1 + (isAddDestinationAvailable() ? 1 : 0);
}

std::shared_ptr<platform::TableViewCell> ZQRRouteSetupView::cellForRowAtIndexPath(TableView& table,
                                                                                  const IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ZQRRouteSetupViewCell>(
        table.dequeueReusableCell(ZQRRouteSetupViewCell::mscReuseIdentifier));
    // The row becomes unsigned below, so a negative one has to be turned away first.
    if (!cell || indexPath.mRow < 0)
        return cell;
    const uint64_t row = uint64_t(indexPath.mRow);
    // A dequeued cell may carry another row's content, so each step also resets what this row does
    // not use. The icon step takes the shared pointer because its image can arrive after this
    // call.
    setupRouteViewContent(*cell, row);
    setupRouteViewIcon(cell, row);
    setupRouteViewClear(*cell, row);
    return cell;
}

std::optional<double> ZQRRouteSetupView::heightForRowAtIndexPath(TableView& table, const IndexPath&)
{
    // Zero means not measured yet. If no cell can be had it stays zero and the next call tries
    // again; reloadTableView() then counts the row with the table's own row height.
    double& height = measuredSetupRowHeight();
    if (height == 0.0)
        if (const std::shared_ptr<platform::TableViewCell> cell =
                table.dequeueReusableCell(ZQRRouteSetupViewCell::mscReuseIdentifier))
            height = cell->getBounds().size.height;
    if (height == 0.0)
        return std::nullopt;
    return height;
}

// Rows that hold a stop open the search too. The chosen place then replaces that stop, while on a
// prompt it sets the origin or adds a destination.
void ZQRRouteSetupView::didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.mRow >= 0)
        requestLocatePlaceView(uint64_t(indexPath.mRow));
}

// Applies the row colours at display time, so a theme change only has to reload the list. A stop
// uses the text colours. A prompt shows its place label in the accent colour and leaves the other
// two labels alone, since they hold no text.
void ZQRRouteSetupView::willDisplayCell(TableView&, platform::TableViewCell& tableCell, const IndexPath& indexPath)
{
    auto* cell = dynamic_cast<ZQRRouteSetupViewCell*>(&tableCell);
    if (!cell || indexPath.mRow < 0)
        return;
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    const auto colour = [&theme](std::optional<Color> (ZQRThemeLoader::*getter)() const) {
        return setupColour(theme ? ((*theme).*getter)() : std::nullopt);
    };
    if (getItem(uint64_t(indexPath.mRow))) {
        if (cell->getMPlaceLabel())
            cell->getMPlaceLabel()->setTextColor(colour(&ZQRThemeLoader::textColorPrimary));
        for (const std::shared_ptr<Label>& label : {cell->getMBuildingTextLabel(), cell->getMFloorTextLabel()})
            if (label)
                label->setTextColor(colour(&ZQRThemeLoader::textColorSecondary));
    } else if (cell->getMPlaceLabel()) {
        cell->getMPlaceLabel()->setTextColor(colour(&ZQRThemeLoader::colorAccent));
    }
    cell->setBackgroundColor(colour(&ZQRThemeLoader::colorPrimaryLight));
}

void ZQRRouteSetupView::setupRouteViewContent(ZQRRouteSetupViewCell& cell, uint64_t row)
{
    // Set each time a row is filled, so that a reused cell follows the current reading direction.
    for (const std::shared_ptr<Label>& label :
         {cell.getMPlaceLabel(), cell.getMBuildingTextLabel(), cell.getMFloorTextLabel()})
        if (label)
            label->setTextAlignment(setupLeadingAlignment());
    const std::optional<ZQRRouteRequest::Stop> item = getItem(row);
    if (!item) {
        if (cell.getMPlaceLabel())
            cell.getMPlaceLabel()->setText(ZQRMapView::localizedString(
                row == 0 ? "RouteSetupView.AddStart" : "RouteSetupView.AddDestination", ""));
        // The typed null pointer picks the scene overload. A plain nullptr would be ambiguous,
        // because it also converts to the std::string of the place overload.
        setupRouteCellContent(cell, std::shared_ptr<const ZQRSceneContext>());
        // No scene at all: not even the venue's name.
        if (cell.getMBuildingTextLabel())
            cell.getMBuildingTextLabel()->setText("");
        return;
    }
    // A stop is either a place identifier or a position, and its type selects the overload that
    // describes it.
    if (const auto* placeID = std::get_if<std::string>(&*item))
        setupRouteCellContent(cell, *placeID);
    else
        setupRouteCellContent(cell, std::get<ZQRPosition>(*item));
}

void ZQRRouteSetupView::setupRouteCellContent(ZQRRouteSetupViewCell& cell, const std::string& placeID)
{
    const std::shared_ptr<Label>& label = cell.getMPlaceLabel();
    if (label)
        label->setText("");
    const std::shared_ptr<ZQRPoiDao> pois = mPoiDao.lock();
    const std::shared_ptr<ZQRPlaceDao> places = mPlaceDao.lock();
    const std::shared_ptr<ZQRPoi> poi = pois ? pois->get(placeID) : nullptr;
    const std::shared_ptr<ZQRPlace> place = places ? places->get(placeID) : nullptr;
    // The name comes from the place and the floor from the layer name of the matching point of
    // interest, so both entries must exist. With either one missing the row says that the place is
    // not available.
    if (poi && place) {
        if (label)
            label->setText(place->getName());
        const std::shared_ptr<ZQRVenueLayout> layout = mVenueLayout.lock();
        const std::shared_ptr<const ZQRSceneContext> scene =
            layout ? layout->getSceneForLayerName(poi->getLayerName()) : nullptr;
        // With a scene the overload below writes both remaining labels. Otherwise they are cleared
        // at the end, since a reused cell may still hold another row's names.
        if (scene) {
            setupRouteCellContent(cell, scene);
            return;
        }
    } else if (label) {
        label->setText(ZQRMapView::localizedString("RouteSetupView.PlaceNotAvailable", ""));
    }
    // A place whose floor is not known names none.
    for (const std::shared_ptr<Label>& text : {cell.getMBuildingTextLabel(), cell.getMFloorTextLabel()})
        if (text)
            text->setText("");
}

void ZQRRouteSetupView::setupRouteCellContent(ZQRRouteSetupViewCell& cell, const ZQRPosition& position)
{
    if (cell.getMPlaceLabel())
        cell.getMPlaceLabel()->setText(ZQRMapView::localizedString("Location.YourLocation", ""));
    // A position without a scene lies outside.
    std::shared_ptr<const ZQRSceneContext> scene = position.getScene();
    // With the outside scene the building label shows the venue's name and the floor label stays
    // empty.
    if (!scene)
        scene = ZQRSceneContext::initOutside();
    setupRouteCellContent(cell, scene);
}

void ZQRRouteSetupView::setupRouteCellContent(ZQRRouteSetupViewCell& cell,
                                              const std::shared_ptr<const ZQRSceneContext>& scene)
{
    // Both names start empty and are written whatever was found, so a reused cell loses its old
    // text. Outside gives the venue's name. A known building gives its own name, plus the floor's
    // if that building has it; an unknown building gives neither, because floors are looked up
    // through their building.
    std::string building;
    std::string floor;
    const std::shared_ptr<ZQRVenueLayout> layout = mVenueLayout.lock();
    if (scene && layout) {
        if (scene->isOutside()) {
            building = layout->getMName().value_or("");
        } else if (scene->getBuildingID()) {
            if (const std::shared_ptr<ZQRBuilding> found = layout->getBuildingWithId(*scene->getBuildingID())) {
                building = found->getMName();
                if (scene->getFloorID())
                    if (const std::shared_ptr<ZQRFloor> level = found->getFloorWithId(*scene->getFloorID()))
                        floor = level->getMName();
            }
        }
    }
    if (cell.getMBuildingTextLabel())
        cell.getMBuildingTextLabel()->setText(building);
    if (cell.getMFloorTextLabel())
        cell.getMFloorTextLabel()->setText(floor);
    const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
    if (!resources || !cell.getMRemoveItem())
        return;
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    // The button is held weakly in case it is gone when the image arrives. Unlike the row icon,
    // this image needs no check for a reused cell, as it is the same for each row.
    const std::weak_ptr<Button> remove = cell.getMRemoveItem();
    resources->getImage("icon_close", setupColour(theme ? theme->colorAccentInverse() : std::nullopt),
                        setupColour(theme ? theme->colorAccent() : std::nullopt),
                        setupColour(theme ? theme->textColorSecondary() : std::nullopt),
                        [remove](const ZQRResourceManager::ImagePtr& image) {
                            if (const auto button = remove.lock(); button && image)
                                button->setBackgroundImage(*image, Button::State::eNormal);
                        });
}

void ZQRRouteSetupView::setupRouteViewIcon(const std::shared_ptr<ZQRRouteSetupViewCell>& shared, uint64_t row)
{
    ZQRRouteSetupViewCell& cell = *shared;
    const uint64_t destinations = mRouteRequest ? mRouteRequest->getDestinations().size() : 0;
    std::string icon;
    // The order of the tests matters. With two destinations, rows 0 to 3 get start, waypoint, end
    // and plus. With none, row 0 also equals the destination count but must take the start icon,
    // and row 1 gets the plus.
    if (row == 0)
        icon = ZQRNavigationUtils::imageForManeuverType(mscManeuverStart).value_or("");
    else if (row < destinations)
        icon = ZQRNavigationUtils::imageForManeuverType(mscManeuverWaypoint).value_or("");
    else if (row == destinations)
        icon = ZQRNavigationUtils::imageForManeuverType(mscManeuverEnd).value_or("");
    else
        icon = "icon_plus";
    // The name is stored before the image is requested, because the callback compares against it.
    // Clearing the image keeps a reused cell from showing another stop's icon while it waits, or
    // for good when there is no icon to load.
    cell.setMIconName(icon);
    if (cell.getMImageView())
        cell.getMImageView()->setImage(platform::Image{});
    const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
    if (!resources || icon.empty())
        return;
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    const Color inverse = setupColour(theme ? theme->colorAccentInverse() : std::nullopt);
    const std::weak_ptr<ZQRRouteSetupViewCell> weakCell = shared;
    resources->getImage(icon, inverse, setupColour(theme ? theme->colorAccent() : std::nullopt), inverse,
                        [weakCell, icon](const ZQRResourceManager::ImagePtr& image) {
                            // The row may show another stop by now: only its own icon goes in.
                            const auto row = weakCell.lock();
                            if (row && image && row->getMIconName() == icon && row->getMImageView())
                                row->getMImageView()->setImage(*image);
                        });
}

void ZQRRouteSetupView::setupRouteViewClear(ZQRRouteSetupViewCell& cell, uint64_t row)
{
    const std::shared_ptr<Button>& remove = cell.getMRemoveItem();
    if (!remove)
        return;
    // A prompt holds nothing to remove. The action is dropped along with the button, so a reused
    // cell does not keep the one it had for a stop.
    if (!getItem(row)) {
        remove->setHidden(true);
        cell.setRemoveAction({});
        return;
    }
    remove->setHidden(false);
    // The row travels in the tag and not in the callback, so refreshRemoveTags() can correct it
    // after rows have moved.
    remove->setTag(int(row));
    const std::weak_ptr<ZQRRouteSetupView*> self = mSelf;
    cell.setRemoveAction([self](Button& sender) {
        if (const auto component = self.lock())
            (*component)->removeItem(sender);
    });
}

// Removes the stop whose button was tapped, moves the rows to match and asks for a new route. The
// row lists handed to the table have to turn the old number of rows into what
// numberOfRowsInSection() returns after the edit.
void ZQRRouteSetupView::removeItem(const Button& sender)
{
    if (!mRouteRequest || !mTableView || sender.getTag() < 0)
        return;
    const uint64_t row = uint64_t(sender.getTag());
    // Only a row that shows a stop removes one; a stale or foreign tag does nothing.
    if (!getItem(row))
        return;
    TableView& table = *mTableView;
    // The row on its way out can no longer be tapped.
    if (const auto leaving =
            std::dynamic_pointer_cast<ZQRRouteSetupViewCell>(table.cellForRowAtIndexPath({0, int64_t(row)}));
        leaving && leaving->getMRemoveItem())
        leaving->getMRemoveItem()->setHidden(true);

    table.beginUpdates();
    // Read before the edit and compared after it, because removing a stop can also make the add
    // row appear or disappear.
    const bool couldAdd = isAddDestinationAvailable();
    std::vector<IndexPath> deleted;
    std::vector<IndexPath> inserted;
    std::vector<IndexPath> reloaded;
    // The start row outlives its origin and turns into a prompt, so it is reloaded in place. A
    // destination takes its row with it; row 2, for example, deletes the destination at index 1.
    if (row == 0) {
        mRouteRequest->setOrigin(std::any{});
        reloaded.push_back({0, 0});
    } else {
        mRouteRequest->removeDestinationAtIndex(size_t(row - 1));
        deleted.push_back({0, int64_t(row)});
    }
    const bool canAdd = isAddDestinationAvailable();
    // The add row appears when the last destination goes and there is no origin: of 2 rows, row 1
    // is deleted and a new row 1 inserted, leaving 2. It disappears when the origin goes and
    // destinations remain: with two of them 4 rows become 3, and the new count, 3, is also the old
    // index of the add row.
    if (canAdd != couldAdd) {
        if (canAdd)
            inserted.push_back({0, 1});
        else
            deleted.push_back({0, numberOfRowsInSection(table, 0)});
    }
    // Deleted rows are numbered as they were before the update and inserted ones as they are after
    // it, which is why both lists can name row 1.
    table.deleteRowsAtIndexPaths(deleted, TableView::RowAnimation::eRight);
    table.insertRowsAtIndexPaths(inserted, TableView::RowAnimation::eLeft);
    table.reloadRowsAtIndexPaths(reloaded, TableView::RowAnimation::eRight);
    const std::weak_ptr<ZQRRouteSetupView*> self = mSelf;
    // The animation may end after the component has gone, hence the weak pointer. The completion
    // also carries out a reload that reloadTableView() put off while the rows were moving.
    table.endUpdates([self] {
        const auto component = self.lock();
        if (!component)
            return;
        (*component)->refreshRemoveTags();
        if ((*component)->mReloadWhenSettled)
            (*component)->reloadTableView();
    });
    // The rows that stayed moved: their buttons name their new rows at once.
    refreshRemoveTags();
    // The rows may still be sliding at this point. A reload made from here, or by the route's
    // answer, is then left to the completion above.
    requestRouteIfPossible();
}

void ZQRRouteSetupView::refreshRemoveTags()
{
    if (!mTableView)
        return;
    // Only visible cells are visited; others get their tag from setupRouteViewClear() when they
    // are filled. Prompt rows are tagged as well, which has no effect because removeItem() ignores
    // rows without a stop.
    for (const std::shared_ptr<platform::TableViewCell>& shown : mTableView->visibleCells()) {
        auto* cell = dynamic_cast<ZQRRouteSetupViewCell*>(shown.get());
        const std::optional<IndexPath> indexPath = mTableView->indexPathForCell(*shown);
        if (cell && cell->getMRemoveItem() && indexPath)
            cell->getMRemoveItem()->setTag(int(indexPath->mRow));
    }
}

void ZQRRouteSetupView::reloadTableView()
{
    if (!mTableView)
        return;
    // Rows still sliding show the request already; the reload waits for them to settle.
    if (mTableView->isAnimatingRows()) {
        mReloadWhenSettled = true;
        return;
    }
    mReloadWhenSettled = false;
    mTableView->reloadData();
    // Makes the list exactly as tall as its rows, so the views below move with it. Four rows of 60
    // points, for example, set the constraint to 240.
    double height = 0.0;
    const int64_t rows = numberOfRowsInSection(*mTableView, 0);
    for (int64_t row = 0; row < rows; ++row)
        height += heightForRowAtIndexPath(*mTableView, {0, row}).value_or(mTableView->getRowHeight());
    if (mTableViewHeightConstraint)
        mTableViewHeightConstraint->setConstant(height);
    if (mContainerView)
        mContainerView->setNeedsLayout();
}

// Cells take their colours and icons only when they are filled and displayed, so a new theme
// reaches them through a reload.
void ZQRRouteSetupView::updateTheme()
{
    reloadTableView();
}
