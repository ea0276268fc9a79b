// The route editor on the shipped map view without a map, in a 320 x 480 window on the virtual clock, driven
// by synthetic taps on its rows and buttons. The test plays the route computer (its own is silenced) and the
// search screen by answering their requests, and reads the list from the table's cells.
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRCategory.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "platform/controls/Button.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/tables/TableView.h"
#include "platform/text/Localization.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/placedata/ZQRCategoryDaoCore.h"
#include "sdk/placedata/ZQRPlaceDaoCore.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRComputeRouteRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupView.h"
#include "sdk/routesetup/ZQRRouteSetupViewCell.h"
#include "sdk/routesetup/ZQRRouteSetupViewFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewRequestSignal.h"
#include "sdk/search/ZQRLocatePlaceFinishSignal.h"
#include "sdk/search/ZQRLocatePlaceRequestSignal.h"
#include "sdk/search/ZQRLocatePlaceViewCells.h"

#include "support/SignalLog.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using platform::Point;
using platform::Rect;
using platform::RunLoop;
using platform::Window;
using Strings = std::vector<std::string>;
using Stop = ZQRRouteRequest::Stop;

namespace {

const char* const mscRequester = "placeInfoView";

// Places by id: each lies on the layer named in its table entry ("" : no POI).
class LayerPoiDao : public ZQRPoiDao
{
public:
    std::shared_ptr<ZQRPoi> get(const std::string& placeId) const override
    {
        const auto found = mLayers.find(placeId);
        if (found == mLayers.end())
            return nullptr;
        QxMapModule::QxPOIDescriptor descriptor;
        descriptor.mLayerName = found->second;
        return std::make_shared<ZQRPoi>(descriptor);
    }
    void remove(const std::string&) override {}

    std::map<std::string, std::string> mLayers;
};

// "A" for a place, "@" for a position, "-" for none.
std::string stopText(const std::optional<Stop>& stop)
{
    if (!stop)
        return "-";
    if (const auto* place = std::get_if<std::string>(&*stop))
        return *place;
    return "@";
}

// "origin > d1 d2 [order, accessible]".
std::string requestText(const ZQRRouteRequest* request)
{
    if (!request)
        return "none";
    std::string text = stopText(request->getOrigin()) + " >";
    for (const Stop& stop : request->getDestinations())
        text += " " + stopText(stop);
    if (request->getDestinationsOrder() != ZQRRouteRequest::eInOrder)
        text += " optimal";
    if (request->getIsAccessible())
        text += " accessible";
    return text;
}

ZQRRouteRequest makeRequest(std::optional<Stop> origin, std::vector<Stop> destinations)
{
    ZQRRouteRequest request(ZQRRouteRequest::eFastest, ZQRRouteRequest::eInOrder);
    if (origin)
        request.setOrigin(std::any(*origin));
    request.setDestinations(std::move(destinations));
    return request;
}

// The layout direction for a test; left to right again afterwards.
class SetupDirection
{
public:
    explicit SetupDirection(bool rightToLeft)
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
            rightToLeft ? platform::Application::LayoutDirection::eRightToLeft
                        : platform::Application::LayoutDirection::eLeftToRight);
    }
    ~SetupDirection()
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
            platform::Application::LayoutDirection::eLeftToRight);
    }
    SetupDirection(const SetupDirection&) = delete;
    SetupDirection& operator=(const SetupDirection&) = delete;
};

} // namespace

// The shipped map view, themed by a test bundle, its route computer silenced; the editor fed with places
// (a café and shops in the main building, a kiosk outside, "ghost" known to nobody) and shown in the window.
class RouteEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::setPreferredLanguages({"en"});
        std::filesystem::create_directories(mDir.file("bundle/config"));
        std::filesystem::copy_file(testDataPath("theme/v2-accent-red.json"),
                                   mDir.file("bundle/config/qx_app_theme.json"));
        mMapView = std::make_shared<ZQRMapView>(Rect{{0, 0}, {320, 480}});
        mLog = std::make_unique<SignalLog>(
            mMapView.get(),
            Strings{"ComputeRouteRequest", "RouteSetupViewFinish", "RouteSetupViewRequest", "LocatePlaceRequest"},
            [this](const ZQRSignal& signal) -> std::string {
                if (const auto* s = dynamic_cast<const ZQRComputeRouteRequestSignal*>(&signal)) {
                    mAsked = s->getMRouteRequest();
                    return requestText(s->getMRouteRequest().get());
                }
                if (const auto* s = dynamic_cast<const ZQRRouteSetupViewFinishSignal*>(&signal))
                    return s->getMReceiverID() + " " + requestText(s->getMRouteRequest().get()) +
                           (s->getMRouteResult() ? " route" : " no route");
                if (const auto* s = dynamic_cast<const ZQRRouteSetupViewRequestSignal*>(&signal))
                    return s->getMReceiverID() + " " + requestText(s->getMRouteRequest().get());
                if (const auto* s = dynamic_cast<const ZQRLocatePlaceRequestSignal*>(&signal))
                    return s->getMTitle();
                return {};
            });
        ZQRStateMachine* machine = mMapView->getMStateMachine();
        ASSERT_TRUE(machine);
        platform::NotificationCenter::defaultCenter().removeObserver(machine->getComponent("routeComputer").get());
        mTheme = std::dynamic_pointer_cast<ZQRThemeLoader>(machine->getComponent("themeLoader"));
        mView = std::dynamic_pointer_cast<ZQRRouteSetupView>(
            machine->getComponent("uiChoreographer")->getComponent("routeSetupView"));
        ASSERT_TRUE(mTheme && mView && mView->getMTableView());
        mTheme->handleBundleReady(
            ZQRBundleReadySignal(std::make_shared<ZQRBundleManifest>(mDir.file("bundle"), 0), nullptr, "bundle"));

        const json layout = {
            {"layer", "site"},
            {"buildings",
             {{"main",
               {{"displayIndex", 0}, {"floors", {{"main-0", {{"layer", "layer-0"}, {"levelIndex", 0}}}}}}}}}};
        const json texts = {
            {"site", {{"name", "Quay"}}}, {"main", {{"name", "Main hall"}}}, {"main-0", {{"name", "Ground"}}}};
        mLayout = std::make_shared<ZQRVenueLayout>(layout, texts);
        mView->handleParametersLoaded(ZQRParametersLoadedSignal(nullptr, mLayout));
        auto places = std::make_shared<ZQRPlaceDaoCore>(nullptr);
        auto pois = std::make_shared<LayerPoiDao>();
        for (const auto& [id, name, layer] : std::vector<std::array<std::string, 3>>{{"cafe", "Cafe", "layer-0"},
                                                                                     {"shoes", "Shoes", "layer-0"},
                                                                                     {"books", "Books", "layer-0"},
                                                                                     {"toys", "Toys", "layer-0"},
                                                                                     {"kiosk", "Kiosk", "site"}}) {
            places->add(std::make_shared<ZQRPlace>(id, name, "", std::optional<Strings>(Strings{}), ""));
            pois->mLayers[id] = layer;
        }
        mPlaces = places;
        mPois = pois;
        mView->handlePlaceDataLoaded(
            ZQRPlaceDataLoadedSignal(places, std::make_shared<ZQRCategoryDaoCore>(), pois));

        mWindow.addSubview(mMapView);
        mView->addView(mMapView.get(), [this] {
            platform::View& root = *mView->getView();
            platform::LayoutConstraint::activate({
                root.topAnchor().constraintEqualTo(mMapView->topAnchor()),
                root.bottomAnchor().constraintEqualTo(mMapView->bottomAnchor()),
                root.leadingAnchor().constraintEqualTo(mMapView->leadingAnchor()),
                root.trailingAnchor().constraintEqualTo(mMapView->trailingAnchor()),
            });
        });
        advance(0.0);
    }
    void TearDown() override
    {
        mLog.reset();
        mView.reset();
        mTheme.reset();
        mMapView.reset();
        platform::setPreferredLanguages({});
        RunLoop::main().runUntilIdle();
    }

    void advance(double seconds)
    {
        mWindow.layoutIfNeeded();
        RunLoop::main().runUntilIdle();
        RunLoop::main().advance(
            std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(seconds)));
        RunLoop::main().runUntilIdle();
        mWindow.layoutIfNeeded();
    }
    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), mMapView.get());
        advance(0.0);
    }
    // The requester opens the editor on the request.
    void open(const ZQRRouteRequest& request, const std::string& requester = mscRequester)
    {
        post(std::make_shared<ZQRRouteSetupViewRequestSignal>(requester, &request));
    }
    // The route computer's answer to the last request: a route to the destinations in the given order (the
    // request's own when none is given), or a failure.
    void answer(bool success, std::optional<std::vector<Stop>> visited = std::nullopt)
    {
        ASSERT_TRUE(mAsked) << "nothing was asked";
        if (!success) {
            post(std::make_shared<ZQRComputeRouteFinishSignal>(mView->getID(), mAsked.get(), nullptr,
                                                               "Route failed: no path"));
            return;
        }
        ZQRRouteRequest corrected = *mAsked;
        if (visited)
            corrected.setDestinations(*visited);
        post(std::make_shared<ZQRComputeRouteFinishSignal>(
            mView->getID(), *mAsked, corrected, mAsked->getDestinations(),
            std::make_shared<ZQRRouteResult>(corrected.getDestinations(), 150.0, 120.0), nullptr, nullptr));
    }

    Point centreOf(const platform::View& view) const
    {
        const Rect rect = view.convertRectToView(view.getBounds(), nullptr);
        return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
    }
    // A finger lifted where it touched; `settle` lets what the tap started run its course.
    bool tap(const platform::View& view, double settle = 1.0)
    {
        mWindow.layoutIfNeeded();
        const Point point = centreOf(view);
        if (!mWindow.sendTouch(Window::TouchPhase::eBegan, point))
            return false;
        mWindow.sendTouch(Window::TouchPhase::eEnded, point);
        advance(settle);
        return true;
    }
    platform::TableView& table() { return *mView->getMTableView(); }
    std::shared_ptr<ZQRRouteSetupViewCell> cell(int64_t row)
    {
        return std::dynamic_pointer_cast<ZQRRouteSetupViewCell>(table().cellForRowAtIndexPath({0, row}));
    }
    // Each row: "name | building | floor | icon | x" (x: the remove button shows), in row order.
    Strings rows()
    {
        Strings out;
        for (int64_t row = 0; row < table().numberOfRowsInSection(0); ++row) {
            const auto shown = cell(row);
            if (!shown) {
                out.push_back("(out of view)");
                continue;
            }
            out.push_back(shown->getMPlaceLabel()->getText() + " | " + shown->getMBuildingTextLabel()->getText() +
                          " | " + shown->getMFloorTextLabel()->getText() + " | " + shown->getMIconName() +
                          (shown->getMRemoveItem()->isHidden() ? "" : " | x"));
        }
        return out;
    }
    std::string request() const
    {
        return mView->getMRouteRequest() ? requestText(&*mView->getMRouteRequest()) : "none";
    }

    platform::VirtualClock mClock;
    TempDir mDir;
    Window mWindow{Rect{{0, 0}, {320, 480}}};
    std::shared_ptr<ZQRMapView> mMapView;
    std::shared_ptr<ZQRThemeLoader> mTheme;
    std::shared_ptr<ZQRRouteSetupView> mView;
    std::shared_ptr<ZQRVenueLayout> mLayout;
    std::shared_ptr<ZQRPlaceDao> mPlaces;
    std::shared_ptr<ZQRPoiDao> mPois;
    // The last request sent to the route computer.
    std::shared_ptr<const ZQRRouteRequest> mAsked;
    // The editor's requests and answers as they were delivered.
    std::unique_ptr<SignalLog> mLog;
};

// What each combination of start and destinations lists: the start row always (empty: "Choose a start"),
// the destinations with waypoint icons and the end icon last, the add row while a destination can be added
// (there is a start, or no destination yet); names, buildings and floors from the places and positions, a
// remove button on every row that holds a stop.
TEST_F(RouteEditor, TheListShowsTheStartTheDestinationsAndTheAddRow)
{
    const std::optional<Stop> inMain =
        Stop(ZQRPosition(46.0, 6.6, 0.0, ZQRSceneContext::initWithBuildingID("main", "main-0")));
    const std::optional<Stop> outside = Stop(ZQRPosition(46.0, 6.6, 0.0, nullptr));
    const std::optional<Stop> kiosk = Stop(std::string("kiosk"));
    struct Case
    {
        const char* mName;
        std::optional<Stop> mOrigin;
        std::vector<Stop> mDestinations;
        Strings mRows;
    };
    const std::vector<Case> cases = {
        {"no start, one destination",
         std::nullopt,
         {std::string("cafe")},
         {"Choose a start |  |  | icon_instruction_start",
          "Cafe | Main hall | Ground | icon_instruction_end | x"}},
        {"a start and one destination",
         kiosk,
         {std::string("cafe")},
         {"Kiosk | Quay |  | icon_instruction_start | x", "Cafe | Main hall | Ground | icon_instruction_end | x",
          "Add a destination |  |  | icon_plus"}},
        {"the user's position and three destinations",
         inMain,
         {std::string("cafe"), std::string("shoes"), std::string("books")},
         {"Your location | Main hall | Ground | icon_instruction_start | x",
          "Cafe | Main hall | Ground | icon_instruction_waypoint | x",
          "Shoes | Main hall | Ground | icon_instruction_waypoint | x",
          "Books | Main hall | Ground | icon_instruction_end | x", "Add a destination |  |  | icon_plus"}},
        {"nothing yet",
         std::nullopt,
         {},
         {"Choose a start |  |  | icon_instruction_start", "Add a destination |  |  | icon_plus"}},
        {"a position outside and an unknown place",
         outside,
         {std::string("ghost")},
         {"Your location | Quay |  | icon_instruction_start | x",
          "Place not available |  |  | icon_instruction_end | x", "Add a destination |  |  | icon_plus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        open(makeRequest(c.mOrigin, c.mDestinations));
        EXPECT_EQ(rows(), c.mRows);
        EXPECT_EQ(mView->getCount(), c.mDestinations.size() + (c.mOrigin ? 1u : 0u));
        // Rows without a stop are coloured as prompts.
        const auto last = cell(int64_t(c.mRows.size()) - 1);
        ASSERT_TRUE(last);
        if (c.mRows.back().find(" | x") == std::string::npos) {
            EXPECT_EQ(last->getMPlaceLabel()->getTextColor(), *mTheme->colorAccent());
        }
        ASSERT_TRUE(tap(*mView->getMBackButton()));
        EXPECT_FALSE(mView->getMReceiverID());
    }
}

// Removing a stop animates the list as the request changes. The start: row 0 reloaded (now a prompt) and
// the add row deleted; the only destination without a start: its row deleted and the add row inserted at
// 1. Right after a removal, the remove buttons of the rows that moved remove their new rows' stops; a tag
// that names no stop removes nothing.
TEST_F(RouteEditor, RemovingStopsAnimatesTheRowsAndKeepsTheButtonsRight)
{
    open(makeRequest(std::string("kiosk"), {std::string("cafe")}));
    answer(true);
    const auto startCell = cell(0);
    const auto addCell = cell(2);
    ASSERT_TRUE(tap(*startCell->getMRemoveItem(), 0.0));
    EXPECT_EQ(request(), "- > cafe");
    EXPECT_TRUE(table().isAnimatingRows());
    advance(0.15);
    EXPECT_GT(startCell->getFrame().origin.x, 0.0) << "the old start slides out to the right";
    EXPECT_GT(addCell->getFrame().origin.x, 0.0) << "the add row slides out to the right";
    EXPECT_EQ(cell(0)->getMPlaceLabel()->getText(), "Choose a start");
    advance(0.3);
    EXPECT_EQ(addCell->getSuperview(), nullptr);
    EXPECT_EQ(rows(), (Strings{"Choose a start |  |  | icon_instruction_start",
                               "Cafe | Main hall | Ground | icon_instruction_end | x"}));
    EXPECT_FALSE(mView->getMStart()->isEnabled());

    const auto cafeCell = cell(1);
    ASSERT_TRUE(tap(*cafeCell->getMRemoveItem(), 0.0));
    EXPECT_EQ(request(), "- >");
    advance(0.15);
    EXPECT_GT(cafeCell->getFrame().origin.x, 0.0);
    ASSERT_TRUE(cell(1));
    EXPECT_LT(cell(1)->getFrame().origin.x, 0.0) << "the add row comes in from the left";
    advance(0.3);
    EXPECT_EQ(rows(),
              (Strings{"Choose a start |  |  | icon_instruction_start", "Add a destination |  |  | icon_plus"}));
    EXPECT_EQ(mLog->take(),
              (Strings{"RouteSetupViewRequest placeInfoView kiosk > cafe", "ComputeRouteRequest kiosk > cafe"}))
        << "no computation without a start or a destination";
    ASSERT_TRUE(tap(*mView->getMBackButton()));

    open(makeRequest(std::string("kiosk"), {std::string("cafe"), std::string("shoes"), std::string("books")}));
    answer(true);
    ASSERT_TRUE(tap(*cell(1)->getMRemoveItem(), 0.0));
    EXPECT_FALSE(mView->getMBusyView()->isHidden()) << "the list is covered while the route is computed";
    answer(true);
    // Mid-slide, the shoes row (row 1 now) is tapped: the shoes go, not the books.
    ASSERT_TRUE(table().isAnimatingRows());
    ASSERT_TRUE(tap(*cell(1)->getMRemoveItem(), 0.0));
    answer(true);
    EXPECT_EQ(request(), "kiosk > books");
    advance(0.5);
    EXPECT_EQ(rows(), (Strings{"Kiosk | Quay |  | icon_instruction_start | x",
                               "Books | Main hall | Ground | icon_instruction_end | x",
                               "Add a destination |  |  | icon_plus"}));
    for (int64_t row = 0; row < 2; ++row)
        EXPECT_EQ(cell(row)->getMRemoveItem()->getTag(), row);

    platform::Button stale;
    for (int tag : {2, 9, -1}) {
        stale.setTag(tag);
        mView->removeItem(stale);
    }
    EXPECT_EQ(request(), "kiosk > books") << "tags that name no stop remove nothing";
}

// The optimise button shows once two destinations have a route, reads "Optimised" (disabled) after an
// optimised computation, whose order the list then shows, and "Optimise" again after the next one; the
// accessible toggle asks for an accessible route and takes the accent colour while on. A failed computation
// says so and disables start.
TEST_F(RouteEditor, TogglesComputeAgainAndShowTheirState)
{
    const platform::Button& optimise = *mView->getMOptimize();
    const platform::Button& accessible = *mView->getMAccessible();
    open(makeRequest(std::string("kiosk"), {std::string("cafe")}));
    answer(true);
    EXPECT_TRUE(optimise.isHidden()) << "one destination";
    EXPECT_EQ(mView->getMRouteDescription()->getText(), "3 min (120 m)");
    EXPECT_TRUE(mView->getMStart()->isEnabled());
    ASSERT_TRUE(tap(*mView->getMBackButton()));

    open(makeRequest(std::string("kiosk"), {std::string("cafe"), std::string("shoes")}));
    EXPECT_TRUE(optimise.isHidden()) << "no route yet";
    answer(true);
    ASSERT_FALSE(optimise.isHidden());
    EXPECT_TRUE(optimise.isEnabled());
    EXPECT_EQ(optimise.getCurrentTitle(), "Optimise");
    EXPECT_EQ(accessible.getCurrentTitleColor(), *mTheme->buttonColorEnabled());

    ASSERT_TRUE(tap(optimise));
    EXPECT_EQ(mLog->take().back(), "ComputeRouteRequest kiosk > cafe shoes optimal");
    answer(true, std::vector<Stop>{std::string("shoes"), std::string("cafe")});
    EXPECT_FALSE(optimise.isEnabled());
    EXPECT_EQ(optimise.getCurrentTitle(), "Optimised");
    EXPECT_EQ(rows()[1].substr(0, 5), "Shoes") << "the list follows the computed order";
    EXPECT_EQ(request(), "kiosk > shoes cafe") << "the next computation keeps this order";

    ASSERT_TRUE(tap(accessible));
    EXPECT_EQ(mLog->take().back(), "ComputeRouteRequest kiosk > shoes cafe accessible");
    EXPECT_EQ(accessible.getCurrentTitleColor(), *mTheme->colorAccent());
    answer(true);
    EXPECT_TRUE(optimise.isEnabled());
    EXPECT_EQ(optimise.getCurrentTitle(), "Optimise");

    ASSERT_TRUE(tap(accessible));
    EXPECT_EQ(accessible.getCurrentTitleColor(), *mTheme->buttonColorEnabled());
    answer(false);
    EXPECT_EQ(mView->getMRouteDescription()->getText(), "No route could be found between these places.");
    EXPECT_FALSE(mView->getMStart()->isEnabled());
    EXPECT_TRUE(mView->getMBusyView()->isHidden());
}

// A row opens the search for itself ("Choose a start" for row 0, "Add a destination" otherwise); the place
// picked becomes the start (row 0), a new destination (the add row) or replaces the row's destination. A
// cancelled search or an unknown place changes nothing. Each way the editor serves the same requester again
// and computes the route.
TEST_F(RouteEditor, ASearchFromARowChangesThatRow)
{
    struct Case
    {
        int64_t mRow;
        std::optional<std::string> mPicked;
        const char* mTitle;
        const char* mRequest;
    };
    const std::vector<Case> cases = {
        {0, "books", "Choose a start", "books > cafe"},     {2, "toys", "Add a destination", "kiosk > cafe toys"},
        {1, "shoes", "Add a destination", "kiosk > shoes"}, {1, std::nullopt, "Add a destination", "kiosk > cafe"},
        {1, "ghost", "Add a destination", "kiosk > cafe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mRow);
        SCOPED_TRACE(c.mPicked.value_or("(cancelled)"));
        open(makeRequest(std::string("kiosk"), {std::string("cafe")}));
        answer(true);
        mLog->take();
        ASSERT_TRUE(cell(c.mRow));
        ASSERT_TRUE(tap(*cell(c.mRow)));
        EXPECT_EQ(mLog->take(), Strings{std::string("LocatePlaceRequest ") + c.mTitle});
        post(std::make_shared<ZQRLocatePlaceFinishSignal>(mView->getID(), c.mPicked));
        EXPECT_EQ(mLog->take(), (Strings{std::string("RouteSetupViewRequest placeInfoView ") + c.mRequest,
                                         std::string("ComputeRouteRequest ") + c.mRequest}));
        EXPECT_EQ(mView->getMReceiverID(), std::optional<std::string>(mscRequester));
        answer(true);
        ASSERT_TRUE(tap(*mView->getMBackButton()));
    }
}

// Start hands back the request as it was computed with its route; back hands back nothing. Either way the
// editor is free for the next requester, and a request while it serves another changes nothing.
TEST_F(RouteEditor, StartAndBackAnswerTheRequester)
{
    open(makeRequest(std::string("kiosk"), {std::string("cafe")}));
    open(makeRequest(std::string("books"), {std::string("toys")}), "routeView");
    EXPECT_EQ(request(), "kiosk > cafe") << "served already";
    answer(true);
    mLog->take();
    ASSERT_TRUE(tap(*mView->getMStart()));
    EXPECT_EQ(mLog->take(), Strings{"RouteSetupViewFinish placeInfoView kiosk > cafe route"});
    EXPECT_FALSE(mView->getMReceiverID());

    open(makeRequest(std::string("books"), {std::string("toys")}), "routeView");
    ASSERT_TRUE(tap(*mView->getMBackButton()));
    EXPECT_EQ(mLog->take().back(), "RouteSetupViewFinish routeView none no route");
    ASSERT_TRUE(tap(*mView->getMStart()));
    EXPECT_TRUE(mLog->take().empty()) << "nobody is served";
}

// The editor gives up the request it serves when the user interface leaves it any other way than for its own
// search: a map request, a state change away from the route set-up, or another requester taking the search
// screen meanwhile. After that the next request is served. Its own search keeps it serving.
TEST_F(RouteEditor, LeavingTheEditorFreesIt)
{
    const auto intoOwnSearch = [this] {
        mView->requestLocatePlaceView(1);
        advance(0.0);
        mView->handleState(ZQRStateSignal(ZQRStateClass::eRouteSetup, ZQRStateClass::eLocatePlace));
    };
    struct Case
    {
        const char* mName;
        std::function<void()> mLeave;
        bool mFreed;
    };
    const std::vector<Case> cases = {
        {"the host's map request", [this] { post(std::make_shared<ZQRMapRequestSignal>()); }, true},
        {"to the map",
         [this] { mView->handleState(ZQRStateSignal(ZQRStateClass::eRouteSetup, ZQRStateClass::eMap)); }, true},
        {"its own search", intoOwnSearch, false},
        {"its own search, then another requester's",
         [&] {
             intoOwnSearch();
             post(std::make_shared<ZQRLocatePlaceRequestSignal>("locatePlaceButtonView", "Search"));
         },
         true},
        {"its own search, then the place card",
         [&] {
             intoOwnSearch();
             mView->handleState(ZQRStateSignal(ZQRStateClass::eLocatePlace, ZQRStateClass::ePlaceInfo));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        open(makeRequest(std::nullopt, {std::string("cafe")}));
        ASSERT_TRUE(mView->getMReceiverID());
        c.mLeave();
        EXPECT_EQ(mView->getMReceiverID().has_value(), !c.mFreed);
        open(makeRequest(std::nullopt, {std::string("toys")}), "routeView");
        EXPECT_EQ(request(), c.mFreed ? "- > toys" : "- > cafe");
        mView->dismissRouteSetupView();
        advance(0.0);
    }
}

// The remove buttons sit on the trailing side and the names read from the leading side, in both directions.
TEST_F(RouteEditor, RowsLayOutByTheLayoutDirection)
{
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        SetupDirection direction(rightToLeft);
        mWindow.setNeedsLayout();
        open(makeRequest(std::string("kiosk"), {std::string("cafe")}));
        answer(true);
        const auto row = cell(1);
        ASSERT_TRUE(row);
        const double remove = centreOf(*row->getMRemoveItem()).x;
        const double icon = centreOf(*row->getMImageView()).x;
        EXPECT_EQ(remove > icon, !rightToLeft);
        EXPECT_EQ(row->getMPlaceLabel()->getTextAlignment(),
                  rightToLeft ? platform::TextStyle::Alignment::eRight : platform::TextStyle::Alignment::eLeft);
        ASSERT_TRUE(tap(*mView->getMBackButton()));
    }
}

// While the editor searches, it styles the search screen's rows: a place the route computer cannot route to
// (here none can: no map is loaded) is greyed and takes no touch; categories stay open to choose.
TEST_F(RouteEditor, TheSearchForAStopGreysPlacesThatCannotBeRouted)
{
    const auto placeRow = ZQRLocatePlaceViewPlaceCell::make(ZQRLocatePlaceViewPlaceCell::mscReuseIdentifier);
    const auto categoryRow =
        ZQRLocatePlaceViewCategoryCell::make(ZQRLocatePlaceViewCategoryCell::mscReuseIdentifier);
    ASSERT_TRUE(placeRow && categoryRow);
    mView->styleView(*placeRow, ZQRLocatePlaceItem(mPlaces->get("cafe")));
    EXPECT_FALSE(placeRow->isUserInteractionEnabled());
    EXPECT_FALSE(placeRow->getMPlaceLabel()->isEnabled());
    EXPECT_EQ(placeRow->getBackgroundColor(), *mTheme->buttonColorDisabled());

    mView->styleView(*categoryRow,
                     ZQRLocatePlaceItem(std::make_shared<ZQRCategory>("food", "Food", "icon_search")));
    EXPECT_TRUE(categoryRow->isUserInteractionEnabled());
    EXPECT_TRUE(categoryRow->getMTextLabel()->isEnabled());
    EXPECT_EQ(categoryRow->getBackgroundColor(), *mTheme->colorPrimaryLight());
}
