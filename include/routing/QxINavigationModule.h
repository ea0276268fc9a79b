#pragma once

#include "foundation/QxReferenced.h"
#include "routing/QxNearPlace.h"

#include <string>
#include <vector>

namespace QxEngine {
class QxPosition;
}

namespace QxNavigationModule {
class QxINavigation;
struct QxINavigationRequestParameters;
} // namespace QxNavigationModule

// The engine module named "Navigation": makes navigations from routes and finds the places around a
// position. Made by the application while a configuration is loaded; navigations it made outlive it but
// lose their near places. Main thread only.
class QxINavigationModule
{
public:
    virtual ~QxINavigationModule() = default;

    // "Navigation".
    virtual const std::string& getName() const = 0;
    // Hands the navigation to the request's callback only; the module keeps no reference. Always false.
    virtual bool computeNavigation(const QxNavigationModule::QxINavigationRequestParameters* request) = 0;
    // The new navigation (the callback hears it too), or null when the request has no route.
    virtual QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>
    computeNavigation(const QxNavigationModule::QxINavigationRequestParameters& request) = 0;
    // The places whose access node lies within the radius on the floors at the position's height (or the
    // named floor), nearest first; empty without a routing module, floors, or a floor there.
    virtual std::vector<QxNavigationModule::QxNearPlace>
    getNearPlaces(const QxEngine::QxPosition& position, const QxNearPlacesParameters& parameters) = 0;
};
