#pragma once

namespace QxEngine {

class QxIEngineContext;

// Hears that an engine context is being destroyed (code 0, while its viewer still exists) or has been
// destroyed (code 1). The context does not own its listeners.
class QxIEngineContextListener
{
public:
    virtual ~QxIEngineContextListener() = default;

    virtual void notify(unsigned code, QxIEngineContext* context) = 0;
};

} // namespace QxEngine
