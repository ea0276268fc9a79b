/*
 * Adds onto the position already in the state, so repeated calls accumulate.
 */
#include "manipulators/QxTranslationModifier.h"

#include "cameramodifiers/QxCameraState.h"

bool QxTranslationModifier::apply(QxCameraState& state)
{
    state.mPosition += mOffset;
    state.mPositionChanged = true;
    return true;
}
