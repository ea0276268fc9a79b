#pragma once

#include "scene/QxSpatialContext.h"

class QxLayer;

// Marks a node as belonging to a layer (the layer's node, its layout root and its loaded drawables). The
// layer is not counted: the context lives in the layer's own scene. Shares its base's type record.
class QxLayerContext : public QxSpatialContext
{
public:
    explicit QxLayerContext(QxLayer* layer);

    QxLayer* getLayer() const { return mLayer; }

    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    const QxLayerContext* asLayerContext() const override { return this; }

private:
    QxLayer* mLayer;
};
