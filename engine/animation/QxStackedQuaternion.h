#pragma once

#include "animation/QxStackedElement.h"

class QxQuatAnimationTarget;

// A rotation by an animatable quaternion, (0, 0, 0, 1) when new.
class QxStackedQuaternion : public QxStackedElement
{
    QX_DECLARE_CLASS_TYPE(QxStackedQuaternion)

public:
    QxStackedQuaternion();
    QxStackedQuaternion(const QxStackedQuaternion& other);
    ~QxStackedQuaternion() override;

    QxQuatAnimationTarget* getTarget() const { return mValue.get(); }

    // Nothing for exactly (0, 0, 0, 1).
    void applyToTransform(QxTransform& transform) const override;
    // With two listed values or more the bound becomes rotation-invariant about the origin; otherwise it
    // is rotated by the current value.
    void applyToBound(QxBound& bound) const override;
    QxStackedElement* clone() const override;
    void install(QxSpatial* spatial) override;
    void uninstall(QxSpatial* spatial) override;
    bool isChanged() const override;
    void clearChanged() override;

private:
    QxRefPtr<QxQuatAnimationTarget> mValue;
};
