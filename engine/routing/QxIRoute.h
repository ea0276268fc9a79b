#pragma once

#include "foundation/QxReferenced.h"

#include <cstdint>
#include <list>

namespace QxRoutingModule {

struct QxIRouteRequestParameters;

// A computed route: legs, one per destination reached, each made of segments along the routing graph.
// Made by the routing solver and only read afterwards.
class QxIRoute : public QxEngine::QxReferenced
{
public:
    ~QxIRoute() override = default;

    // Metres and seconds, over all legs.
    virtual double getLength() const = 0;
    virtual double getDuration() const = 0;
    // The request positions of the destinations in the order the route visits them. Taken from the legs
    // on the first call and kept.
    virtual const std::list<int32_t>& getDestinationIndices() = 0;
    // The request that produced the route, without its callback.
    virtual const QxIRouteRequestParameters& getRequestParameters() const = 0;
};

} // namespace QxRoutingModule
