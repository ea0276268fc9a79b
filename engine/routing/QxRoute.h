#pragma once

#include "foundation/QxPosition.h"
#include "routing/QxIRoute.h"
#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxRouteLeg.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace QxRoutingModule {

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

    const std::string& getModalityName(int32_t modalityID) const override;
    void getAttributeNames(const std::set<int32_t>& attributeIDs, std::set<std::string>& names) const override;
    // Adds the other route's totals and copies of its legs; null adds nothing.
    void append(const QxRoute* other);
    // Keeps a copy without the callback.
    void setRequestParameters(const QxIRouteRequestParameters& request);

    std::vector<QxRouteLeg>& getLegs() { return mLegs; }
    const std::vector<QxRouteLeg>& getLegs() const override { return mLegs; }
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
