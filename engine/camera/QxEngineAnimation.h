#pragma once

#include "archive/QxObject.h"

#include <cstdint>
#include <list>
#include <string>

class QxAnimationBinding;
class QxAnimationCallbackRelay;
class QxAnimationChannel;
class QxAnimationManager;
class QxFunctor;
class QxSpatialTagMap;

// The engine side of an animation: a named list of channels, the length and loop mode of one pass, and the
// timing of the current run. The animation drives no value itself: evaluate() turns the engine clock
// (Qx::getTimeMicroseconds) into the cursor, and the consumers read their channels' functors there.
//
// A run is waiting from start() to its start time, then running until an evaluation finds its end (ended,
// no longer playing); stop() returns to the start with the cursor at 0. Main thread only.
class QxEngineAnimation : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxEngineAnimation)

public:
    // The values of QxEngine::QxLoopModes.
    enum LoopMode
    {
        eNoLoop = 0,
        eLoop = 1,
        ePingPong = 2
    };

    QxEngineAnimation();
    QxEngineAnimation(const QxEngineAnimation&) = delete;
    QxEngineAnimation& operator=(const QxEngineAnimation&) = delete;
    ~QxEngineAnimation() override;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    // Seconds.
    float getDuration() const { return mDuration; }
    void setDuration(float seconds) { mDuration = seconds; }
    int getLoopMode() const { return mLoopMode; }
    void setLoopMode(int mode) { mLoopMode = mode; }

    // Starts a run; a negative argument takes its default. The run starts `delay` seconds from now at the
    // start cursor (default: the current cursor). With an end cursor the run goes there: over the play
    // time when one is given (then it goes to the duration instead, the end cursor being ignored), else at
    // one cursor second per second, backwards when the end cursor is below the start. Without an end
    // cursor the run is open-ended: one pass from the start cursor to the duration over the play time
    // (default: the rest of the duration), after which the loop mode decides (repeat and ping-pong never
    // end by themselves).
    void start(float delay, float startCursor, float endCursor, float playTime);
    // Back to the start: not playing, not ended, cursor 0.
    void stop();
    // The cursor for the current time, stored and returned; an evaluation that finds the end of the run
    // ends it. Meant for a run whose start time has passed (a waiting run's elapsed time counts as 0).
    float evaluate();

    float getCursor() const { return mCursor; }
    bool isPlaying() const { return mPlaying; }
    bool hasEnded() const { return mEnded; }
    // Microseconds of the engine clock.
    uint64_t getStartTime() const { return mStartTime; }
    uint64_t getEndTime() const { return mEndTime; }
    float getStartCursor() const { return mStartCursor; }
    // Negative for an open-ended run.
    float getEndCursor() const { return mEndCursor; }

    // Appends a new channel with these values.
    void addChannel(const std::string& nodeName, const std::string& targetName, QxFunctor* functor);
    // Appends an existing channel (shared, not copied); null is ignored.
    void addChannel(QxAnimationChannel* channel);
    // The first channel whose node and target names both equal the arguments, or null.
    QxAnimationChannel* findChannel(const std::string& nodeName, const std::string& targetName) const;
    const std::list<QxRefPtr<QxAnimationChannel>>& getChannels() const { return mChannels; }

    // The finish hook of the application's callback (set by instantiation); fired when a run finishes.
    QxAnimationCallbackRelay* getRelay() const { return mRelay.get(); }
    void setRelay(QxAnimationCallbackRelay* relay);
    // The public binding that leads back to the animation's handle; not counted.
    QxAnimationBinding* getBinding() const { return mBinding; }
    void setBinding(QxAnimationBinding* binding) { mBinding = binding; }
    // Where end alarms are scheduled and the scene's tags for attaching targets; set by whoever creates
    // the animation (from the viewer), not owned.
    QxAnimationManager* getAnimationManager() const { return mAnimationManager; }
    void setAnimationManager(QxAnimationManager* manager) { mAnimationManager = manager; }
    QxSpatialTagMap* getTagMap() const { return mTagMap; }
    void setTagMap(QxSpatialTagMap* tagMap) { mTagMap = tagMap; }

private:
    void endRun();
    // Brings a cursor beyond the duration back into it as the loop mode says.
    float fold(float cursor);
    float evaluateOpenEnded(uint64_t now);

    float mDuration = 0.0f;
    uint64_t mStartTime = 0;
    uint64_t mEndTime = 0;
    float mStartCursor = 0.0f;
    float mEndCursor = -1.0f;
    float mCursor = 0.0f;
    bool mPlaying = false;
    bool mEnded = false;
    int mLoopMode = eNoLoop;
    std::list<QxRefPtr<QxAnimationChannel>> mChannels;
    std::string mName;
    QxRefPtr<QxAnimationCallbackRelay> mRelay;
    QxAnimationManager* mAnimationManager = nullptr;
    QxAnimationBinding* mBinding = nullptr;
    QxSpatialTagMap* mTagMap = nullptr;
};
