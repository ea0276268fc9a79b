/*
 * Shifts a transform or a bound by the vector held in one reference-counted animation target.
 * Installing publishes that target to the spatial under the element's name, and the changed flag
 * is the target's own. A transform takes the current vector alone, while a bound with several
 * listed values grows to cover each position.
 */
#include "animation/QxStackedTranslate.h"

#include "animation/QxVec3AnimationTarget.h"
#include "bounds/QxBound.h"
#include "scene/QxSpatial.h"
#include "transforms/QxTransform.h"

#include <cmath>

namespace {

// The comparison is strict and one component is enough: (0, 0, 0.00001) counts as a translation.
bool isTranslation(const QxVec3f& v)
{
    const float threshold = 0.000001f;
    return std::fabs(v[0]) > threshold || std::fabs(v[1]) > threshold || std::fabs(v[2]) > threshold;
}

QxTransform translation(const QxVec3f& v)
{
    QxTransform t;
    t.setTranslation(v);
    return t;
}

} // namespace

QxStackedTranslate::QxStackedTranslate() : mValue(new QxVec3AnimationTarget())
{
    mValue->setBaseValue(QxAnimationValue::fromVec3(QxVec3f(0.0f, 0.0f, 0.0f)));
}

QxStackedTranslate::QxStackedTranslate(const QxStackedTranslate& other)
    : QxStackedElement(other), mValue(new QxVec3AnimationTarget(*other.mValue))
{}

QxStackedTranslate::~QxStackedTranslate() = default;

void QxStackedTranslate::applyToTransform(QxTransform& transform) const
{
    const QxVec3f& v = mValue->getVector();
    if (isTranslation(v))
        transform = transform * translation(v);
}

void QxStackedTranslate::applyToBound(QxBound& bound) const
{
    const auto& values = mValue->getValues();
    if (values.size() < 2) {
        if (isTranslation(mValue->getVector()))
            bound.transform(translation(mValue->getVector()));
        return;
    }
    // Kept before the bound is overwritten, so each value shifts the starting position: x shifts
    // of 1 and 3 cover 1 and 3, not 1 and 4.
    QxRefPtr<QxBound> original(bound.clone());
    bool first = true;
    for (const QxAnimationValue& value : values) {
        // The first value replaces the bound instead of expanding it, otherwise the unshifted
        // position would stay in the union.
        if (first) {
            bound.transform(translation(value.toVec3()));
            first = false;
            continue;
        }
        QxRefPtr<QxBound> moved(original->clone());
        moved->transform(translation(value.toVec3()));
        bound.expand(*moved);
    }
}

QxStackedElement* QxStackedTranslate::clone() const
{
    return new QxStackedTranslate(*this);
}

void QxStackedTranslate::install(QxSpatial* spatial)
{
    if (spatial)
        spatial->setAnimationTarget(getName(), mValue.get());
}

void QxStackedTranslate::uninstall(QxSpatial* spatial)
{
    if (spatial)
        spatial->removeAnimationTarget(getName());
}

bool QxStackedTranslate::isChanged() const
{
    return mValue->isChanged();
}

void QxStackedTranslate::clearChanged()
{
    mValue->clearChanged();
}
