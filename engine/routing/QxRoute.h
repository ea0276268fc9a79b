#pragma once

#include "foundation/QxPosition.h"
#include "routing/QxIRoute.h"
#include "routing/QxIRouteRequestParameters.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace QxRoutingModule {

// One point of a route's path and the edge that leaves it towards the next segment's point. A leg's last
// segment is its final node: time and length 0, with the modality and attributes of the edge that reached it.
struct QxRouteSegment
{
    // The routing-graph node (or temporary node slot) of the point.
    int32_t mNodeIndex = 0;
    // Scene system.
    QxEngine::QxPosition mPosition;
    float mTime = 0.0f;
    float mLength = 0.0f;
    // After substitution.
    int32_t mModalityID = 0;
    std::set<int32_t> mAttributeIDs;
    int32_t mFloorID = 0;
    bool mIntersection = false;
};

// The part of a route that reaches one destination; at least two segments.
struct QxRouteLeg
{
    // The position, in the request's destination list, of the destination this leg reaches.
    int32_t mIndex = 0;
    std::vector<QxRouteSegment> mSegments;
    // Sums over the segments.
    double mLength = 0.0;
    double mDuration = 0.0;
};

// The route the search builds (one leg) and the route computation chains (append). The navigation
// module and the route converter read the legs directly.
class QxRoute : public QxIRoute
{
public:
    QxRoute() = default;
    // The graph's name tables, copied.
    QxRoute(const std::map<int32_t, std::string>& modalityNames,
            const std::map<int32_t, std::string>& attributeNames);

    double getLength() const override { return mLength; }
    double getDuration() const override { return mDuration; }
    const std::list<int32_t>& getDestinationIndices() override;
    const QxIRouteRequestParameters& getRequestParameters() const override { return mRequest; }

    // Empty for an ID without a name.
    const std::string& getModalityName(int32_t modalityID) const;
    // Inserts the names of the IDs that have one.
    void getAttributeNames(const std::set<int32_t>& attributeIDs, std::set<std::string>& names) const;
    // Adds the other route's totals and copies of its legs; null adds nothing.
    void append(const QxRoute* other);
    // Keeps a copy without the callback.
    void setRequestParameters(const QxIRouteRequestParameters& request);

    std::vector<QxRouteLeg>& getLegs() { return mLegs; }
    const std::vector<QxRouteLeg>& getLegs() const { return mLegs; }
    void setTotals(double length, double duration)
    {
        mLength = length;
        mDuration = duration;
    }

private:
    std::map<int32_t, std::string> mModalityNames;
    std::map<int32_t, std::string> mAttributeNames;
    std::vector<QxRouteLeg> mLegs;
    double mLength = 0.0;
    double mDuration = 0.0;
    bool mDestinationIndicesBuilt = false;
    std::list<int32_t> mDestinationIndices;
    QxIRouteRequestParameters mRequest;
};

} // namespace QxRoutingModule
