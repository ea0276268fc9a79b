/*
 * Runs an instruction's near-place query through its navigation once and caches the answer, even
 * an empty one.
 */
#include "routing/QxNavigationInstruction.h"

#include "routing/QxNavigation.h"

namespace QxNavigationModule {

std::vector<QxNearPlace> QxNavigationInstruction::getNearPlaces() const
{
    if (!mNearPlacesComputed && mNavigation) {
        mNearPlacesComputed = true;
        mNearPlaces = mNavigation->computeNearPlaces(*this);
    }
    return mNearPlaces;
}

} // namespace QxNavigationModule
