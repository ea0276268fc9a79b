#pragma once

#include "scene/QxSpatialContext.h"

#include <cstdint>

// Where a drawable came from, attached under "spatialReference" by the layers that load it: the value of
// its layer's name tag ("layer::" + name), the part (tile) it was loaded with, the index of its first
// element (render batch) among the part's drawables, and a fourth value (-1). Immutable; shares its
// base's type record.
class QxSpatialReferenceContext : public QxSpatialContext
{
public:
    QxSpatialReferenceContext(uint32_t layerTag, uint32_t partId, uint32_t index, int32_t extra = -1);

    uint32_t getLayerTag() const { return mLayerTag; }
    uint32_t getPartId() const { return mPartId; }
    uint32_t getIndex() const { return mIndex; }
    int32_t getExtra() const { return mExtra; }

    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    const QxSpatialReferenceContext* asSpatialReferenceContext() const override { return this; }

private:
    uint32_t mLayerTag;
    uint32_t mPartId;
    uint32_t mIndex;
    int32_t mExtra;
};
