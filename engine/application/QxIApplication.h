#pragma once

namespace QxEngine {
class QxIEngine;
}

namespace QxApplication {

// The application object as the engine's services reach it: through it they find the engine object.
class QxIApplication
{
public:
    virtual ~QxIApplication() = default;

    virtual QxEngine::QxIEngine* getEngine() = 0;
};

} // namespace QxApplication
