#pragma once

namespace QxEngine {

class QxIEngineContext;

// One named mode of the engine (the map's own mode, the built-in camera mode), told when it becomes the
// current mode, when it stops being it, and once per rendered frame while it is current. A mode may be
// activated again while it stays current (each time a dataset has been loaded), so activate() must bring
// the engine into the mode from whatever state it finds. The hooks of this base do nothing. Elsewhere the
// three hooks are called enter, leave and onFrame: they are activate, deactivate and preRender. Main thread
// only.
class QxModeHandler
{
public:
    // The context is borrowed and must outlive the handler; null makes a handler whose hooks reach nothing.
    explicit QxModeHandler(QxIEngineContext* context) : mEngineContext(context) {}
    QxModeHandler(const QxModeHandler&) = delete;
    QxModeHandler& operator=(const QxModeHandler&) = delete;
    virtual ~QxModeHandler() = default;

    // The argument is passed through unchanged from whoever selects the mode; null when a dataset load
    // activates it.
    virtual void activate(void* argument);
    virtual void deactivate();
    // Before the viewer draws each frame.
    virtual void preRender();

    QxIEngineContext* getEngineContext() const { return mEngineContext; }

protected:
    QxIEngineContext* mEngineContext;
};

} // namespace QxEngine
