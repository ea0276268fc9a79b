/*
 * Turns a layer descriptor into a layer with a hosted implementation, or returns null when the
 * descriptor, the application or its engine is absent.
 */
#include "scene/QxLayerDescriptor.h"

#include "application/QxEngineImpl.h"
#include "application/QxIApplication.h"
#include "archive/QxInstanceFactory.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxHostedLayerPrivate.h"

namespace QxEngine {

QxRefPtr<QxLayer> QxInstanceFactory::instantiate(const QxConstRefPtr<QxLayerDescriptor>& descriptor) const
{
    QxIEngine* engine = mApplication ? mApplication->getEngine() : nullptr;
    if (!descriptor || !engine)
        return nullptr;
    // Held by a reference before its raw pointer goes to the implementation.
    QxRefPtr<QxLayer> layer(new QxLayer());
    // The engine object is the one implementation of the interface.
    layer->setPrivate(new QxHostedLayerPrivate(layer.get(), *descriptor, static_cast<QxEngineImpl*>(engine)));
    return layer;
}

} // namespace QxEngine
