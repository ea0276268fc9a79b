#pragma once

class QxCameraState;

// One step of a manipulator's camera update: it may change the state's position or orientation (setting
// the matching flag) and answers whether it changed anything. Modifiers are owned by whoever built them;
// the lists that run them only borrow them.
class QxCameraModifier
{
public:
    virtual ~QxCameraModifier() = default;

    virtual bool apply(QxCameraState& state) = 0;
};
