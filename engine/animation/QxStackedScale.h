#pragma once

#include "animation/QxStackedElement.h"

class QxVec3AnimationTarget;

// A per-axis scale by an animatable vector, (1, 1, 1) when new.
class QxStackedScale : public QxStackedElement
{
    QX_DECLARE_CLASS_TYPE(QxStackedScale)

public:
    QxStackedScale();
    QxStackedScale(const QxStackedScale& other);
    ~QxStackedScale() override;

    QxVec3AnimationTarget* getTarget() const { return mValue.get(); }

    // Nothing for exactly (1, 1, 1).
    void applyToTransform(QxTransform& transform) const override;
    // Scales by the component-wise maximum of (0, 0, 0) and the listed values when there are two or more,
    // else by the current value; nothing for exactly (1, 1, 1).
    void applyToBound(QxBound& bound) const override;
    QxStackedElement* clone() const override;
    void install(QxSpatial* spatial) override;
    void uninstall(QxSpatial* spatial) override;
    bool isChanged() const override;
    void clearChanged() override;

private:
    QxRefPtr<QxVec3AnimationTarget> mValue;
};
