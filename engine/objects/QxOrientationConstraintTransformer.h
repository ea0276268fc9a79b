#pragma once

#include "foundation/QxMatrix.h"
#include "objects/QxPointSettings.h"
#include "transforms/QxNodeTransformer.h"
#include "transforms/QxTransform.h"

// The first step of a point: turns the point about its heading (z), pitch (x) and roll (y) axes as its
// constraints say. 0: not at all. 1: half a turn while the point's axis points along the camera's reference
// for that axis (heading: its x axis along up x direction; pitch: its y axis along up; roll: its z axis
// along the direction, that is the point seen from behind). 2: the camera's own angle about that axis, the
// pitch measured from the horizontal, so that (2, 2, 2) keeps the point's face towards the camera. Any
// value other than 0 and 2 counts as 1.
//
// Recomputes only when the camera turned (direction or up vector by more than 1e-6), the point moved or it
// was marked dirty; otherwise it leaves the transform alone and reports no change. Main thread.
class QxOrientationConstraintTransformer : public QxNodeTransformer
{
public:
    // Constraints (2, 2, 2) until the point sets its own.
    QxOrientationConstraintTransformer();
    ~QxOrientationConstraintTransformer() override;

    const QxEngine::QxOrientationConstraints& getConstraints() const { return mConstraints; }
    // Stores the values as given and marks the step dirty.
    void setConstraints(const QxEngine::QxOrientationConstraints& constraints);
    // All three constraints are 0: the step keeps the identity whatever the camera does.
    bool isAllFree() const { return mAllFree; }
    bool isDirty() const { return mDirty; }
    void setDirty();
    // The rotation of the last recomputation.
    const QxTransform& getTransform() const { return mTransform; }

    // With a constraint 2 the bound becomes one centred on the node's origin that holds the content in every
    // orientation.
    bool updateBound(QxBound* bound) override;
    // transform = transform x rotation.
    bool update(const QxTransform& world, QxTransform& transform, QxUpdateVisitor* visitor, bool force,
                bool transformChanged) override;
    bool hasPendingWork() const override { return mDirty; }

private:
    QxEngine::QxOrientationConstraints mConstraints;
    QxTransform mTransform;
    bool mDirty = true;
    bool mAllFree = false;
    QxVec3f mLastDirection;
    QxVec3f mLastUp;
    QxMatrix4f mLastWorld;
};
