// The route computer's node lookups, against a routing module of the test's making: a destination that
// passes the routable check (a point on an edge may serve) but gets no node from the node-only lookup its
// place in the request calls for is dropped like an unroutable one, so the engine request never holds a
// missing node and the kept destinations stay in step with its nodes.
#include "NavigationFakes.h"

#include "framework/ZQRMapView.h"
#include "framework/ZQRPlaceDynamic.h"
#include "framework/ZQRPlaceVisibilityRamp.h"
#include "framework/ZQRPosition.h"
#include "routes/ZQRRouteRequest.h"
#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingNode.h"
#include "routing/QxIRoutingSolver.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/navigation/ZQRRouteComputer.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/placedata/ZQRPlaceDaoCore.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRVenueLayout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every position has a point on an edge; only those west of longitude 7 lie near a graph node. Records the
// requests it is asked and finds no route, which the test does not need.
class EdgeOnlySolver : public QxIRoutingSolver
{
public:
    bool computeRouteWithCallback(QxRoutingModule::QxIRouteRequestParameters*) override { return false; }
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>
    computeRoute(QxRoutingModule::QxIRouteRequestParameters& request) override
    {
        mRequests.push_back(request);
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
        if (options.mMode == QxRoutingNodeSearchOptions::eNode && position.mXOrLongitude >= 7.0)
            return nullptr;
        return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>(new FakeRoutingPoint(position));
    }
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> getRoutingNodeForPlaceID(const std::string&) override
    {
        return nullptr;
    }

    std::vector<QxRoutingModule::QxIRouteRequestParameters> mRequests;
};

class EdgeOnlyRouting : public QxIRoutingModule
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
    EdgeOnlySolver mSolver;
};

// A route computer on the routing module above, with a venue whose outside is the layer "site". It holds the
// layout weakly: the fixture keeps it.
struct EdgeOnlyComputer
{
    EdgeOnlyComputer()
    {
        ZQRMapLoadedSignal loaded(nullptr);
        loaded.setMQxRoutingModule(&routing);
        computer->handleMapLoaded(loaded);
        computer->handleParametersLoaded(ZQRParametersLoadedSignal(params, layout));
    }

    std::shared_ptr<ZQRMapView> view = std::make_shared<ZQRMapView>(ZQRMapView::WithoutLoad{});
    std::shared_ptr<ZQRRouteComputer> computer =
        std::make_shared<ZQRRouteComputer>(view.get(), nlohmann::json::object());
    EdgeOnlyRouting routing;
    std::shared_ptr<ZQRAppParams> params = std::make_shared<ZQRAppParams>(nlohmann::json::object());
    std::shared_ptr<ZQRVenueLayout> layout =
        std::make_shared<ZQRVenueLayout>(nlohmann::json{{"layer", "site"}}, nlohmann::json::object());
};

} // namespace

TEST(RouteComputerNodeLookups, ADestinationWithoutANodeForItsLookupIsDropped)
{
    EdgeOnlyComputer fixture;
    ZQRRouteComputer* computer = fixture.computer.get();
    EdgeOnlyRouting& routing = fixture.routing;

    const ZQRPosition nearNode(46.5, 6.5, 0.0), edgeOnly(46.5, 7.5, 0.0), last(46.5, 7.6, 0.0);
    struct Case
    {
        const char* what;
        int64_t order;
        // How many destinations reach the engine.
        size_t nodes;
    };
    const Case cases[] = {
        // The last may lie on an edge: only the middle one, looked up for a graph node, goes.
        {"in order", ZQRRouteDestinationsOrderInOrder, 2},
        {"best order keeping the last", ZQRRouteDestinationsOrderOptimalKeepLast, 2},
        // The solver places every destination: all need graph nodes.
        {"best order", ZQRRouteDestinationsOrderOptimal, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZQRRouteRequest request(ZQRRouteRequestTypeFastest, c.order);
        request.setOrigin(nearNode);
        request.setDestinations({nearNode, edgeOnly, last});
        ASSERT_TRUE(computer->routable(ZQRRouteRequest::Stop(edgeOnly))) << "a point on an edge serves the check";
        routing.mSolver.mRequests.clear();
        computer->requestRoute("asker", std::make_shared<ZQRRouteRequest>(request), nullptr);
        ASSERT_EQ(routing.mSolver.mRequests.size(), 1u);
        const auto& sent = routing.mSolver.mRequests.front();
        EXPECT_EQ(sent.mDestinations.size(), c.nodes);
        for (const auto& node : sent.mDestinations)
            EXPECT_TRUE(node);
    }
}

// A host's run-time place has no POI and no node of its own in the graph: it is found where the host put it,
// with the lookup its place in the request calls for.
TEST(RouteComputerNodeLookups, ARunTimePlaceIsLookedUpAtItsPosition)
{
    EdgeOnlyComputer fixture;
    ZQRRouteComputer* computer = fixture.computer.get();
    EdgeOnlyRouting& routing = fixture.routing;
    auto places = std::make_shared<ZQRPlaceDaoCore>(nullptr);
    const auto place = [](const char* id, double longitude) {
        return ZQRPlaceDynamic::initWithId(id, "", R"({"name": "Kiosk"})", ZQRPosition(46.5, longitude, 0.0),
                                           ZQRPlaceSize(1.0f, 10.0f), 0, 0, 0, nullptr, ZQRPlaceVisibilityRamp());
    };
    places->add(place("kiosk", 6.25));
    places->add(place("stall", 7.25));
    computer->handlePlaceDataLoaded(ZQRPlaceDataLoadedSignal(places, nullptr, nullptr));

    EXPECT_TRUE(computer->routable(ZQRRouteRequest::Stop(std::string("kiosk"))));
    EXPECT_TRUE(computer->routable(ZQRRouteRequest::Stop(std::string("stall")))) << "a point on an edge serves";
    EXPECT_FALSE(computer->routable(ZQRRouteRequest::Stop(std::string("unknown"))));

    ZQRRouteRequest request(ZQRRouteRequestTypeFastest, ZQRRouteDestinationsOrderInOrder);
    request.setOrigin(std::string("kiosk"));
    // The stall, not last, needs a graph node and has none near it: dropped; the kiosk at the end stays.
    request.setDestinations({std::string("stall"), std::string("kiosk")});
    computer->requestRoute("asker", std::make_shared<ZQRRouteRequest>(request), nullptr);
    ASSERT_EQ(routing.mSolver.mRequests.size(), 1u);
    const auto& sent = routing.mSolver.mRequests.front();
    ASSERT_TRUE(sent.mOrigin);
    EXPECT_DOUBLE_EQ(sent.mOrigin->getPosition().mXOrLongitude, 6.25);
    ASSERT_EQ(sent.mDestinations.size(), 1u);
    EXPECT_DOUBLE_EQ(sent.mDestinations.front()->getPosition().mXOrLongitude, 6.25);
}
