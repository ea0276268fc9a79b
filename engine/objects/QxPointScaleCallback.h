#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialCallback.h"

class QxSizePolicyContext;
class QxStackedScale;

// The update-bound callback of a point's node that turns the eFitRectangle scale factor the marker layout
// computed into the point's "scale" animation element, so the point's markers fit its rectangle. Runs
// after the layout: the layout's node lies below the point's, and the bound pass leaves children first.
// The other policies leave the element alone. Main thread.
class QxPointScaleCallback : public QxSpatialCallback
{
public:
    QxPointScaleCallback(QxStackedScale* scaleElement, QxSizePolicyContext* sizePolicy);
    ~QxPointScaleCallback() override;

    // Bound notifications only, while the policy is eFitRectangle: the element takes (f, f, f) for the
    // context's factor f. An element that holds it already is not touched, so a still point reports no
    // change.
    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;
    bool hasPendingWork() const override { return false; }

private:
    QxRefPtr<QxStackedScale> mScaleElement;
    QxRefPtr<QxSizePolicyContext> mSizePolicy;
};
