// The route controller on scripted timelines: the test plays the state machine, the navigation controller (its
// display requests and instruction signals), the engine navigation (its distance from the route and its
// instructions), the routing solver (the nearest routable point) and the route computer (its answers), and
// reads the recomputations and routes the controller posts. The controller is the shipped description's
// element, so its subscriptions are the shipped ones.
#include "NavigationFakes.h"

#include "camera/ZQRSceneContext.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingNode.h"
#include "routing/QxIRoutingSolver.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/navigation/ZQRInstructionSignal.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/navigation/ZQRRouteController.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRComputeRouteRequestSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/utilities/ZQRJson.h"

#include "support/FakeMapModule.h"
#include "support/MachineDescription.h"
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

// Floor f1 from 0 to 4 metres.
class RerouteFloorMapModule : public FakeMapModule
{
public:
    using FakeMapModule::getHeightRange;
    bool getHeightRange(const std::string& layerName, float& lower, float& upper) override
    {
        if (layerName != "f1")
            return false;
        lower = 0.0f;
        upper = 4.0f;
        return true;
    }
};

// The nearest routable point lies `mNodeDistance` north of the asked position, in the position's own units
// (the test's toolbox has no reference system, so distances are plain Euclidean); none when unset.
class RerouteNearestPointSolver : public QxIRoutingSolver
{
public:
    bool computeRouteWithCallback(QxRoutingModule::QxIRouteRequestParameters*) override { return false; }
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>
    computeRoute(QxRoutingModule::QxIRouteRequestParameters&) override
    {
        return nullptr;
    }
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
    getRoutingNodeForPosition(const QxEngine::QxPosition& position) override
    {
        return getRoutingNodeForPosition(position, {});
    }
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
    getRoutingNodeForPosition(const QxEngine::QxPosition& position,
                              const QxRoutingNodeSearchOptions& options) override
    {
        mQueries.push_back(options);
        if (!mNodeDistance)
            return nullptr;
        QxEngine::QxPosition onGraph = position;
        onGraph.mYOrLatitude += *mNodeDistance;
        return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>(new FakeRoutingPoint(position, onGraph));
    }
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> getRoutingNodeForPlaceID(const std::string&) override
    {
        return nullptr;
    }

    std::optional<double> mNodeDistance;
    std::vector<QxRoutingNodeSearchOptions> mQueries;
};

class RerouteRouting : public QxIRoutingModule
{
public:
    const std::string& getName() const override { return mName; }
    QxIRoutingSolver* getRoutingSolver() override { return &mSolver; }
    QxRouteConverterFactory* getRouteConverterFactory() override { return nullptr; }
    int setModalityTimeForAttribute(const std::string&, const std::string&, float) override { return 0; }
    void getModalities(std::list<std::string>&) override {}
    void getAttributes(std::list<std::string>&) override {}
    bool getPlacesNearPosition(float, float, float, int, double, std::vector<QxPlaceNearPosition>&) override
    {
        return false;
    }

    std::string mName = "Routing";
    RerouteNearestPointSolver mSolver;
};

// An instruction of one leg of a route: the route computer's navigations skip the transition instructions,
// so the last instruction of a leg before the next is the waypoint.
class RerouteLegInstruction : public ScriptedInstruction
{
public:
    RerouteLegInstruction(uint32_t index, int32_t leg) : ScriptedInstruction(index, "f1", {}), mLeg(leg) {}
    int32_t getDestinationIndex() const override { return mLeg; }

private:
    int32_t mLeg;
};

// Two instructions per leg, one leg per destination; the distance from the route is the test's to set.
class RerouteLegsNavigation : public InstructionListNavigation<RerouteLegInstruction>
{
public:
    RerouteLegsNavigation(std::string name, int32_t legs) : mName(std::move(name))
    {
        mParameters.mSkipTransitionInstructions = true;
        for (int32_t leg = 0; leg < legs; ++leg)
            for (int k = 0; k < 2; ++k)
                mInstructions.emplace_back(new RerouteLegInstruction(uint32_t(mInstructions.size()), leg));
    }
    double getDistanceToRoute() const override { return mDistance; }

    const std::string mName;
    double mDistance = 0.0;
};

namespace {

// The controller's mID, which its recomputations carry as receiver.
std::string gRerouteControllerID;

json routeControllerElement()
{
    const json description = ZQRJson::initWithJsonFile(ZQRMapView::getBundle() + "/zqr_state_machine.json");
    for (const json& element : description.value("components", json::array()))
        if (element.value("id", "") == "routeController")
            return element;
    return json::object();
}

std::string rerouteStops(const std::vector<ZQRRouteRequest::Stop>& stops)
{
    std::string text = "[";
    for (const ZQRRouteRequest::Stop& stop : stops)
        text += (text.size() > 1 ? " " : "") + ZQRRouteRequest::describeStop(stop);
    return text + "]";
}

std::string rerouteOrigin(const ZQRRouteRequest& request)
{
    const auto* position = request.getOrigin() ? std::get_if<ZQRPosition>(&*request.getOrigin()) : nullptr;
    if (!position)
        return request.getOrigin() ? ZQRRouteRequest::describeStop(*request.getOrigin()) : "none";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f,%.1f", position->getLatitude(), position->getLongitude());
    return text;
}

// A recomputation: whom it answers, from where, to what, and the request's type, order and accessible flag.
// A route: its request's destinations and the navigation's name.
std::string describeRerouteSignal(const ZQRSignal& signal)
{
    if (const auto* compute = dynamic_cast<const ZQRComputeRouteRequestSignal*>(&signal)) {
        const ZQRRouteRequest* request = compute->getMRouteRequest().get();
        if (!request)
            return "?";
        return (compute->getMReceiverID() == gRerouteControllerID ? "self" : compute->getMReceiverID()) +
               " from " + rerouteOrigin(*request) + " to " + rerouteStops(request->getDestinations()) + " " +
               std::to_string(request->getRequestType()) + "/" + std::to_string(request->getDestinationsOrder()) +
               "/" + (request->getIsAccessible() ? "a" : "-");
    }
    if (const auto* route = dynamic_cast<const ZQRRouteRequestSignal*>(&signal)) {
        const auto* navigation = dynamic_cast<const RerouteLegsNavigation*>(route->getMQxNavigation().get());
        return (route->getMRouteRequest() ? rerouteStops(route->getMRouteRequest()->getDestinations()) : "?") +
               " " + (navigation ? navigation->mName : "?");
    }
    return {};
}

} // namespace

// A map view of the controller alone over a venue of one building with one floor (layer "f1"), with a routing
// module whose solver the test places, loaded with the given lost distance.
class RouteControllerTimeline : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(routeControllerElement().contains("handles"))
            << "the shipped description has no routeController";
        mPositionUtils->setMVenueLayout(mLayout);
        mPositionUtils->setMQxPositionToolbox(&mToolbox);
        mPositionUtils->setMQxMapModule(&mMapModule);
        mController = std::dynamic_pointer_cast<ZQRRouteController>(mMachine.getComponent("routeController"));
        ASSERT_NE(mController, nullptr);
        gRerouteControllerID = mController->getID();
        auto loaded = std::make_shared<ZQRMapLoadedSignal>(nullptr);
        loaded->setMQxRoutingModule(&mRouting);
        post(loaded);
        post(std::make_shared<ZQRPositionUtilsReadySignal>(mPositionUtils));
        parameters(25.0);
    }
    void TearDown() override { platform::RunLoop::main().runUntilIdle(); }

    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &mView);
        platform::RunLoop::main().runUntilIdle();
    }
    void parameters(double lostDistance)
    {
        mAppParams =
            std::make_shared<ZQRAppParams>(json{{"routingParams", {{"recomputeWhenLostDistance", lostDistance}}}});
        post(std::make_shared<ZQRParametersLoadedSignal>(mAppParams, mLayout));
    }
    void state(int64_t from, int64_t to) { post(std::make_shared<ZQRStateSignal>(from, to)); }
    // A route to the destinations (fastest unless said, in the given order, accessible) is shown: the route
    // signal, then the navigation controller's display request with its navigation.
    QxEngine::QxRefPtr<RerouteLegsNavigation> show(const std::string& name,
                                                   const std::vector<ZQRRouteRequest::Stop>& stops,
                                                   std::shared_ptr<ZQRRouteRequest> request = nullptr)
    {
        if (!request) {
            request = std::make_shared<ZQRRouteRequest>(ZQRRouteRequestTypeShortest,
                                                        ZQRRouteDestinationsOrderOptimalKeepLast, true);
            request->setOrigin(std::string("entrance"));
            request->setDestinations(stops);
        }
        QxEngine::QxRefPtr<RerouteLegsNavigation> navigation(
            new RerouteLegsNavigation(name, int32_t(stops.size())));
        const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> engine(navigation.get());
        post(std::make_shared<ZQRRouteRequestSignal>(request, std::make_shared<ZQRRouteResult>(stops, 60.0, 80.0),
                                                     engine, stops));
        post(std::make_shared<ZQRNavigationDisplayRequestSignal>(engine, 0, request.get(), stops));
        return navigation;
    }
    // The user at latitude 46.5, longitude 6.5 of floor f1, this far from the route, with this accuracy.
    void locate(RerouteLegsNavigation& navigation, double distanceFromRoute, double accuracy = 5.0)
    {
        navigation.mDistance = distanceFromRoute;
        post(std::make_shared<ZQRLocationDataSignal>(std::make_shared<ZQRLocation>(
            ZQRPosition(46.5, 6.5, 0.0, ZQRSceneContext::initWithBuildingID("b1", "1")), -1.0, accuracy)));
    }
    void instruction(uint64_t index)
    {
        post(std::make_shared<ZQRInstructionSignal>(index, index ? index - 1 : 0));
    }
    void failed(const ZQRRouteRequest* request)
    {
        post(std::make_shared<ZQRComputeRouteFinishSignal>(mController->getID(), request, nullptr,
                                                           "Route failed: no route"));
    }

    platform::VirtualClock mClock;
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    ZQRStateMachine mMachine{&mView, machineDescription(json::array({routeControllerElement()}))};
    SignalLog mLog{&mView, {"ComputeRouteRequest", "RouteRequest"}, describeRerouteSignal};
    std::shared_ptr<ZQRVenueLayout> mLayout = std::make_shared<ZQRVenueLayout>(
        json{{"buildings", {{"b1", {{"floors", {{"1", {{"layer", "f1"}}}}}}}}}}, json::object());
    QxEngine::QxPositionToolbox mToolbox;
    RerouteFloorMapModule mMapModule;
    RerouteRouting mRouting;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils = std::make_shared<ZQRPositionUtils>(nullptr, nullptr);
    std::shared_ptr<ZQRAppParams> mAppParams;
    std::shared_ptr<ZQRRouteController> mController;
};

// When a location leads to a recomputation: lost (farther than the lost distance and than the accuracy, both
// strictly), a routable point closer than 80 % of the distance from the route (strictly), and the route state.
TEST_F(RouteControllerTimeline, ALocationRecomputesOnlyWhenLostWithABetterRouteInTheRouteState)
{
    struct Case
    {
        const char* mWhat;
        double mLostDistance;
        double mDistanceFromRoute;
        double mAccuracy;
        std::optional<double> mNodeDistance;
        int64_t mState;
        bool mRecomputes;
    };
    const Case cases[] = {
        {"lost distance 0 switches it off", 0.0, 1000.0, 5.0, 1.0, 9, false},
        {"within the accuracy", 25.0, 30.0, 40.0, 20.0, 9, false},
        {"lost, a routable point 20 m away", 25.0, 30.0, 10.0, 20.0, 9, true},
        {"lost, the routable point exactly 24 m away", 25.0, 30.0, 10.0, 24.0, 9, false},
        {"exactly at the lost distance", 25.0, 25.0, 10.0, 1.0, 9, false},
        {"no routable point within reach", 25.0, 30.0, 10.0, std::nullopt, 9, false},
        {"a larger lost distance from the parameters", 50.0, 40.0, 10.0, 1.0, 9, false},
        {"outside the route state", 25.0, 30.0, 10.0, 20.0, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        parameters(c.mLostDistance);
        state(5, c.mState);
        mRouting.mSolver.mNodeDistance = c.mNodeDistance;
        const auto walk = show("A", {std::string("A"), std::string("B")});
        mLog.take();
        locate(*walk, c.mDistanceFromRoute, c.mAccuracy);
        EXPECT_EQ(mController->getMDistanceFromRoute(), c.mDistanceFromRoute);
        EXPECT_EQ(mLog.take(),
                  c.mRecomputes ? Strings{"ComputeRouteRequest self from 46.5,6.5 to [A B] 0/2/a"} : Strings{});
        post(std::make_shared<ZQRMapRequestSignal>());
    }
    // The routable point was looked for on the location's floor, points on edges included, within 200 m.
    ASSERT_FALSE(mRouting.mSolver.mQueries.empty());
    EXPECT_EQ(mRouting.mSolver.mQueries.back().mLayerName, "f1");
    EXPECT_EQ(mRouting.mSolver.mQueries.back().mMode, QxRoutingNodeSearchOptions::eEdgePointOrNode);
    EXPECT_EQ(mRouting.mSolver.mQueries.back().mMaximumDistance, 200.0f);
}

// One recomputation at a time: after a request, further locations ask nothing until the new navigation's
// display is requested or the computation fails; the answer is shown with the request as it was sent, and
// the new navigation replaces the old one. A location without a position, with a navigation, forgets the
// location and the distance.
TEST_F(RouteControllerTimeline, OneRecomputationIsInFlightAndItsRouteIsShown)
{
    state(5, 9);
    mRouting.mSolver.mNodeDistance = 1.0;
    const auto first = show("A", {std::string("A")});
    mLog.take();
    locate(*first, 30.0);
    locate(*first, 40.0);
    const Strings asked = mLog.take();
    ASSERT_EQ(asked, Strings{"ComputeRouteRequest self from 46.5,6.5 to [A] 0/2/a"});
    EXPECT_TRUE(mController->getMIsWaitingForNavigation());

    // The route computer's answer (its copy of the request) is shown, and its navigation then displayed.
    auto sent = std::make_shared<ZQRRouteRequest>(*mController->getMRouteRequest());
    sent->setOrigin(ZQRPosition(46.5, 6.5, 0.0));
    QxEngine::QxRefPtr<RerouteLegsNavigation> second(new RerouteLegsNavigation("A2", 1));
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> engine(second.get());
    const std::vector<ZQRRouteRequest::Stop> kept{std::string("A")};
    post(std::make_shared<ZQRComputeRouteFinishSignal>(mController->getID(), *sent, *sent, kept,
                                                       std::make_shared<ZQRRouteResult>(kept, 10.0, 12.0), engine,
                                                       nullptr));
    post(std::make_shared<ZQRComputeRouteFinishSignal>(
        "someoneElse", *sent, *sent, kept, std::make_shared<ZQRRouteResult>(kept, 10.0, 12.0), engine, nullptr));
    EXPECT_EQ(mLog.take(), Strings{"RouteRequest [A] A2"});
    EXPECT_TRUE(mController->getMIsWaitingForNavigation());
    post(std::make_shared<ZQRNavigationDisplayRequestSignal>(engine, 0, sent.get(), kept));
    EXPECT_FALSE(mController->getMIsWaitingForNavigation());
    EXPECT_EQ(mController->getMQxNavigation().get(), second.get());

    post(std::make_shared<ZQRLocationDataSignal>(nullptr));
    EXPECT_EQ(mController->getMCurrentLocation(), nullptr);
    EXPECT_EQ(mController->getMDistanceFromRoute(), 0.0);
    EXPECT_EQ(mLog.take(), Strings{});
}

// After the waypoint of A the new route goes to [B, C], keeping the request's type, order and accessible
// flag; a failed recomputation leaves the displayed request alone, so the next try still goes to B.
// Destinations are counted in the kept list: a request destination the route computer dropped does not
// shift them. An instruction before any waypoint passes nothing.
TEST_F(RouteControllerTimeline, RecomputationsGoToTheDestinationsNotYetReachedEvenAfterAFailure)
{
    state(5, 9);
    mRouting.mSolver.mNodeDistance = 1.0;
    const auto walk = show("ABC", {std::string("A"), std::string("B"), std::string("C")});
    instruction(0);
    EXPECT_EQ(mController->getMPassedDestinationIndices(), std::vector<uint64_t>{});
    instruction(2);
    EXPECT_EQ(mController->getMPassedDestinationIndices(), std::vector<uint64_t>{0});
    mLog.take();

    locate(*walk, 30.0);
    ASSERT_EQ(mLog.take(), Strings{"ComputeRouteRequest self from 46.5,6.5 to [B C] 0/2/a"});
    EXPECT_EQ(rerouteStops(mController->getMRouteRequest()->getDestinations()), "[A B C]")
        << "the displayed request changed before a new route came";
    failed(mController->getMRouteRequest().get());
    EXPECT_FALSE(mController->getMIsWaitingForNavigation());
    locate(*walk, 31.0);
    EXPECT_EQ(mLog.take(), Strings{"ComputeRouteRequest self from 46.5,6.5 to [B C] 0/2/a"});
    failed(nullptr);

    // The request named a place the route computer could not route to: the kept list is what counts.
    post(std::make_shared<ZQRMapRequestSignal>());
    auto request = std::make_shared<ZQRRouteRequest>();
    request->setDestinations({std::string("A"), std::string("nowhere"), std::string("B"), std::string("C")});
    const auto kept = show("kept", {std::string("A"), std::string("B"), std::string("C")}, request);
    instruction(4);
    EXPECT_EQ(mController->getMPassedDestinationIndices(), (std::vector<uint64_t>{0, 1}));
    mLog.take();
    locate(*kept, 30.0);
    EXPECT_EQ(mLog.take(), Strings{"ComputeRouteRequest self from 46.5,6.5 to [C] 1/0/-"});
}

// Leaving the route for the map drops the route: no recomputation is asked, and the answer to one asked
// before is not shown (it would bring back the route the user closed); nor is it over a route shown since.
TEST_F(RouteControllerTimeline, TheMapRequestDropsTheRouteAndALateAnswer)
{
    state(5, 9);
    mRouting.mSolver.mNodeDistance = 1.0;
    const auto walk = show("A", {std::string("A")});
    locate(*walk, 30.0);
    mLog.take();
    const ZQRRouteRequest sent = *mController->getMRouteRequest();
    post(std::make_shared<ZQRMapRequestSignal>());
    EXPECT_EQ(mController->getMRouteRequest(), nullptr);
    EXPECT_EQ(mController->getMQxNavigation(), nullptr);
    const std::vector<ZQRRouteRequest::Stop> kept{std::string("A")};
    post(std::make_shared<ZQRComputeRouteFinishSignal>(
        mController->getID(), sent, sent, kept, std::make_shared<ZQRRouteResult>(kept, 10.0, 12.0),
        QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>(walk.get()), nullptr));
    locate(*walk, 30.0);
    EXPECT_EQ(mLog.take(), Strings{});

    const auto second = show("B", {std::string("B")});
    locate(*second, 30.0);
    ASSERT_EQ(mLog.take().size(), 2u) << "the route and its recomputation";
    const auto third = show("C", {std::string("C")});
    mLog.take();
    post(std::make_shared<ZQRComputeRouteFinishSignal>(
        mController->getID(), sent, sent, kept, std::make_shared<ZQRRouteResult>(kept, 10.0, 12.0),
        QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>(second.get()), nullptr));
    EXPECT_EQ(mLog.take(), Strings{});
    EXPECT_EQ(mController->getMQxNavigation().get(), third.get());
}
