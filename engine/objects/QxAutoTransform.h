#pragma once

#include "foundation/QxMatrix.h"
#include "transforms/QxNodeTransformer.h"
#include "transforms/QxTransform.h"

// The camera-facing step of a point: turns the point half a turn about its z axis while its y axis points
// against the camera's up vector, so that its markers never read upside down. Recomputes only when the
// camera's up vector turned, the point moved or it was told to. Main thread.
class QxAutoTransform : public QxNodeTransformer
{
public:
    // Reverses the x and y axes: half a turn about z. Markers are flat (z = 0), so only the x and y reversal
    // shows.
    static const QxMatrix3f mscFlipMatrix;

    QxAutoTransform();
    ~QxAutoTransform() override;

    bool isFlipped() const { return !mTransform.isIdentity(); }

    bool updateBound(QxBound* bound) override;
    // transform = transform x (flip or identity). True when it recomputed the turn.
    bool update(const QxTransform& world, QxTransform& transform, QxUpdateVisitor* visitor, bool force,
                bool transformChanged) override;
    bool hasPendingWork() const override { return mDirty; }

private:
    QxTransform mTransform;
    bool mDirty = true;
    QxVec3f mLastUp;
    QxMatrix4f mLastWorld;
};
