// The route set-up flow on scripted timelines: the test plays the place card (the requester), the route
// computer and the route set-up view by posting their signals, and reads every signal of the flow in the order
// it was delivered. The controller is the shipped description's element and the machine runs the shipped
// transitions from the place card's state, so the timelines show where the user interface goes as well.
#include "NavigationFakes.h"

#include "framework/ZQRLocation.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRComputeRouteRequestSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupController.h"
#include "sdk/routesetup/ZQRRouteSetupFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewRequestSignal.h"
#include "sdk/utilities/ZQRJson.h"

#include "support/SignalLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using Strings = std::vector<std::string>;

namespace {

const char* const mscSetupCard = "placeInfoView";
const char* const mscSetupController = "routeSetupController";

const Strings mscFlowSignals = {
    "RouteSetupRequest",    "ComputeRouteRequest", "ComputeRouteFinish", "RouteSetupViewRequest",
    "RouteSetupViewFinish", "RouteSetupFinish",    "RouteRequest",       "State"};

// A place by its id, a position by its latitude ("@46.1").
std::string describeSetupStop(const ZQRRouteRequest::Stop& stop)
{
    if (const auto* place = std::get_if<std::string>(&stop))
        return *place;
    char text[32];
    std::snprintf(text, sizeof text, "@%.1f", std::get<ZQRPosition>(stop).getLatitude());
    return text;
}

std::string describeStops(const std::vector<ZQRRouteRequest::Stop>& stops)
{
    std::string text = "[";
    for (const auto& stop : stops)
        text += (text.size() > 1 ? " " : "") + describeSetupStop(stop);
    return text + "]";
}

// "origin -> [destinations]", "none" for no origin; "no request" without one.
std::string describeRequest(const ZQRRouteRequest* request)
{
    if (!request)
        return "no request";
    return (request->getOrigin() ? describeSetupStop(*request->getOrigin()) : "none") + " -> " +
           describeStops(request->getDestinations());
}

// An answer carrying a route: the request, the navigation's name and the kept destinations.
std::string describeRoute(const ZQRRouteRequest* request, const ZQRRouteResult* result,
                          const QxNavigationModule::QxINavigation* navigation,
                          const std::vector<ZQRRouteRequest::Stop>& kept)
{
    if (!result)
        return "no route";
    const auto* scripted = dynamic_cast<const ScriptedNavigation*>(navigation);
    return "route " + (scripted ? scripted->mName : std::string("?")) + " " + describeRequest(request) + " kept " +
           describeStops(kept);
}

// Each signal with whom it is for and what it carries.
std::string describeFlowSignal(const ZQRSignal& signal)
{
    if (const auto* s = dynamic_cast<const ZQRRouteSetupRequestSignal*>(&signal))
        return s->getMReceiverID() + ": " + describeRequest(s->getMRouteRequest().get());
    if (const auto* s = dynamic_cast<const ZQRComputeRouteRequestSignal*>(&signal))
        return s->getMReceiverID() + ": " + describeRequest(s->getMRouteRequest().get());
    if (const auto* s = dynamic_cast<const ZQRComputeRouteFinishSignal*>(&signal))
        return s->getMReceiverID() + ": " + (s->getMRouteResult() ? "route" : s->getMError().value_or("?"));
    if (const auto* s = dynamic_cast<const ZQRRouteSetupViewRequestSignal*>(&signal))
        return s->getMReceiverID() + ": " + describeRequest(s->getMRouteRequest().get());
    if (const auto* s = dynamic_cast<const ZQRRouteSetupViewFinishSignal*>(&signal))
        return s->getMReceiverID() + ": " +
               describeRoute(s->getMRouteRequest().get(), s->getMRouteResult().get(), s->getMQxNavigation().get(),
                             s->getMKeptDestinations());
    if (const auto* s = dynamic_cast<const ZQRRouteSetupFinishSignal*>(&signal))
        return s->getMReceiverID() + ": " +
               describeRoute(s->getMRouteRequest().get(), s->getMRouteResult().get(), s->getMQxNavigation().get(),
                             s->getMKeptDestinations());
    if (const auto* s = dynamic_cast<const ZQRRouteRequestSignal*>(&signal))
        return describeRoute(s->getMRouteRequest().get(), s->getMRouteResult().get(), s->getMQxNavigation().get(),
                             s->getMKeptDestinations());
    if (const auto* s = dynamic_cast<const ZQRStateSignal*>(&signal))
        return std::to_string(s->getOldState()) + " -> " + std::to_string(s->getNewState());
    return {};
}

ZQRPosition positionAt(double latitude)
{
    return ZQRPosition(latitude, 6.6, 0.0);
}

// The route to the card's place as the card asks for it: no origin, the place alone.
ZQRRouteRequest toPlace(const std::string& place)
{
    ZQRRouteRequest request(ZQRRouteRequest::eFastest, ZQRRouteRequest::eInOrder);
    request.setDestinations({place});
    return request;
}

// The shipped transitions, starting on the place card; the shipped controller alone.
json flowDescription()
{
    json description = ZQRJson::initWithJsonFile(ZQRMapView::getBundle() + "/zqr_state_machine.json");
    json controller = json::object();
    for (const json& element : description.value("components", json::array()))
        if (element.value("id", "") == mscSetupController)
            controller = element;
    description["machine"]["initialState"] = "placeInfo";
    description["components"] = json::array({controller});
    return description;
}

} // namespace

// A map view with the flow's machine, its controller, the card's side of the finish and the log of the flow's
// signals.
struct Flow
{
    Flow()
    {
        // The card's side of the finish, as far as the route screens need it: a route is displayed with
        // everything the finish carries.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "RouteSetupFinish", &mView, [this](const platform::Notification& notification) {
                const auto finish = std::dynamic_pointer_cast<const ZQRRouteSetupFinishSignal>(
                    ZQRSignal::getSignal(notification.mUserInfo));
                if (!finish || !finish->isFor(mscSetupCard) || !finish->getMRouteResult())
                    return;
                ZQRNotificationCenter::postAsyncNotificationWithSignal(
                    std::make_shared<ZQRRouteRequestSignal>(
                        std::make_shared<ZQRRouteRequest>(*finish->getMRouteRequest()), finish->getMRouteResult(),
                        finish->getMQxNavigation(), finish->getMKeptDestinations()),
                    &mView);
            });
    }
    ~Flow()
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        platform::RunLoop::main().runUntilIdle();
    }
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    // The request the controller last sent to the route computer.
    std::shared_ptr<const ZQRRouteRequest> mAsked;
    // Before the machine: every signal is logged as it was posted, before the controller handles it.
    SignalLog mLog{&mView, mscFlowSignals, [this](const ZQRSignal& signal) {
                       if (const auto* s = dynamic_cast<const ZQRComputeRouteRequestSignal*>(&signal))
                           mAsked = s->getMRouteRequest();
                       // The controller's id is made anew with each controller: logged by its element's id.
                       std::string text = describeFlowSignal(signal);
                       const std::string id = mMachine.getComponent(mscSetupController)->getID();
                       if (text.compare(0, id.size(), id) == 0)
                           text.replace(0, id.size(), mscSetupController);
                       return text;
                   }};
    ZQRStateMachine mMachine{&mView, flowDescription()};
};

class RouteSetupTimeline : public testing::Test
{
protected:
    void SetUp() override { restart(); }
    void TearDown() override { mFlow.reset(); }

    // A fresh map view and controller: the controller never forgets a location.
    void restart()
    {
        mFlow.reset();
        mFlow = std::make_unique<Flow>();
        mController =
            std::dynamic_pointer_cast<ZQRRouteSetupController>(mFlow->mMachine.getComponent(mscSetupController));
        ASSERT_NE(mController, nullptr) << "the shipped description has no " << mscSetupController;
    }
    // The controller's own id, under which it asks and is answered.
    std::string controllerID() const { return mController->getID(); }
    Strings take() { return mFlow->mLog.take(); }

    // Posts as a partner would and runs the loop until nothing is left to do now.
    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &mFlow->mView);
        platform::RunLoop::main().runUntilIdle();
    }
    void locate(double latitude)
    {
        post(std::make_shared<ZQRLocationDataSignal>(
            std::make_shared<ZQRLocation>(positionAt(latitude), 0.0, 5.0)));
    }
    void setUp(const std::string& requester, const ZQRRouteRequest& request)
    {
        post(std::make_shared<ZQRRouteSetupRequestSignal>(requester, &request));
    }
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation(std::string name)
    {
        return QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>(new ScriptedNavigation(std::move(name), {}));
    }
    // The route computer's answers to the request `asked`.
    void computed(const std::string& receiver, const ZQRRouteRequest& asked, std::string name,
                  std::vector<ZQRRouteRequest::Stop> kept)
    {
        post(std::make_shared<ZQRComputeRouteFinishSignal>(receiver, asked, asked, kept,
                                                           std::make_shared<ZQRRouteResult>(kept, 60.0, 80.0),
                                                           navigation(std::move(name)), nullptr));
    }
    void failed(const std::string& receiver, const ZQRRouteRequest& asked)
    {
        post(std::make_shared<ZQRComputeRouteFinishSignal>(receiver, &asked, nullptr,
                                                           "Route failed: no routing node"));
    }
    // The request the controller last sent to the route computer.
    ZQRRouteRequest lastAsked() const { return mFlow->mAsked ? *mFlow->mAsked : ZQRRouteRequest(); }

    platform::VirtualClock mClock;
    std::unique_ptr<Flow> mFlow;
    std::shared_ptr<ZQRRouteSetupController> mController;
};

// With a location and a request without origin the route is computed at once from the location and no editor
// opens; the finish carries the request as sent (the location as origin), the route, its navigation and the
// kept destinations to the card, which displays it. The card's own request keeps no origin.
TEST_F(RouteSetupTimeline, ARequestWithoutOriginIsComputedFromTheLocationAndFinishesToTheCard)
{
    locate(46.1);
    take();
    const ZQRRouteRequest request = toPlace("shop");
    setUp(mscSetupCard, request);
    EXPECT_EQ(take(), (Strings{"RouteSetupRequest placeInfoView: none -> [shop]", "State 6 -> 8",
                               "ComputeRouteRequest routeSetupController: @46.1 -> [shop]"}));
    EXPECT_FALSE(request.getOrigin());

    computed(controllerID(), lastAsked(), "A", {std::string("shop")});
    EXPECT_EQ(take(), (Strings{"ComputeRouteFinish routeSetupController: route",
                               "RouteSetupFinish placeInfoView: route A @46.1 -> [shop] kept [shop]",
                               "RouteRequest route A @46.1 -> [shop] kept [shop]", "State 8 -> 9"}));
}

// Which way a request goes, by the locations fed before it and its origin: the last location with a position
// is kept however old (also when the host then says it has none); without one, or for a request that names
// its start, the editor opens on the request as it came.
TEST_F(RouteSetupTimeline, ARequestIsComputedOnlyWithAKnownLocationAndNoOrigin)
{
    struct Case
    {
        const char* what;
        std::vector<std::shared_ptr<const ZQRLocation>> fed;
        std::optional<ZQRRouteRequest::Stop> origin;
        std::string expected;
    };
    const auto location = [](double latitude) {
        return std::make_shared<const ZQRLocation>(positionAt(latitude), 0.0, 5.0);
    };
    const std::vector<Case> cases = {
        {"no location", {}, std::nullopt, "RouteSetupViewRequest routeSetupController: none -> [shop]"},
        {"a location without position",
         {std::make_shared<const ZQRLocation>()},
         std::nullopt,
         "RouteSetupViewRequest routeSetupController: none -> [shop]"},
        {"the last location",
         {location(46.1), location(46.2)},
         std::nullopt,
         "ComputeRouteRequest routeSetupController: @46.2 -> [shop]"},
        {"the last location, then none",
         {location(46.3), nullptr},
         std::nullopt,
         "ComputeRouteRequest routeSetupController: @46.3 -> [shop]"},
        {"a place as origin",
         {location(46.4)},
         ZQRRouteRequest::Stop(std::string("gate")),
         "RouteSetupViewRequest routeSetupController: gate -> [shop]"},
        {"a position as origin",
         {location(46.5)},
         ZQRRouteRequest::Stop(positionAt(47.0)),
         "RouteSetupViewRequest routeSetupController: @47.0 -> [shop]"},
    };
    for (const Case& c : cases) {
        restart();
        for (const auto& fed : c.fed)
            post(std::make_shared<ZQRLocationDataSignal>(fed));
        ZQRRouteRequest request = toPlace("shop");
        if (c.origin)
            request.setOrigin(*c.origin);
        take();
        setUp(mscSetupCard, request);
        const Strings lines = take();
        ASSERT_GE(lines.size(), 3u) << c.what;
        EXPECT_EQ(lines[2], c.expected) << c.what;
    }
}

// A route that cannot be computed from the location is not reported: the editor opens on the request with the
// location as start. The editor's route then finishes to the card as the editor gave it.
TEST_F(RouteSetupTimeline, AFailedComputationOpensTheEditorFromTheLocation)
{
    locate(46.1);
    setUp(mscSetupCard, toPlace("shop"));
    take();
    failed(controllerID(), lastAsked());
    EXPECT_EQ(take(), (Strings{"ComputeRouteFinish routeSetupController: Route failed: no routing node",
                               "RouteSetupViewRequest routeSetupController: @46.1 -> [shop]", "State 8 -> 8"}));

    ZQRRouteRequest edited = toPlace("shop");
    edited.setOrigin(std::string("gate"));
    edited.getDestinations().push_back(std::string("closed"));
    post(std::make_shared<ZQRRouteSetupViewFinishSignal>(
        controllerID(), &edited,
        std::make_shared<ZQRRouteResult>(std::vector<ZQRRouteRequest::Stop>{"shop"}, 1.0, 2.0), navigation("B"),
        std::vector<ZQRRouteRequest::Stop>{"shop"}));
    EXPECT_EQ(take(),
              (Strings{"RouteSetupViewFinish routeSetupController: route B gate -> [shop closed] kept [shop]",
                       "RouteSetupFinish placeInfoView: route B gate -> [shop closed] kept [shop]",
                       "RouteRequest route B gate -> [shop closed] kept [shop]", "State 8 -> 9"}));
}

// Leaving the editor without a route finishes to the card without one (nothing is displayed).
TEST_F(RouteSetupTimeline, LeavingTheEditorFinishesWithoutARoute)
{
    setUp(mscSetupCard, toPlace("shop"));
    EXPECT_EQ(take(), (Strings{"RouteSetupRequest placeInfoView: none -> [shop]", "State 6 -> 8",
                               "RouteSetupViewRequest routeSetupController: none -> [shop]", "State 8 -> 8"}));
    post(std::make_shared<ZQRRouteSetupViewFinishSignal>(controllerID()));
    EXPECT_EQ(take(), (Strings{"RouteSetupViewFinish routeSetupController: no route",
                               "RouteSetupFinish placeInfoView: no route"}));
}

// Answers addressed to others are not the controller's: the set-up view computes under its own id and the
// route view hears its own editor's finish; neither reaches the card.
TEST_F(RouteSetupTimeline, RepliesToOtherComponentsAreIgnored)
{
    locate(46.1);
    setUp(mscSetupCard, toPlace("shop"));
    const ZQRRouteRequest asked = lastAsked();
    take();
    computed("routeSetupView", asked, "A", {std::string("shop")});
    failed("routeSetupView", asked);
    post(std::make_shared<ZQRRouteSetupViewFinishSignal>("routeView"));
    post(std::make_shared<ZQRRouteSetupViewFinishSignal>(
        "routeView", &asked, std::make_shared<ZQRRouteResult>(asked.getDestinations(), 1.0, 2.0),
        navigation("B")));
    EXPECT_EQ(take(), (Strings{"ComputeRouteFinish routeSetupView: route",
                               "ComputeRouteFinish routeSetupView: Route failed: no routing node",
                               "RouteSetupViewFinish routeView: no route",
                               "RouteSetupViewFinish routeView: route B @46.1 -> [shop] kept [shop]"}));

    computed(controllerID(), asked, "C", {std::string("shop")});
    EXPECT_EQ(take(), (Strings{"ComputeRouteFinish routeSetupController: route",
                               "RouteSetupFinish placeInfoView: route C @46.1 -> [shop] kept [shop]",
                               "RouteRequest route C @46.1 -> [shop] kept [shop]", "State 8 -> 9"}));
}

// One set-up at a time: a second request before the first has finished takes over, and the answers of both
// computations go to the newer requester.
TEST_F(RouteSetupTimeline, ANewerRequesterReplacesTheOlder)
{
    setUp(mscSetupCard, toPlace("shop"));
    setUp("otherCard", toPlace("cafe"));
    EXPECT_EQ(mController->getMReceiverID(), std::optional<std::string>("otherCard"));
    take();
    post(std::make_shared<ZQRRouteSetupViewFinishSignal>(controllerID()));
    EXPECT_EQ(take(), (Strings{"RouteSetupViewFinish routeSetupController: no route",
                               "RouteSetupFinish otherCard: no route"}));

    locate(46.1);
    setUp(mscSetupCard, toPlace("shop"));
    const ZQRRouteRequest first = lastAsked();
    setUp("otherCard", toPlace("cafe"));
    take();
    computed(controllerID(), first, "A", {std::string("shop")});
    EXPECT_EQ(take(), (Strings{"ComputeRouteFinish routeSetupController: route",
                               "RouteSetupFinish otherCard: route A @46.1 -> [shop] kept [shop]"}));
}

// A set-up request that carries no route request has nothing to compute or edit: the requester hears at once
// that no route was set up, with or without a location, rather than waiting for an editor with nothing in it.
TEST_F(RouteSetupTimeline, ARequestWithoutARouteRequestFinishesWithoutARoute)
{
    setUp(mscSetupCard, toPlace("shop"));
    post(std::make_shared<ZQRRouteSetupRequestSignal>(mscSetupCard, nullptr));
    locate(46.1);
    post(std::make_shared<ZQRRouteSetupRequestSignal>("otherCard", nullptr));
    const Strings lines = take();
    const Strings finishes = [&] {
        Strings found;
        for (const std::string& line : lines)
            if (line.rfind("RouteSetupFinish", 0) == 0 || line.rfind("ComputeRouteRequest", 0) == 0)
                found.push_back(line);
        return found;
    }();
    EXPECT_EQ(finishes,
              (Strings{"RouteSetupFinish placeInfoView: no route", "RouteSetupFinish otherCard: no route"}));
}
