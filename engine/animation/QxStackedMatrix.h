#pragma once

#include "animation/QxStackedElement.h"

class QxMat4AnimationTarget;

// A general 4x4 matrix step, the identity when new. Composing it leaves the accumulated transform a
// general matrix (no longer rotation-and-scale).
class QxStackedMatrix : public QxStackedElement
{
    QX_DECLARE_CLASS_TYPE(QxStackedMatrix)

public:
    QxStackedMatrix();
    QxStackedMatrix(const QxStackedMatrix& other);
    ~QxStackedMatrix() override;

    QxMat4AnimationTarget* getTarget() const { return mValue.get(); }

    void applyToTransform(QxTransform& transform) const override;
    // With listed values: the union of the bound transformed by each of them; otherwise the bound is
    // transformed by the current matrix.
    void applyToBound(QxBound& bound) const override;
    QxStackedElement* clone() const override;
    void install(QxSpatial* spatial) override;
    void uninstall(QxSpatial* spatial) override;
    bool isChanged() const override;
    void clearChanged() override;

private:
    QxRefPtr<QxMat4AnimationTarget> mValue;
};
