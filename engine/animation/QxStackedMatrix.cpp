/*
 * Composes an animatable 4x4 matrix into a node's transform and bound. install() puts the matrix
 * target on the node under the element's name, values written to that target set its changed flag,
 * and the apply methods read the matrix from it. The flag stays set until clearChanged().
 */
#include "animation/QxStackedMatrix.h"

#include "animation/QxMat4AnimationTarget.h"
#include "bounds/QxBound.h"
#include "scene/QxSpatial.h"
#include "transforms/QxTransform.h"

namespace {

QxTransform general(const QxMatrix4f& matrix)
{
    QxTransform t;
    t.setMatrix(matrix);
    // Elements 12 to 14 hold the translation, which the transform is given separately from the
    // matrix.
    t.setTranslation(QxVec3f(matrix[12], matrix[13], matrix[14]));
    return t;
}

} // namespace

QxStackedMatrix::QxStackedMatrix() : mValue(new QxMat4AnimationTarget())
{
    mValue->setBaseValue(QxMat4AnimationTarget::fromMatrix(QxMatrix4f()));
}

// The copy gets a target of its own, so animating a clone leaves this element's matrix alone.
QxStackedMatrix::QxStackedMatrix(const QxStackedMatrix& other)
    : QxStackedElement(other), mValue(new QxMat4AnimationTarget(*other.mValue))
{}

QxStackedMatrix::~QxStackedMatrix() = default;

void QxStackedMatrix::applyToTransform(QxTransform& transform) const
{
    // The accumulated scale part stays as it was; a general matrix ignores it.
    const QxMatrix4f product = transform.getMatrix() * mValue->getMatrix();
    transform.setMatrix(product);
    transform.setTranslation(QxVec3f(product[12], product[13], product[14]));
}

void QxStackedMatrix::applyToBound(QxBound& bound) const
{
    const auto& values = mValue->getValues();
    if (values.empty()) {
        bound.transform(general(mValue->getMatrix()));
        return;
    }
    // Copied before the loop because the first value transforms the bound in place. Later values
    // must each move the original, not the growing union.
    QxRefPtr<QxBound> original(bound.clone());
    bool first = true;
    for (const QxAnimationValue& value : values) {
        const QxTransform t = general(QxMatrix4f(value.mWords));
        if (first) {
            bound.transform(t);
            first = false;
            continue;
        }
        QxRefPtr<QxBound> moved(original->clone());
        moved->transform(t);
        bound.expand(*moved);
    }
}

QxStackedElement* QxStackedMatrix::clone() const
{
    return new QxStackedMatrix(*this);
}

void QxStackedMatrix::install(QxSpatial* spatial)
{
    if (spatial)
        spatial->setAnimationTarget(getName(), mValue.get());
}

void QxStackedMatrix::uninstall(QxSpatial* spatial)
{
    // Removal goes by name, so the element must keep its name between install and uninstall.
    if (spatial)
        spatial->removeAnimationTarget(getName());
}

bool QxStackedMatrix::isChanged() const
{
    return mValue->isChanged();
}

void QxStackedMatrix::clearChanged()
{
    mValue->clearChanged();
}
