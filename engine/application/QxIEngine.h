#pragma once

#include "foundation/QxReferenced.h"

namespace QxEngine {

class QxICamera;
class QxPositionToolbox;

// The public engine object: the hub that the modules and the application-facing layer hold. Main thread only.
class QxIEngine
{
public:
    virtual ~QxIEngine() = default;

    // The engine context's position toolbox; null once the context is gone.
    virtual QxPositionToolbox* getPositionToolbox() = 0;
    // The camera interface, owned by the engine (the layout manager; the application layer calls this
    // getCamera).
    virtual QxICamera* getLayoutManager() = 0;
    // The code of the last failure recorded by the engine's services; 0 at start, never cleared.
    virtual int getLastError() = 0;
};

} // namespace QxEngine
