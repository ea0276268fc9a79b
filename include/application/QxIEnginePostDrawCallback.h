#pragma once

#include "foundation/QxReferenced.h"

namespace QxEngine {

class QxEngineImpl;
class QxIEngineContext;

// Work the application-facing layer runs after every presented frame (the loading check, the frame-drawn
// signal, overlay positions). Registered with one engine at a time, which keeps a reference; the callback
// remembers that engine (not counted). Main thread only.
class QxIEnginePostDrawCallback : public QxReferenced
{
public:
    virtual void postDraw(QxIEngineContext* context) = 0;

    QxEngineImpl* getEngine() const { return mEngine; }
    void setEngine(QxEngineImpl* engine) { mEngine = engine; }

private:
    QxEngineImpl* mEngine = nullptr;
};

} // namespace QxEngine
