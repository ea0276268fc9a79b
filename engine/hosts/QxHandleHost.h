#pragma once

namespace QxEngine {

class QxIEngine;
class QxIManipulatorManager;
class QxPositionToolbox;
class QxSceneHost;

// What the scene's public handles (spatials, layers, lights, the camera interface, the layer manager) need of
// the public engine object that made them. The public engine object implements it; the handles hold it
// instead of the engine's implementation. Main thread only.
class QxHandleHost
{
public:
    virtual ~QxHandleHost() = default;

    // The public engine object itself.
    virtual QxIEngine* getEngine() = 0;
    // The viewer of the engine context; null once the context is gone.
    virtual QxSceneHost* getSceneHost() const = 0;
    // The engine context's toolbox; null once the context is gone.
    virtual QxPositionToolbox* getPositionToolbox() = 0;
    // The engine context's manipulator manager; null once the context is gone.
    virtual QxIManipulatorManager* getManipulatorManager() = 0;
};

} // namespace QxEngine
