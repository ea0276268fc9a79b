#pragma once

#include "scene/QxEngineSpatial.h"

#include <string>

namespace QxEngine {

class QxHostedLayerPrivate;
class QxSRS;

// The public handle of a layer: a spatial whose node is the layer node. Its implementation is always a
// QxHostedLayerPrivate; a handle without one gives an empty name, NaN factors and no system. Main thread
// only.
class QxLayer : public QxSpatial
{
public:
    QxLayer() = default;

    const std::string& getName() const;
    // Visibility of the spatials placed in the layer only; isVisible is unchanged.
    void setHostedVisible(bool visible);
    void setLODFactor(float factor);
    void setLoadFactor(float factor);
    float getLODFactor() const;
    float getLoadFactor() const;
    // The layer's metric system, which follows the layer node: positions in the layer convert with it.
    QxConstRefPtr<QxSRS> getSRS() const;

    QxHostedLayerPrivate* getHostedPrivate() const;
};

} // namespace QxEngine
