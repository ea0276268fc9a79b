#pragma once

#include "scene/QxSpatialCallback.h"

class QxRenderBin;
class QxShaderValue;

// Puts its node in the opaque bin while a watched alpha is above a threshold and in the transparent bin
// otherwise (the threshold itself is transparent), through the node's render context. A layer watches its
// "uLayerAlpha" with the threshold 0.99. Main thread.
class QxRenderBinSwitchUpdateCallback : public QxSpatialCallback
{
public:
    // The bins may be null (a layer without viewer): the node then names no bin.
    QxRenderBinSwitchUpdateCallback(QxShaderValue* value, float threshold, QxRenderBin* transparentBin,
                                    QxRenderBin* opaqueBin);
    ~QxRenderBinSwitchUpdateCallback() override;

    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    // Type 0, and only while the watched value is a single float.
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;

private:
    QxRefPtr<QxShaderValue> mValue;
    float mThreshold;
    QxRefPtr<QxRenderBin> mTransparentBin;
    QxRefPtr<QxRenderBin> mOpaqueBin;
};
