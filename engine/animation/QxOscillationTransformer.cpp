/*
 * Swings a node along a sine of the clock's cycle phase and widens its bound to match. update()
 * turns the phase into an offset through getOffset() and remembers it to tell whether the node
 * moved. updateBound() uses the amplitude alone, so its result does not depend on the phase.
 */
#include "animation/QxOscillationTransformer.h"

#include "bounds/QxBound.h"
#include "clock/QxTimeHelpers.h"
#include "transforms/QxTransform.h"

#include <cmath>
#include <numbers>

QxOscillationTransformer::QxOscillationTransformer(const QxVec3f& amplitude, float period)
    : mAmplitude(amplitude), mPeriod(period)
{}

QxOscillationTransformer::~QxOscillationTransformer() = default;

QxVec3f QxOscillationTransformer::getOffset(float phase) const
{
    // Amplitude (0, 2, 0) gives about (0, 2, 0) at phase 0.25 and (0, -2, 0) at 0.75.
    return mAmplitude * std::sin(2.0f * std::numbers::pi_v<float> * phase);
}

bool QxOscillationTransformer::updateBound(QxBound* bound)
{
    if (!bound || !bound->isValid() || bound->isInfinite() || mAmplitude == QxVec3f())
        return false;
    // The second pass shifts the already widened bound: an extent of -1 to 1 with amplitude 2
    // grows to -1 to 3, then to -3 to 3.
    for (const float side : {1.0f, -1.0f}) {
        QxTransform shift;
        shift.setTranslation(mAmplitude * side);
        QxRefPtr<QxBound> moved(bound->clone());
        moved->transform(shift);
        bound->expand(*moved);
    }
    return true;
}

bool QxOscillationTransformer::update(const QxTransform&, QxTransform& transform, QxUpdateVisitor*, bool, bool)
{
    const QxVec3f offset = getOffset(Qx::getCyclePhase(mPeriod));
    QxTransform translation;
    translation.setTranslation(offset);
    transform = transform * translation;
    // The first update counts as a move, having no earlier offset to compare with.
    const bool moved = !mHasOffset || !(offset == mLastOffset);
    mLastOffset = offset;
    mHasOffset = true;
    return moved;
}
