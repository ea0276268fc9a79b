/*
 * Exercises the route object alone, without solver or database. Helpers build one-leg routes whose
 * stored totals match their leg, and the tests then append routes, look up names and hand over a
 * request. Totals are set separately from the legs, so code that adds a leg directly must also
 * keep them in step.
 */
#include "routing/QxRoute.h"

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>

using namespace QxRoutingModule;

namespace {

// Does nothing when called; the test only looks at how many references to it exist.
class CountingCallback : public QxIRouteCallback
{
public:
    void onRouteComputed(int, const QxEngine::QxRefPtr<QxIRoute>&) override {}
};

QxRouteLeg leg(int index, std::initializer_list<float> lengths)
{
    QxRouteLeg leg;
    leg.mIndex = index;
    for (float length : lengths) {
        QxRouteSegment segment;
        segment.mLength = length;
        // Time is half the length, so a mix-up of length and duration changes the totals.
        segment.mTime = length / 2;
        leg.mSegments.push_back(segment);
        leg.mLength += length;
        leg.mDuration += length / 2;
    }
    return leg;
}

QxEngine::QxRefPtr<QxRoute> route(const QxRouteLeg& only)
{
    QxEngine::QxRefPtr<QxRoute> route(new QxRoute({{0, "walk"}, {3, "lift"}}, {{1, "stairs"}, {2, "narrow"}}));
    route->getLegs().push_back(only);
    route->setTotals(only.mLength, only.mDuration);
    return route;
}

} // namespace

// Chained legs add their totals; the destination indices are taken once, from the legs as they were.
TEST(Route, AppendedLegsAddUpAndTheDestinationOrderIsTakenOnce)
{
    QxEngine::QxRefPtr<QxRoute> first = route(leg(2, {10, 5, 0}));
    QxEngine::QxRefPtr<QxRoute> second = route(leg(0, {7, 0}));
    first->append(second.get());
    first->append(nullptr);
    // The legs measure 15 and 7, which gives 22, and half of that in time.
    EXPECT_DOUBLE_EQ(first->getLength(), 22.0);
    EXPECT_DOUBLE_EQ(first->getDuration(), 11.0);
    ASSERT_EQ(first->getLegs().size(), 2u);
    EXPECT_EQ(second->getLegs().size(), 1u);
    EXPECT_EQ(first->getDestinationIndices(), (std::list<int32_t>{2, 0}));
    first->append(route(leg(1, {1, 0})).get());
    // The list was fixed by the call above, so the later leg with index 1 does not appear.
    EXPECT_EQ(first->getDestinationIndices(), (std::list<int32_t>{2, 0}));
}

TEST(Route, NamesOfModalitiesAndAttributes)
{
    QxEngine::QxRefPtr<QxRoute> r = route(leg(0, {1, 0}));
    EXPECT_EQ(r->getModalityName(3), "lift");
    EXPECT_EQ(r->getModalityName(1), "");
    std::set<std::string> names{"kept"};
    // Names are added to the set already there; 9 has no name and adds nothing.
    r->getAttributeNames({1, 2, 9}, names);
    EXPECT_EQ(names, (std::set<std::string>{"kept", "narrow", "stairs"}));
}

// The route keeps the request without its callback, and shares its routing nodes.
TEST(Route, TheRequestCopyDropsTheCallback)
{
    QxIRouteRequestParameters request;
    EXPECT_EQ(request.mDestinationsOrder, QxIRouteRequestParameters::eOptimisedLastFixed);
    EXPECT_EQ(request.mRequestType, QxIRouteRequestParameters::eFastest);
    QxEngine::QxRefPtr<CountingCallback> callback(new CountingCallback);
    request.mCallback = callback;
    request.mExcludedModalities = {"stairs"};
    QxEngine::QxRefPtr<QxRoute> r = route(leg(0, {1, 0}));
    EXPECT_FALSE(r->getRequestParameters().mCallback);
    r->setRequestParameters(request);
    EXPECT_FALSE(r->getRequestParameters().mCallback);
    EXPECT_EQ(r->getRequestParameters().mExcludedModalities, request.mExcludedModalities);
    EXPECT_TRUE(request.mCallback);
    // The two references are the local pointer and the request's own; a third would mean the route
    // had kept the callback.
    EXPECT_EQ(callback->getNbReferences(), 2);
}
