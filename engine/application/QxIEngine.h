#pragma once

#include "foundation/QxReferenced.h"

#include <list>

class QxFontManager;

namespace QxEngine {

class QxICamera;
class QxLayerManager;
class QxLight;
class QxPositionToolbox;
class QxQuery;
class QxSpatial;

// The public engine object: the hub that the modules and the application-facing layer hold. Main thread only.
class QxIEngine
{
public:
    virtual ~QxIEngine() = default;

    // The layers of the loaded dataset.
    virtual QxLayerManager* getLayerManager() = 0;
    // The engine context's position toolbox; null once the context is gone.
    virtual QxPositionToolbox* getPositionToolbox() = 0;
    // The camera interface, owned by the engine (the layout manager; the application layer calls this
    // getCamera).
    virtual QxICamera* getLayoutManager() = 0;
    // The label font; owned by the engine. Its calls fail with 204 once the engine context is gone.
    virtual QxFontManager* getFontManager() = 0;
    // The code of the last failure recorded by the engine's services; 0 at start, never cleared.
    virtual int getLastError() = 0;
    // The handles of the scene objects whose query attributes meet the query, in the order found. Only
    // objects that have a public handle are returned.
    virtual std::list<QxRefPtr<QxSpatial>> query(const QxQuery& query) = 0;
    // A new handle on the viewer's light of that slot, or null for an index not below getNumberOfLights.
    // Both forms behave alike.
    virtual QxRefPtr<QxLight> getLight(unsigned index) = 0;
    virtual QxRefPtr<QxLight> editLight(unsigned index) = 0;
    // The light slots of the viewer's lighting; 0 without a viewer.
    virtual unsigned getNumberOfLights() = 0;
};

} // namespace QxEngine
