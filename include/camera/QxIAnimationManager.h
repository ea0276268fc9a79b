#pragma once

#include "foundation/QxReferenced.h"

namespace QxEngine {

class QxAnimation;

// How the application animates the camera (QxIEngine::getAnimationManager). Main thread only.
class QxIAnimationManager
{
public:
    virtual ~QxIAnimationManager() = default;

    // Puts the animation on the camera: while the "animation" manipulator is current (the application
    // selects it), the animation's channels of the camera itself ("position", "orientation", "fov") move
    // the camera once the application starts it, and its finish callback is heard once per end. Null takes
    // the camera's animation away. Selects nothing and starts nothing.
    virtual void setCameraAnimation(const QxRefPtr<QxAnimation>& animation) = 0;
};

} // namespace QxEngine
