#pragma once

namespace QxEngine {

class QxIEngineContextListener;
class QxIManipulatorManager;
class QxPositionToolbox;
class QxSceneHost;

// The per-view frame driver as the rest of the engine sees it: it owns the viewer, the manipulator manager
// and the position toolbox.
// Post-draw callbacks and mode handlers receive it. Main thread only.
class QxIEngineContext
{
public:
    enum ListenerCode
    {
        eContextDestroying = 0,
        eContextDestroyed = 1
    };

    virtual ~QxIEngineContext() = default;

    // A listener is listed once per code; codes other than 0 and 1 are ignored.
    virtual void addListener(unsigned code, QxIEngineContextListener* listener) = 0;
    virtual void removeListener(unsigned code, QxIEngineContextListener* listener) = 0;
    // The viewer, as the modules below the engine context see it.
    virtual QxSceneHost* getViewer() = 0;
    virtual QxIManipulatorManager* getManipulatorManager() = 0;
    virtual QxPositionToolbox* getPositionToolbox() = 0;
};

} // namespace QxEngine
