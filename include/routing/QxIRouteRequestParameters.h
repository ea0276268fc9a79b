#pragma once

#include "routing/QxIRouteCallback.h"
#include "routing/QxIRoutingNode.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

namespace QxRoutingModule {

// A route request as the map view fills it and the routing solver reads it. A copy shares the routing
// nodes and the callback.
struct QxIRouteRequestParameters
{
    enum DestinationsOrder
    {
        // The destinations in the given order.
        eInOrder = 0,
        // The cheapest order of all destinations.
        eOptimised = 1,
        // The cheapest order, the last destination staying last.
        eOptimisedLastFixed = 2,
        // Only the cheapest destination to reach.
        eNearestOnly = 3
    };
    enum RequestType
    {
        eShortest = 0,
        eFastest = 1
    };

    int32_t mDestinationsOrder = eOptimisedLastFixed;
    int32_t mRequestType = eFastest;
    QxEngine::QxRefPtr<QxIRoutingNode> mOrigin;
    std::list<QxEngine::QxRefPtr<QxIRoutingNode>> mDestinations;
    // Names the route must not use; names the graph does not know are ignored.
    std::set<std::string> mExcludedAttributes;
    std::set<std::string> mExcludedModalities;
    // A segment whose modality is a key reports the value's modality instead (the route found is the same).
    std::map<std::string, std::string> mModalitySubstitutions;
    QxEngine::QxRefPtr<QxIRouteCallback> mCallback;
};

} // namespace QxRoutingModule
