#include "routing/QxNavigationInstruction.h"

#include "routing/QxNavigation.h"

namespace QxNavigationModule {

std::vector<QxNearPlace> QxNavigationInstruction::getNearPlaces()
{
    if (!mNearPlacesComputed && mNavigation) {
        mNearPlacesComputed = true;
        mNavigation->computeNearPlaces(*this);
    }
    return mNearPlaces;
}

} // namespace QxNavigationModule
