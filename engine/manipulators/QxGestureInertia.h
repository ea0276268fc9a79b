#pragma once

#include "cameramodifiers/QxCameraModifier.h"
#include "cameramodifiers/QxCameraState.h"

#include <deque>

// Lets a drag glide on after the finger lifts. While no glide runs, every update records the state with
// its time, keeping the last 0.2 s; start() asks for a glide at the next update, whose speed and direction
// come from the recorded motion. The glide decelerates evenly, at least twice the camera's height per second
// squared (so glides end sooner high above the scene), and does not start at all when too slow for that.
//
// The manipulator pushes the event time (seconds) at every update, before apply(). Mode 2, the default, is
// the decelerating glide; no other mode glides.
class QxGestureInertia : public QxCameraModifier
{
public:
    enum Mode
    {
        eDecelerate = 2
    };

    void pushSample(float time);
    void start() { mStartRequested = true; }
    bool isActive() const { return mStartRequested || mGliding; }
    void setMode(int mode) { mMode = mode; }
    void reset();

    bool apply(QxCameraState& state) override;

    float getSpeed() const { return mSpeed; }
    float getDeceleration() const { return mDeceleration; }
    const QxVec3f& getDirection() const { return mDirection; }
    float getStopDistance() const { return mStopDistance; }

private:
    struct Sample
    {
        QxCameraState mState;
        double mTime;
    };

    void recordSample(const QxCameraState& state);
    void computeSpeed();
    void endGlide();

    float mPreviousTime = 0.0f;
    float mCurrentTime = 0.0f;
    float mSpeed = 0.0f;
    bool mGliding = false;
    bool mStartRequested = false;
    int mMode = eDecelerate;
    QxVec3f mDirection;
    float mStopDistance = 0.0f;
    float mStopTime = 0.0f;
    float mDuration = 1.0f;
    float mDeceleration = 0.0f;
    float mElapsed = 0.0f;
    // Newest first.
    std::deque<Sample> mSamples;
    float mWindow = 0.2f;
};
