/*
 * Chooses between two modifiers by a condition that runs on the same state just before them.
 */
#include "manipulators/QxConditionalModifier.h"

bool QxConditionalModifier::apply(QxCameraState& state)
{
    if (!mCondition)
        return false;
    if (mCondition->apply(state)) {
        if (!mWhenTrue)
            return false;
        mWhenTrue->apply(state);
        return true;
    }
    return mWhenFalse ? mWhenFalse->apply(state) : false;
}
