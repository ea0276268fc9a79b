#pragma once

#include "transforms/QxNodeTransformer.h"
#include "transforms/QxTransform.h"

// The step of a point that scales it with its depth in front of the camera, so that up to a distance it
// keeps the size on screen it has at that distance: the scale is min(depth / distance, maximum scale), and
// 0 at or behind the camera plane. With a distance of 0 the scale is the maximum scale; with the maximum
// scale 1 and the distance 0 the step does nothing at all. Main thread.
class QxConstantSizeTransformer : public QxNodeTransformer
{
public:
    QxConstantSizeTransformer(float maxScale, float distance);
    ~QxConstantSizeTransformer() override;

    float getMaxScale() const { return mMaxScale; }
    // Makes the next update compute the scale again, whether the camera moved or not.
    void setMaxScale(float maxScale);
    float getDistance() const { return mDistance; }
    void setDistance(float distance);
    void setDirty();
    // The scale of the last update.
    float getScale() const { return mTransform.getUniformScale(); }

    // Scales the bound about the node's origin by the maximum scale: the largest the node can become.
    bool updateBound(QxBound* bound) override;
    // transform = transform x scale. True when the scale changed.
    bool update(const QxTransform& world, QxTransform& transform, QxUpdateVisitor* visitor, bool force,
                bool transformChanged) override;
    // A step that scales nothing never clears its flag.
    bool hasPendingWork() const override { return mDirty && !(mMaxScale == 1.0f && mDistance == 0.0f); }

private:
    float mMaxScale;
    float mDistance;
    QxTransform mTransform;
    bool mDirty = true;
};
