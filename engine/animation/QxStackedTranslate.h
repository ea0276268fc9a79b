#pragma once

#include "animation/QxStackedElement.h"

class QxVec3AnimationTarget;

// A translation by an animatable vector, (0, 0, 0) when new.
class QxStackedTranslate : public QxStackedElement
{
    QX_DECLARE_CLASS_TYPE(QxStackedTranslate)

public:
    QxStackedTranslate();
    QxStackedTranslate(const QxStackedTranslate& other);
    ~QxStackedTranslate() override;

    QxVec3AnimationTarget* getTarget() const { return mValue.get(); }

    // Nothing when every component is within 0.000001 of 0.
    void applyToTransform(QxTransform& transform) const override;
    // With two listed values or more: the union of the bound translated by each of them. Otherwise the
    // bound is translated by the current value (under the same threshold).
    void applyToBound(QxBound& bound) const override;
    QxStackedElement* clone() const override;
    void install(QxSpatial* spatial) override;
    void uninstall(QxSpatial* spatial) override;
    bool isChanged() const override;
    void clearChanged() override;

private:
    QxRefPtr<QxVec3AnimationTarget> mValue;
};
