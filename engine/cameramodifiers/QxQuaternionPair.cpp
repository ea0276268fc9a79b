/*
 * Multiplies the state's orientation by a stored quaternion on each side and flags the change.
 */
#include "cameramodifiers/QxQuaternionPair.h"

#include "cameramodifiers/QxCameraState.h"

namespace QxEngine {

bool QxQuaternionPair::apply(QxCameraState& state)
{
    state.mOrientation = mSecond * state.mOrientation * mFirst;
    state.mOrientationChanged = true;
    return true;
}

} // namespace QxEngine
