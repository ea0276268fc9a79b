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
    // The device turned: portrait (landscape false), or landscape with the device's side (true for one side,
    // false for the other). The screen turns, with a transition, to portrait or to one of the two landscape
    // modes; the same pair again, or a change within half a second of the last, is ignored.
    virtual void setOrientation(bool landscape, bool side) = 0;
    // Turns the screen to the next mode of its list (portrait, landscape, portrait, landscape the other
    // side), with a transition; nothing before a configuration is set up.
    virtual void nextOrientation() = 0;
    virtual QxPositionToolbox* getPositionToolbox() = 0;
};

} // namespace QxEngine
