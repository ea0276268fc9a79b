// The route computer, the compute-route bridge and the result collector on the sample venue's real routing
// graph, through the public map view as a host uses them: requests by place id and position, failures by
// their texts, destination orders against a brute-force search over the same graph, accessible routes, floor
// transitions of segments, and the destinations the instructions' indexes count in.
#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"

#include "application/QxIApplication.h"
#include "framework/ZQRComputeRouteCallback.h"
#include "framework/ZQRComputeRouteInterface.h"
#include "routes/ZQRInstructionIndex.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "routes/ZQRRouteResultCollector.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxIRoute.h"
#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingSolver.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/navigation/ZQRRouteComputer.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Stop = ZQRRouteRequest::Stop;

// What a host callback heard, in order.
struct Heard
{
    std::shared_ptr<const ZQRRouteRequest> mRequest;
    // Stays null when the request failed, so a test can tell the outcomes apart by this field
    // alone.
    std::shared_ptr<const ZQRRouteResult> mResult;
    // Empty when the route finished; otherwise the failure text the host received.
    std::string mError;
};

// Builds a callback whose two slots append to the caller's vector. The vector is captured by
// reference, so it must outlive the last answer the callback can receive. The display flag is what
// the finish slot returns, and with it the host accepts or refuses having the route shown; it
// plays no part in a failure.
std::shared_ptr<ZQRComputeRouteCallback> recorder(std::vector<Heard>& heard, bool display = false)
{
    auto callback = std::make_shared<ZQRComputeRouteCallback>();
    callback->mComputeRouteDidFinish = [&heard, display](ZQRMapView&, const auto& request, const auto& result) {
        heard.push_back({request, result, {}});
        return display;
    };
    callback->mComputeRouteDidFail = [&heard](ZQRMapView&, const auto& request, const std::string& error) {
        heard.push_back({request, nullptr, error});
    };
    return callback;
}

// Makes a request with the defaults most tests want: destinations in the given order, fastest, not
// accessible. A missing origin is passed on as an empty std::any, which setOrigin takes as "no
// origin", and so the "(null)" failure can be provoked.
std::shared_ptr<ZQRRouteRequest> request(std::optional<Stop> origin, const std::vector<Stop>& destinations,
                                         int64_t order = ZQRRouteDestinationsOrderInOrder,
                                         int64_t type = ZQRRouteRequestTypeFastest, bool accessible = false)
{
    auto made = std::make_shared<ZQRRouteRequest>(type, order, accessible);
    made->setOrigin(origin ? std::any(*origin) : std::any());
    made->setDestinations(destinations);
    return made;
}

// Turns stops into their texts so that whole lists can be compared at once and a mismatch prints
// readably. A place id is described by the id itself, as in "main-0.3".
Strings ids(const std::vector<Stop>& stops)
{
    Strings texts;
    for (const Stop& stop : stops)
        texts.push_back(ZQRRouteRequest::describeStop(stop));
    return texts;
}

} // namespace

// Loads the sample venue afresh for each test. compute() goes the host's way, through the view and
// its signals, while duration() asks the engine's solver directly; comparing the two checks the
// computer against the graph without relying on its own answers.
class RouteComputerOnTheSampleVenue : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests and duration() may use
    // the computer and its solver without checking them for null.
    void SetUp() override
    {
        ASSERT_TRUE(mMap.load());
        mComputer = mMap.component<ZQRRouteComputer>();
        ASSERT_TRUE(mComputer && mComputer->getMQxRoutingSolver());
    }

    // Asks through the public interface and waits for the answer.
    Heard compute(const std::shared_ptr<ZQRRouteRequest>& asked)
    {
        std::vector<Heard> heard;
        mMap.view().computeRoute(asked, recorder(heard));
        // The answer comes on a later turn of the run loop, so the loop has to be driven until
        // something is recorded.
        EXPECT_TRUE(mMap.waitUntil([&] { return !heard.empty(); }));
        // After a timeout the caller gets an empty Heard, with null pointers and no error text.
        // Callers therefore assert on mResult or mRequest before they dereference it.
        return heard.empty() ? Heard{} : heard.front();
    }

    // The engine's own cost of visiting the places in this order, by the same nodes the computer uses.
    double duration(const std::string& origin, const Strings& stops)
    {
        QxIRoutingSolver* solver = mComputer->getMQxRoutingSolver();
        QxRoutingModule::QxIRouteRequestParameters parameters;
        // Keeps the engine from rearranging the stops; otherwise the cost would not belong to the
        // order passed in.
        parameters.mDestinationsOrder = QxRoutingModule::QxIRouteRequestParameters::eInOrder;
        parameters.mRequestType = QxRoutingModule::QxIRouteRequestParameters::eFastest;
        parameters.mOrigin = solver->getRoutingNodeForPlaceID(origin);
        for (const std::string& stop : stops)
            parameters.mDestinations.push_back(solver->getRoutingNodeForPlaceID(stop));
        const auto route = solver->computeRoute(parameters);
        // An order without a route costs infinity, so it can never win when the smallest duration
        // is sought.
        return route ? route->getDuration() : std::numeric_limits<double>::infinity();
    }

    SampleVenueMap mMap;
    // Declared after mMap and so released before it, since members are destroyed in reverse order.
    std::shared_ptr<ZQRRouteComputer> mComputer;
};

// The setters accept untyped values, so the compiler cannot reject a wrong kind. The rule checked
// here is that a refused value leaves the request exactly as it was.
TEST(RouteRequestValues, UntypedValuesOfOtherKindsAreRefused)
{
    ZQRRouteRequest asked;
    asked.setOrigin(std::string("main-0.3"));
    // An integer is neither a place id nor a position: it is ignored, and the earlier origin stays
    // in place.
    asked.setOrigin(42);
    ASSERT_TRUE(asked.getOrigin());
    EXPECT_EQ(ZQRRouteRequest::describeStop(*asked.getOrigin()), "main-0.3");
    EXPECT_FALSE(asked.addDestination(7.5));
    EXPECT_TRUE(asked.getDestinations().empty());
    // A mixed list is taken in part: the integer is skipped, the id and the position are added,
    // and the answer is true because something was added. The next call adds nothing and answers
    // false, leaving two destinations.
    EXPECT_TRUE(asked.addDestinations({std::string("a"), 3, ZQRPosition(46.5, 6.6, 0.0)}));
    EXPECT_FALSE(asked.addDestinations({1, 2.0}));
    ASSERT_EQ(asked.getDestinations().size(), 2u);
    EXPECT_FALSE(asked.replaceDestinationAtIndex(0, true));
    // With two destinations the valid indexes are 0 and 1, so 2 is refused and does not append.
    EXPECT_FALSE(asked.replaceDestinationAtIndex(2, std::string("past the end")));
    // A plain string literal counts as a place id, just like a std::string.
    EXPECT_TRUE(asked.replaceDestinationAtIndex(1, "b"));
    EXPECT_EQ(ids(asked.getDestinations()), (Strings{"a", "b"}));
    EXPECT_FALSE(asked.removeDestinationAtIndex(2));
    EXPECT_TRUE(asked.removeDestinationAtIndex(0));
    EXPECT_EQ(ids(asked.getDestinations()), (Strings{"b"}));
    asked.removeAllDestinations();
    EXPECT_TRUE(asked.getDestinations().empty());
    // An empty value clears the origin, unlike a value of the wrong kind, which leaves it alone.
    asked.setOrigin(std::any());
    EXPECT_FALSE(asked.getOrigin());
    // Sets an origin again first, so that the null pointer on the next line has something to
    // clear.
    asked.setOrigin(ZQRPosition(46.5, 6.6, 0.0));
    asked.setOrigin(nullptr);
    EXPECT_FALSE(asked.getOrigin());
}

// Route requests compare asymmetrically, and results and segments compare their numbers with a
// tolerance. Code that swaps the two sides of a request comparison can get a different answer.
TEST(RouteRequestValues, EqualityAndCopies)
{
    const auto a = request(std::nullopt, {std::string("x")}, 1, ZQRRouteRequestTypeShortest);
    const auto b = request(Stop(std::string("o")), {std::string("x")}, 1, ZQRRouteRequestTypeFastest);
    EXPECT_TRUE(a->isEqualToRouteRequest(*b)) << "no origin on the first, request types not compared";
    // Seen from this side there is an origin, "o", and the other request has none, so they differ.
    EXPECT_FALSE(b->isEqualToRouteRequest(*a));
    ZQRRouteRequest copy(*b);
    copy.getDestinations().push_back(std::string("y"));
    EXPECT_EQ(b->getDestinations().size(), 1u) << "a copy has its own list";

    const ZQRSegment turn(4, ZQRFloorTransitionTypeNone, "", 3.0, 4.0, {});
    const ZQRRouteResult first({std::string("x")}, 10.0, 20.0, {turn});
    // A difference of 0.00005 passes and one of 0.001 does not, so the tolerance lies between
    // them. The segments take no part: the first result has one, this one has none, and they are
    // still equal.
    EXPECT_TRUE(first.isEqualToRouteResult(ZQRRouteResult({std::string("x")}, 10.00005, 20.0)));
    EXPECT_FALSE(first.isEqualToRouteResult(ZQRRouteResult({std::string("x")}, 10.001, 20.0)));
    EXPECT_FALSE(first.isEqualToRouteResult(ZQRRouteResult({std::string("y")}, 10.0, 20.0)));
    // The second argument is the floor transition type: 4 has to compare equal to
    // ZQRFloorTransitionTypeNone, while the 1 on the next line makes the segments differ. The
    // distance of 3.00005 against 3.0 is within tolerance.
    EXPECT_TRUE(turn.isEqualToSegment(ZQRSegment(4, 4, "", 3.00005, 4.0, {})));
    EXPECT_FALSE(turn.isEqualToSegment(ZQRSegment(4, 1, "", 3.0, 4.0, {})));
}

// The public index is wider than the engine's 32 bits, and "none" is the largest 32-bit value on
// both sides.
TEST(RouteInstructionIndex, NoneAndTheEnginesIndexesConvertBothWays)
{
    EXPECT_EQ(ZQRInstructionIndexNone, 4294967295ull);
    EXPECT_EQ(ZQRInstructionIndexToEngine(ZQRInstructionIndexNone), 0xFFFFFFFFu);
    EXPECT_EQ(ZQRInstructionIndexToEngine(7), 7u);
    // The value is 4294967296, whose low 32 bits are all zero. A plain cast would turn it into 0,
    // the index of a real first instruction, so anything too large has to become "none" instead.
    EXPECT_EQ(ZQRInstructionIndexToEngine(ZQRInstructionIndexNone + 1), 0xFFFFFFFFu) << "never cut to 0";
    EXPECT_EQ(ZQRInstructionIndexFromEngine(0xFFFFFFFFu), ZQRInstructionIndexNone);
}

// The map is constructed but not loaded, so there is no routing module yet. The request must still
// be answered, and later than the call itself, so that a host never gets its callback while still
// inside computeRoute.
TEST(RouteComputerBeforeTheMap, AnswersThatRoutingIsNotAvailable)
{
    SampleVenueMap map;
    std::vector<Heard> heard;
    map.view().computeRoute(request(Stop(std::string("main-0.3")), {std::string("main-0.4")}), recorder(heard));
    EXPECT_TRUE(heard.empty()) << "never within the call";
    ASSERT_TRUE(map.waitUntil([&] { return !heard.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(heard.front().mError, "Route failed: Routing module not available.");
}

TEST_F(RouteComputerOnTheSampleVenue, FailuresAnswerWithTheirTexts)
{
    // Far from the sample venue, so the graph has no point for it to be matched to.
    const ZQRPosition outside(0.0, 0.0, 0.0);
    struct Case
    {
        const char* what;
        std::shared_ptr<ZQRRouteRequest> asked;
        Strings excluded;
        std::string error;
    };
    // The origin cases give one valid destination, and the destination cases a valid origin, so
    // each text can have one cause. The last case has valid stops at both ends but excludes the
    // lift from an accessible route, so the search itself comes up empty.
    const Case cases[] = {
        {"unknown origin",
         request(Stop(std::string("nowhere")), {std::string("main-0.3")}),
         {},
         "Route failed: Origin not valid \"nowhere\""},
        {"no origin",
         request(std::nullopt, {std::string("main-0.3")}),
         {},
         "Route failed: Origin not valid \"(null)\""},
        {"origin off the map",
         request(Stop(outside), {std::string("main-0.3")}),
         {},
         "Route failed: Origin not valid \"" + outside.description() + "\""},
        {"no destination routable",
         request(Stop(std::string("main-0.3")), {std::string("x"), outside}),
         {},
         "Route failed: No valid destinations"},
        {"no destinations", request(Stop(std::string("main-0.3")), {}), {}, "Route failed: No valid destinations"},
        {"accessible without lifts",
         request(Stop(std::string("main-0.3")), {std::string("main-2.7")}, 0, 1, true),
         {"lift"},
         "Route failed: Route not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case; an empty list also wipes whatever the case before it excluded.
        mMap.view().setExcludedAttributes(c.excluded);
        const Heard heard = compute(c.asked);
        EXPECT_FALSE(heard.mResult);
        EXPECT_EQ(heard.mError, c.error);
        ASSERT_TRUE(heard.mRequest);
        // The failure has to return the request as the host made it, with its unroutable stops
        // still in it.
        EXPECT_TRUE(heard.mRequest->isEqualToRouteRequest(*c.asked)) << "the host's own request";
    }
    mMap.view().setExcludedAttributes({});
}

TEST_F(RouteComputerOnTheSampleVenue, DestinationOrdersReportTheDestinationsInVisitingOrder)
{
    const std::string origin = "main-0.3";
    // Spread over three floors and deliberately not in a sensible visiting order, so that
    // optimising can change something. Five stops keep the exhaustive search small: 120 orders, or
    // 24 with the last one fixed.
    const Strings stops = {"main-2.7", "main-0.6", "main-1.4", "main-0.9", "main-1.8"};
    // The engine's cheapest visiting order, by trying every one.
    const auto bestOrder = [&](Strings places, bool keepLast) {
        double best = std::numeric_limits<double>::infinity();
        // next_permutation reaches all the orders only when it starts from the sorted one. With
        // keepLast the final element is left out of both the sorting and the permuting, so it
        // stays at the end.
        std::sort(places.begin(), places.end() - (keepLast ? 1 : 0));
        do {
            best = std::min(best, duration(origin, places));
        } while (std::next_permutation(places.begin(), places.end() - (keepLast ? 1 : 0)));
        return best;
    };
    for (size_t count = 2; count <= stops.size(); ++count) {
        const Strings asked(stops.begin(), stops.begin() + std::ptrdiff_t(count));
        std::vector<Stop> destinations(asked.begin(), asked.end());
        // What the checks below demand of each value: 0 keeps the order asked for, 1 finds the
        // cheapest order, 2 does so with the last stop fixed, and 3 visits a single stop, the
        // cheapest to reach.
        for (const int64_t order : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::to_string(count) + " stops, order " + std::to_string(order));
            const Heard heard = compute(request(Stop(origin), destinations, order));
            ASSERT_TRUE(heard.mResult) << heard.mError;
            const Strings visited = ids(heard.mResult->getDestinations());
            // The optimised order shows in the result alone; the request handed back keeps the
            // order the host gave.
            EXPECT_EQ(ids(heard.mRequest->getDestinations()), asked) << "the host's own order";
            // Walking the reported destinations in the reported order must cost what the result
            // claims. A list left in the asked order after optimising would fail here.
            EXPECT_NEAR(heard.mResult->getDuration(), duration(origin, order == 3 ? visited : visited), 1e-3);
            if (order == 0) {
                EXPECT_EQ(visited, asked);
            } else if (order == 3) {
                // One destination is reported although several were asked for, and its cost is
                // compared with the best of the single trips from the origin.
                ASSERT_EQ(visited.size(), 1u);
                double cheapest = std::numeric_limits<double>::infinity();
                for (const std::string& stop : asked)
                    cheapest = std::min(cheapest, duration(origin, {stop}));
                EXPECT_NEAR(heard.mResult->getDuration(), cheapest, 1e-3);
            } else {
                // Sorting both lists compares which places are visited without regard to their
                // order: none lost, none repeated.
                Strings sorted = visited;
                std::sort(sorted.begin(), sorted.end());
                Strings expected = asked;
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(sorted, expected);
                if (order == 2) {
                    EXPECT_EQ(visited.back(), asked.back());
                }
                // Compared by cost, not by sequence, because two different orders could tie.
                EXPECT_NEAR(heard.mResult->getDuration(), bestOrder(asked, order == 2), 1e-3);
            }
        }
    }
}

// Only the last destination may be a point on an edge, and none under the optimal order: the engine refuses
// any other, so positions before the last route at all only when they were looked up as nodes.
TEST_F(RouteComputerOnTheSampleVenue, PositionsBeforeTheLastAreRoutedToGraphNodes)
{
    // This route merely supplies positions that are certain to lie on the graph's paths.
    const Heard there = compute(request(Stop(std::string("main-0.3")), {std::string("main-0.6")}));
    ASSERT_TRUE(there.mResult && !there.mResult->getSegments().empty());
    // Points along the way, on the route's own path.
    std::vector<Stop> positions;
    // Takes the middle point of each path with at least two points. Index size / 2 stays in range:
    // 1 for two points, 2 for five.
    for (const ZQRSegment& segment : there.mResult->getSegments())
        if (segment.getPath().size() >= 2)
            positions.push_back(segment.getPath()[segment.getPath().size() / 2]);
    // With fewer than two there would be no position before the last, and the test would prove
    // nothing.
    ASSERT_GE(positions.size(), 2u);
    // Order 3 is left out because it reports a single destination, while the check below expects
    // all of them to be kept.
    for (const int64_t order : {0, 1, 2}) {
        SCOPED_TRACE(order);
        const Heard heard = compute(request(Stop(std::string("main-0.3")), positions, order));
        ASSERT_TRUE(heard.mResult) << heard.mError;
        EXPECT_EQ(heard.mResult->getDestinations().size(), positions.size());
    }
}

TEST_F(RouteComputerOnTheSampleVenue, AnAccessibleRouteTakesTheLiftAndTheExclusionsAddToIt)
{
    // Writes each floor change as its type and transition id, such as "1 L2", and leaves out
    // segments that stay on their floor.
    const auto floorChanges = [](const ZQRRouteResult& result) {
        Strings changes;
        for (const ZQRSegment& segment : result.getSegments())
            if (segment.getFloorTransitionType() != ZQRFloorTransitionTypeNone)
                changes.push_back(std::to_string(segment.getFloorTransitionType()) + " " +
                                  segment.getFloorTransitionId());
        return changes;
    };
    const Heard any = compute(request(Stop(std::string("main-0.3")), {std::string("main-2.7")}));
    ASSERT_TRUE(any.mResult);
    // Type 1 is the lift. Unless the unrestricted route avoids it, the accessible route below
    // would not show that the accessible flag makes the difference.
    for (const std::string& change : floorChanges(*any.mResult))
        EXPECT_NE(change.substr(0, 1), "1") << "left to itself the route climbs otherwise: " << change;

    const Heard accessible =
        compute(request(Stop(std::string("main-0.3")), {std::string("main-2.7")}, 0, 1, /*accessible*/ true));
    ASSERT_TRUE(accessible.mResult) << accessible.mError;
    // One ride from the ground floor to the second: the lift, named by its transition id.
    EXPECT_EQ(floorChanges(*accessible.mResult), (Strings{"1 L2"}));
    for (const ZQRSegment& segment : accessible.mResult->getSegments()) {
        const int64_t maneuver = segment.getManeuverType();
        // Public types are one less than the engine's: a turn (3 to 6) changes no floor.
        if (maneuver >= 1 && maneuver <= 8) {
            EXPECT_EQ(segment.getFloorTransitionType(), ZQRFloorTransitionTypeNone);
        }
        if (segment.getFloorTransitionType() == ZQRFloorTransitionTypeNone) {
            EXPECT_EQ(segment.getFloorTransitionId(), "");
        }
    }
    // The host's exclusions add to the accessible ones: without the lift nothing leaves the floor.
    mMap.view().setExcludedAttributes({"lift"});
    // If the host's list replaced the accessible exclusions, the stairs would be open again and a
    // route would be found.
    EXPECT_EQ(compute(request(Stop(std::string("main-0.3")), {std::string("main-2.7")}, 0, 1, true)).mError,
              "Route failed: Route not available");
    EXPECT_TRUE(compute(request(Stop(std::string("main-0.3")), {std::string("main-2.7")})).mResult)
        << "not accessible: stairs and escalators remain";
    mMap.view().setExcludedAttributes({});
    // With the host's exclusions gone the same request succeeds again, so they were what stopped
    // it and nothing of them lingers.
    EXPECT_TRUE(compute(request(Stop(std::string("main-0.3")), {std::string("main-2.7")}, 0, 1, true)).mResult);
}

// The engine counts an instruction's destination in the destinations it was given, the routable ones: with one
// dropped, the signals carry that list beside the host's own request, and every index lands in it.
TEST_F(RouteComputerOnTheSampleVenue, TheKeptDestinationsAreWhatTheInstructionsCountIn)
{
    // Declared before the log, whose handler captures these lists by reference, so they outlive
    // it. The signals are held by shared pointer to be examined after they have been delivered.
    std::vector<std::shared_ptr<const ZQRComputeRouteFinishSignal>> finishes;
    std::vector<std::shared_ptr<const ZQRRouteRequestSignal>> shown;
    std::vector<ZQRRouteRequest::Stop> displayed;
    SignalLog log(
        &mMap.view(), {"ComputeRouteFinish", "RouteRequest", "NavigationDisplayRequest"},
        [&](const ZQRSignal& signal) {
            // Copies just the kept destinations, the one part of this signal the test looks at.
            if (const auto* display = dynamic_cast<const ZQRNavigationDisplayRequestSignal*>(&signal))
                displayed = display->getMKeptDestinations();
            if (const auto* finish = dynamic_cast<const ZQRComputeRouteFinishSignal*>(&signal))
                finishes.push_back(
                    std::static_pointer_cast<const ZQRComputeRouteFinishSignal>(finish->shared_from_this()));
            if (const auto* route = dynamic_cast<const ZQRRouteRequestSignal*>(&signal))
                shown.push_back(std::static_pointer_cast<const ZQRRouteRequestSignal>(route->shared_from_this()));
            // The log's own text is not used here; the handler is there for the lists it fills.
            return std::string();
        });
    const auto asked = request(Stop(std::string("main-0.3")),
                               {std::string("main-1.4"), std::string("not-a-place"), std::string("main-2.7")});
    std::vector<Heard> heard;
    mMap.view().computeRoute(asked, recorder(heard, /*display*/ true));
    // Accepting the route sends further signals after the host's callback, so the wait is for
    // those and not for the callback.
    ASSERT_TRUE(mMap.waitUntil([&] { return !shown.empty() && !displayed.empty(); }));
    ASSERT_EQ(finishes.size(), 1u);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].mRequest->isEqualToRouteRequest(*asked)) << "the host sees its own request";
    EXPECT_EQ(ids(heard[0].mResult->getDestinations()), (Strings{"main-1.4", "main-2.7"}));
    const Strings kept = {"main-1.4", "main-2.7"};
    EXPECT_EQ(ids(finishes[0]->getMKeptDestinations()), kept);
    // Both lists travel in the same signal: three destinations as asked, two as kept. A reader has
    // to pick the kept ones to resolve an instruction's index.
    EXPECT_EQ(ids(finishes[0]->getMOriginalRouteRequest()->getDestinations()).size(), 3u);
    EXPECT_EQ(ids(shown[0]->getMKeptDestinations()), kept);
    EXPECT_EQ(ids(displayed), kept) << "the navigation display hears them too";
    ASSERT_TRUE(shown[0]->getMRouteRequest());
    EXPECT_TRUE(shown[0]->getMRouteRequest()->isEqualToRouteRequest(*asked));
    const auto& navigation = shown[0]->getMQxNavigation();
    ASSERT_TRUE(navigation && navigation->getNumberOfInstructions() > 0);
    // Segments and engine instructions correspond one to one.
    EXPECT_EQ(heard[0].mResult->getSegments().size(), navigation->getNumberOfInstructions());
    // The conversion to size_t makes a negative index huge, so it would fail the check as well.
    for (uint32_t i = 0; i < navigation->getNumberOfInstructions(); ++i)
        EXPECT_LT(size_t(navigation->getInstruction(i)->getDestinationIndex()), kept.size()) << i;
    // In the kept list index 1 is main-2.7; in the host's list it would be "not-a-place", with
    // main-2.7 at 2.
    EXPECT_EQ(navigation->getInstruction(navigation->getNumberOfInstructions() - 1)->getDestinationIndex(), 1)
        << "the last leg reaches main-2.7, not the dropped place";
}

TEST_F(RouteComputerOnTheSampleVenue, RequestsAreServedOnePerTurnInOrder)
{
    std::vector<Heard> heard;
    const Strings targets = {"main-0.4", "main-1.4", "main-0.5"};
    for (const std::string& target : targets)
        mMap.view().computeRoute(request(Stop(std::string("main-0.3")), {target}), recorder(heard));
    EXPECT_TRUE(heard.empty());
    // Turn by turn: the requests travel, each is computed on a turn of its own, the answers travel back.
    platform::RunLoop& loop = platform::RunLoop::main();
    // The limit of 100 turns makes a lost answer fail the test and not hang it.
    size_t turns = 0;
    while (heard.size() < targets.size() && turns < 100) {
        // Single turns are run by hand because waiting for all the answers at once would hide two
        // of them arriving in the same turn.
        const size_t before = heard.size();
        loop.runOnce();
        ++turns;
        EXPECT_LE(heard.size(), before + 1) << "one answer per turn";
    }
    ASSERT_EQ(heard.size(), targets.size());
    // The targets differ, so matching them by position shows that the answers come in the order
    // asked.
    for (size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(ids(heard[i].mResult->getDestinations()), (Strings{targets[i]}));
}

TEST_F(RouteComputerOnTheSampleVenue, TheBridgeDisplaysOnlyWhatTheHostAccepts)
{
    SignalLog log(&mMap.view(), {"RouteRequest"});
    struct Case
    {
        const char* what;
        bool hasFinish;
        bool accept;
        size_t displayed;
    };
    // A route is displayed when a finish slot exists and returns true. Without the slot nobody has
    // accepted it, so it is not shown.
    const Case cases[] = {
        {"refused", true, false, 0}, {"accepted", true, true, 1}, {"no finish slot", false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Heard> heard;
        auto callback = recorder(heard, c.accept);
        if (!c.hasFinish)
            callback->mComputeRouteDidFinish = nullptr;
        mMap.view().computeRoute(request(Stop(std::string("main-0.3")), {std::string("main-0.4")}), callback);
        // Runs for a fixed time and does not wait for an event, since two of the three cases
        // expect nothing to be displayed.
        mMap.advance(0.1);
        EXPECT_EQ(heard.size(), c.hasFinish ? 1u : 0u);
        // Taking the entries also empties the log, so the one from the accepted case is not
        // counted again in the next.
        EXPECT_EQ(log.take().size(), c.displayed);
    }
    // A callback without a failure slot hears nothing of a failure, and nothing breaks.
    std::vector<Heard> heard;
    auto onlyFinish = recorder(heard);
    onlyFinish->mComputeRouteDidFail = nullptr;
    mMap.view().computeRoute(request(Stop(std::string("nowhere")), {std::string("main-0.4")}), onlyFinish);
    mMap.advance(0.1);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(log.take().empty());
}

TEST_F(RouteComputerOnTheSampleVenue, TheCollectorCallsBackOnceWithTheResultsThatArrived)
{
    // The collector needs just the interface, so the bridge is fetched from the state machine by
    // name and cast to it.
    const auto interface = std::dynamic_pointer_cast<ZQRComputeRouteInterface>(
        mMap.view().getMStateMachine()->getComponent("computeRouteAPIBridge"));
    ASSERT_TRUE(interface);
    SignalLog log(&mMap.view(), {"RouteRequest"});
    std::vector<size_t> calls;
    // The middle request has an unknown origin and fails. It adds no result but still counts as
    // answered; otherwise the collector would wait for it forever.
    auto collector = std::make_shared<ZQRRouteResultCollector>(
        std::vector<std::shared_ptr<const ZQRRouteRequest>>{
            request(Stop(std::string("main-0.3")), {std::string("main-0.4")}),
            request(Stop(std::string("nowhere")), {std::string("main-0.4")}),
            request(Stop(std::string("main-0.3")), {std::string("main-1.4")})},
        interface, [&](const auto& results) { calls.push_back(results.size()); });
    collector->start();
    EXPECT_TRUE(calls.empty());
    mMap.advance(0.1);
    // A single entry of 2 says both that the callback ran once and that it got the two routes that
    // were found.
    EXPECT_EQ(calls, (std::vector<size_t>{2}));
    EXPECT_TRUE(collector->haveAllRoutesFinished());
    EXPECT_TRUE(log.take().empty()) << "collected routes are not displayed";

    // With nothing to collect no answer will ever arrive to trigger the callback, so the collector
    // has to schedule it itself. Adding 100 marks this collector's call: zero results are recorded
    // as 100, which cannot be confused with the 2 above.
    auto none = std::make_shared<ZQRRouteResultCollector>(
        std::vector<std::shared_ptr<const ZQRRouteRequest>>{}, interface,
        [&](const auto& results) { calls.push_back(results.size() + 100); });
    none->start();
    EXPECT_EQ(calls.size(), 1u) << "not within start";
    // Advancing by no time at all is enough, so the empty case is due on the next turn without a
    // delay.
    mMap.advance(0.0);
    EXPECT_EQ(calls, (std::vector<size_t>{2, 100}));
}
