/*
 * Turns a descriptor into a public layer handle, or null without a descriptor or engine; the
 * handle comes first because its private part takes a pointer to it.
 */
#include "scene/QxLayerDescriptor.h"

#include "archive/QxInstanceFactory.h"
#include "layers/QxHostedLayerPrivate.h"
#include "scene/QxEngineLayer.h"

namespace QxEngine {

QxRefPtr<QxLayer> QxInstanceFactory::instantiate(const QxConstRefPtr<QxLayerDescriptor>& descriptor) const
{
    if (!descriptor || !mEngine)
        return nullptr;
    QxRefPtr<QxLayer> layer(new QxLayer());
    layer->setPrivate(new QxHostedLayerPrivate(layer.get(), *descriptor, mEngine));
    return layer;
}

} // namespace QxEngine
