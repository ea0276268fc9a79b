#pragma once

#include "foundation/QxReferenced.h"

namespace QxRoutingModule {

class QxIRoute;

// Told by the routing solver at the end of a computation whose request carries it.
class QxIRouteCallback : public QxEngine::QxReferenced
{
public:
    enum Status
    {
        eSuccess = 0,
        eFailure = 1
    };

    // The route on success, null on failure.
    virtual void onRouteComputed(int status, const QxEngine::QxRefPtr<QxIRoute>& route) = 0;
};

} // namespace QxRoutingModule
