/*
 * Multiplies a transform or a bound by the scale held in one reference-counted animation target.
 * Installing publishes that target to the spatial under the element's name, so a value written
 * there is what the next apply call reads. The changed flag also lives in the target, and the
 * element just forwards it.
 */
#include "animation/QxStackedScale.h"

#include "animation/QxVec3AnimationTarget.h"
#include "bounds/QxBound.h"
#include "scene/QxSpatial.h"
#include "transforms/QxTransform.h"

#include <algorithm>

namespace {

const QxVec3f kUnit(1.0f, 1.0f, 1.0f);

QxTransform scaling(const QxVec3f& s)
{
    QxTransform t;
    t.setScale(s);
    return t;
}

} // namespace

QxStackedScale::QxStackedScale() : mValue(new QxVec3AnimationTarget())
{
    mValue->setBaseValue(QxAnimationValue::fromVec3(kUnit));
}

// The target itself is copied, so animating a clone leaves the element it came from alone.
QxStackedScale::QxStackedScale(const QxStackedScale& other)
    : QxStackedElement(other), mValue(new QxVec3AnimationTarget(*other.mValue))
{}

QxStackedScale::~QxStackedScale() = default;

void QxStackedScale::applyToTransform(QxTransform& transform) const
{
    const QxVec3f& s = mValue->getVector();
    if (!(s == kUnit))
        transform = transform * scaling(s);
}

void QxStackedScale::applyToBound(QxBound& bound) const
{
    const auto& values = mValue->getValues();
    QxVec3f s = mValue->getVector();
    // The listed values (2, 1, 1) and (1, 3, 1) give (2, 3, 1), which is neither of them but
    // covers both.
    if (values.size() >= 2) {
        s = QxVec3f(0.0f, 0.0f, 0.0f);
        for (const QxAnimationValue& value : values)
            for (int i = 0; i < 3; ++i)
                s[i] = std::max(s[i], value.mWords[i]);
    }
    if (!(s == kUnit))
        bound.transform(scaling(s));
}

QxStackedElement* QxStackedScale::clone() const
{
    return new QxStackedScale(*this);
}

void QxStackedScale::install(QxSpatial* spatial)
{
    if (spatial)
        spatial->setAnimationTarget(getName(), mValue.get());
}

void QxStackedScale::uninstall(QxSpatial* spatial)
{
    if (spatial)
        spatial->removeAnimationTarget(getName());
}

bool QxStackedScale::isChanged() const
{
    return mValue->isChanged();
}

void QxStackedScale::clearChanged()
{
    mValue->clearChanged();
}
