#pragma once

namespace QxEngine {
class QxIEngine;
class QxIEngineContext;
}

namespace QxApplication {

// The application object as the engine's services reach it: through it they find the engine object and
// the engine context (and with it the viewer and its camera).
class QxIApplication
{
public:
    virtual ~QxIApplication() = default;

    virtual QxEngine::QxIEngine* getEngine() = 0;
    virtual QxEngine::QxIEngineContext* getEngineContext() = 0;
};

} // namespace QxApplication
