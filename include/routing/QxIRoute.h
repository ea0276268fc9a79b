#pragma once

#include "foundation/QxReferenced.h"

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace QxRoutingModule {

struct QxIRouteRequestParameters;
struct QxRouteLeg;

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
    // One leg per destination reached, in the order the route visits them.
    virtual const std::vector<QxRouteLeg>& getLegs() const = 0;
    // The names of the routing graph's modality and attribute IDs that the segments carry: empty for an ID
    // without a name; only the IDs that have one are inserted.
    virtual const std::string& getModalityName(int32_t modalityID) const = 0;
    virtual void getAttributeNames(const std::set<int32_t>& attributeIDs, std::set<std::string>& names) const = 0;
};

} // namespace QxRoutingModule
