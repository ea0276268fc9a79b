/*
 * Turns a distance into an opacity with two linear fades around an opaque middle.
 */
#include "lod/QxVisibilityRampFunction.h"

QxVisibilityRampFunction::QxVisibilityRampFunction(float startVisible, float fullyVisible, float startInvisible,
                                                   float fullyInvisible)
    : mStartVisible(startVisible), mFullyVisible(fullyVisible), mStartInvisible(startInvisible),
      mFullyInvisible(fullyInvisible)
{}

QxVisibilityRampFunction::~QxVisibilityRampFunction() = default;

bool QxVisibilityRampFunction::evaluate(float distance, float& alpha) const
{
    // Written so that a NaN distance fails the range test.
    if (!(distance >= mStartVisible && distance <= mFullyInvisible)) {
        alpha = 0.0f;
        return false;
    }
    // With distances 10, 20, 80 and 100, a distance of 15 gives 0.5, 50 gives 1 and 90 gives 0.5.
    // When 10 and 20 coincide this strict test fails, which avoids dividing by zero.
    if (distance < mFullyVisible)
        alpha = (distance - mStartVisible) / (mFullyVisible - mStartVisible);
    else if (distance > mStartInvisible)
        alpha = 1.0f - (distance - mStartInvisible) / (mFullyInvisible - mStartInvisible);
    else
        alpha = 1.0f;
    return true;
}
