/*
 * Holds a route as legs with running totals, and turns the IDs used in it into names through its
 * own copies of the name tables. Chaining adds another route's totals and legs to this one. The
 * name tables are not merged, so lookups go on using those of the receiving route.
 */
#include "routing/QxRoute.h"

namespace QxRoutingModule {

QxRoute::QxRoute(const std::map<int32_t, std::string>& modalityNames,
                 const std::map<int32_t, std::string>& attributeNames)
    : mModalityNames(modalityNames), mAttributeNames(attributeNames)
{}

const std::list<int32_t>& QxRoute::getDestinationIndices()
{
    if (!mDestinationIndicesBuilt) {
        for (const QxRouteLeg& leg : mLegs)
            mDestinationIndices.push_back(leg.mIndex);
        mDestinationIndicesBuilt = true;
    }
    return mDestinationIndices;
}

const std::string& QxRoute::getModalityName(int32_t modalityID) const
{
    // Static because a reference to it is returned for an unknown ID.
    static const std::string msEmpty;
    const auto found = mModalityNames.find(modalityID);
    return found != mModalityNames.end() ? found->second : msEmpty;
}

void QxRoute::getAttributeNames(const std::set<int32_t>& attributeIDs, std::set<std::string>& names) const
{
    for (int32_t id : attributeIDs) {
        // An ID without a name is passed over, and names already in the set stay.
        const auto found = mAttributeNames.find(id);
        if (found != mAttributeNames.end())
            names.insert(found->second);
    }
}

void QxRoute::append(const QxRoute* other)
{
    if (!other)
        return;
    mLength += other->mLength;
    mDuration += other->mDuration;
    mLegs.insert(mLegs.end(), other->mLegs.begin(), other->mLegs.end());
}

void QxRoute::setRequestParameters(const QxIRouteRequestParameters& request)
{
    mRequest = request;
    mRequest.mCallback = QxEngine::QxRefPtr<QxIRouteCallback>();
}

} // namespace QxRoutingModule
