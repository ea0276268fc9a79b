#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTag.h"

#include <vector>

class QxSpatialTagMap;
class QxVisibilityRampFunction;

// Fades a point or a line with its distance to the camera. Registered as an update callback on the
// geometry's fading node (a point's "rampNode", a line's "lineNode"): in a frame in which the camera or the
// node moved, or after one of the setters, it measures the distance from the node's origin to the camera,
// asks the ramp for an opacity and writes it as the first component of "uAlpha" in pass 0 of every render
// batch of its drawables. Out of the ramp's range it takes the node out of the cull instead: cull mode
// eCullUpdateOnly on the node (so the update pass keeps running this callback, which can bring it back) and
// eCullInactive on each of its children; in range again it removes those modes. Only what actually
// changed is written, and only then is the frame reported changed. Main thread (update pass).
class QxAlphaNode : public QxSpatialCallback
{
public:
    // Takes ownership of the ramp (may be null: always opaque). The "cull" tag is taken from the map.
    QxAlphaNode(QxVisibilityRampFunction* ramp, QxSpatialTagMap& tagMap);
    QxAlphaNode(const QxAlphaNode&) = delete;
    QxAlphaNode& operator=(const QxAlphaNode&) = delete;
    ~QxAlphaNode() override;

    const QxVisibilityRampFunction* getRamp() const { return mRamp; }
    // Takes ownership and deletes the previous ramp; the next update evaluates again even when nothing
    // moved. Null is ignored.
    void setRamp(QxVisibilityRampFunction* ramp);
    // Measure only the difference of height to the camera (lines); the full distance otherwise (points).
    void setVerticalDistanceOnly(bool verticalOnly);
    bool isVerticalDistanceOnly() const { return mVerticalDistanceOnly; }
    // Adds the visuals under the node to those that receive "uAlpha".
    void collectDrawables(QxSpatial& node);
    // Drops the visuals under the node from those that receive "uAlpha" (a marker taken off its point).
    void forgetDrawables(QxSpatial& node);
    const std::vector<QxRefPtr<QxSpatial>>& getDrawables() const { return mDrawables; }

    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;
    bool hasPendingWork() const override { return mDrawablesChanged || mUpdatePending; }

private:
    // Whether any mode changed.
    bool hide(QxSpatial& spatial);
    bool show(QxSpatial& spatial);
    // Whether any value changed.
    bool writeAlpha(float alpha);

    QxVisibilityRampFunction* mRamp;
    QxSpatialTag mCullTag;
    std::vector<QxRefPtr<QxSpatial>> mDrawables;
    bool mDrawablesChanged = false;
    bool mVerticalDistanceOnly = false;
    bool mUpdatePending = true;
    // The opacity every drawable's batches were last given; forgotten when the drawables or the way the
    // opacity is measured change.
    float mKnownAlpha = 1.0f;
    bool mAlphaKnown = false;
};
