/*
 * Hands a picked place to the map module, or drops it when there is none.
 */
#include "map/QxPlaceCallback.h"

#include "map/QxMapModuleImpl.h"

namespace QxMapModule {

void QxPlaceCallback::onPlaceSelected(const std::string& placeID, const QxEngine::QxPosition& position)
{
    if (mModule)
        mModule->notifyPlaceSelected(placeID, position);
}

} // namespace QxMapModule
