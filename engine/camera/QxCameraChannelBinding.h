#pragma once

#include "cameramodifiers/QxCameraModifier.h"
#include "foundation/QxRefPtr.h"

class QxAnimationChannel;
class QxEngineAnimation;

// Lets an engine animation drive the camera: the channels of the camera itself (empty node name) named
// "position", "orientation" and "fov" give the camera's position (three floats), orientation (a
// quaternion, or four floats x, y, z, w) and field of view (degrees). The animation manipulator owns one, binds
// its animation and runs it as the first modifier of each update, then reads the field of view. Main thread only.
class QxCameraChannelBinding : public QxCameraModifier
{
public:
    QxCameraChannelBinding();
    QxCameraChannelBinding(const QxCameraChannelBinding&) = delete;
    QxCameraChannelBinding& operator=(const QxCameraChannelBinding&) = delete;
    ~QxCameraChannelBinding() override;

    // Keeps the animation (null unbinds) and looks up its three camera channels; a missing channel is left
    // out. The previous animation and its channels are let go.
    void bind(QxEngineAnimation* animation);
    QxEngineAnimation* getAnimation() const { return mAnimation.get(); }

    // While the bound animation plays past its start time: evaluates it (which may end the run) and writes
    // each channel's value at the cursor into the state, setting the matching flag, or into the field of
    // view. A channel whose functor gives a value of another shape (or none) is skipped. True when the
    // animation was evaluated and has at least one camera channel; otherwise the state is left alone.
    bool apply(QxCameraState& state) override;

    // Degrees; what the last update read from the "fov" channel, 0 until then. The manipulator may set it
    // (to the camera's current angle) when it takes over.
    float getFov() const { return mFov; }
    void setFov(float degrees) { mFov = degrees; }

private:
    QxRefPtr<QxEngineAnimation> mAnimation;
    QxRefPtr<QxAnimationChannel> mPositionChannel;
    QxRefPtr<QxAnimationChannel> mOrientationChannel;
    QxRefPtr<QxAnimationChannel> mFovChannel;
    float mFov = 0.0f;
};
