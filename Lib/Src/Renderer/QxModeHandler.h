#pragma once

namespace QxEngine {

class QxIEngineContext;

// One named mode of the engine (the map mode, the default camera mode): told when it becomes the current
// mode, when it stops being it, and once per drawn frame while it is. The base does nothing on any of them.
// Modes are registered with the engine context's mode manager. Main thread only.
class QxModeHandler
{
public:
    // The context is not owned and outlives the mode.
    explicit QxModeHandler(QxIEngineContext* context) : mEngineContext(context) {}
    virtual ~QxModeHandler() = default;
    QxModeHandler(const QxModeHandler&) = delete;
    QxModeHandler& operator=(const QxModeHandler&) = delete;

    // `argument` is passed through unchanged from QxModeManager::setMode (0 when a dataset load enters it).
    virtual void enter(int argument) { (void)argument; }
    virtual void leave() {}
    virtual void onFrame() {}

    QxIEngineContext* getEngineContext() const { return mEngineContext; }

private:
    QxIEngineContext* mEngineContext;
};

} // namespace QxEngine
