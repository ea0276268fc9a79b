#pragma once

#include "objects/QxPointSettings.h"
#include "scene/QxSpatialContext.h"

// How a point sizes and lays out its markers, attached to the point's node under "sizepolicy": the policy,
// the rectangle the policies fit into (-1 x -1: none) and, for eFitRectangle, the scale factor that makes
// the markers fit it. The point writes the policy and the rectangle and raises the changed flag; the marker
// layout reads them, writes the scale factor and clears the flag once it has laid the markers out again.
// Shares its base's type record. Main thread.
class QxSizePolicyContext : public QxSpatialContext
{
public:
    QxSizePolicyContext(QxEngine::QxSizePolicy policy, float rectWidth, float rectHeight);

    QxEngine::QxSizePolicy getSizePolicy() const { return mSizePolicy; }
    void setSizePolicy(QxEngine::QxSizePolicy policy) { mSizePolicy = policy; }
    float getBoundingRectWidth() const { return mBoundingRectWidth; }
    float getBoundingRectHeight() const { return mBoundingRectHeight; }
    void setBoundingRect(float width, float height);
    // 1 until the layout computes one for eFitRectangle.
    float getScaleFactor() const { return mScaleFactor; }
    void setScaleFactor(float factor) { mScaleFactor = factor; }
    // Set when new: the first layout runs whatever it cached.
    bool isChanged() const { return mChanged; }
    void setChanged(bool changed) { mChanged = changed; }

    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    QxSizePolicyContext* asSizePolicyContext() override { return this; }

private:
    float mBoundingRectWidth;
    float mBoundingRectHeight;
    QxEngine::QxSizePolicy mSizePolicy;
    float mScaleFactor = 1.0f;
    bool mChanged = true;
};
