#pragma once

#include "animation/QxStackedElement.h"

class QxFloatAnimationTarget;
class QxVec3AnimationTarget;

// A rotation by an animatable angle (radians) about an animatable axis, (0, 0, 1) and 0 when new. The
// axis is installed under the element's name followed by ".axis", the angle under the name itself.
class QxStackedRotateAxis : public QxStackedElement
{
    QX_DECLARE_CLASS_TYPE(QxStackedRotateAxis)

public:
    QxStackedRotateAxis();
    QxStackedRotateAxis(const QxStackedRotateAxis& other);
    ~QxStackedRotateAxis() override;

    QxVec3AnimationTarget* getAxisTarget() const { return mAxis.get(); }
    QxFloatAnimationTarget* getAngleTarget() const { return mAngle.get(); }

    // Leaves the accumulated transform a general matrix.
    void applyToTransform(QxTransform& transform) const override;
    // When either target has listed values the bound becomes rotation-invariant about the origin;
    // otherwise it is rotated by the current axis and angle.
    void applyToBound(QxBound& bound) const override;
    QxStackedElement* clone() const override;
    void install(QxSpatial* spatial) override;
    void uninstall(QxSpatial* spatial) override;
    bool isChanged() const override;
    void clearChanged() override;

private:
    QxRefPtr<QxVec3AnimationTarget> mAxis;
    QxRefPtr<QxFloatAnimationTarget> mAngle;
};
