/*
 * Forwards the public layer's calls to its hosted implementation. Without one, the setters do
 * nothing and the getters return a neutral value: an empty name, NaN or a null reference system.
 */
#include "scene/QxEngineLayer.h"

#include "foundation/QxSRS.h"
#include "layers/QxHostedLayerPrivate.h"

#include <limits>

namespace QxEngine {

QxHostedLayerPrivate* QxLayer::getHostedPrivate() const
{
    // Layers are given hosted-layer implementations only.
    return static_cast<QxHostedLayerPrivate*>(getPrivate());
}

const std::string& QxLayer::getName() const
{
    // Static because a reference to it is returned and must stay valid after the call.
    static const std::string none;
    return getHostedPrivate() ? getHostedPrivate()->getName() : none;
}

void QxLayer::setHostedVisible(bool visible)
{
    if (QxHostedLayerPrivate* hosted = getHostedPrivate())
        hosted->setHostedVisible(visible);
}

void QxLayer::setLODFactor(float factor)
{
    if (QxHostedLayerPrivate* hosted = getHostedPrivate())
        hosted->setLODFactor(factor);
}

void QxLayer::setLoadFactor(float factor)
{
    if (QxHostedLayerPrivate* hosted = getHostedPrivate())
        hosted->setLoadFactor(factor);
}

float QxLayer::getLODFactor() const
{
    // A caller cannot tell from NaN alone whether the implementation is missing or the layer kind
    // has no factor.
    return getHostedPrivate() ? getHostedPrivate()->getLODFactor() : std::numeric_limits<float>::quiet_NaN();
}

float QxLayer::getLoadFactor() const
{
    return getHostedPrivate() ? getHostedPrivate()->getLoadFactor() : std::numeric_limits<float>::quiet_NaN();
}

QxConstRefPtr<QxSRS> QxLayer::getSRS() const
{
    return getHostedPrivate() ? getHostedPrivate()->getSRS() : QxConstRefPtr<QxSRS>();
}

} // namespace QxEngine
