#pragma once

#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTag.h"

// The update callback of a layer's host node with a maximum visible distance (its ramp): at every update
// it hides the node's children (an integer context 1 under the layer's "cull" tag) while the camera is at
// the ramp distance from the node's update bound or farther, and shows them again (removes those contexts)
// when it comes strictly nearer. A child's "cull" context of another value is left alone, so a hidden
// layer stays hidden. Main thread.
class QxMaxVisibilityCallback : public QxSpatialCallback
{
public:
    QxMaxVisibilityCallback(double ramp, const QxSpatialTag& cullTag);

    double getRamp() const { return mRamp; }

    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    // Type 0 only; needs the update traversal's camera. A node without a valid update bound counts as at
    // distance 0.
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;

private:
    double mRamp;
    QxSpatialTag mCullTag;
};
