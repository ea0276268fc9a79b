#pragma once

#include "classes/QxObject.h"

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <utility>

class QxAnimationBinding;
class QxAnimationCallbackRelay;
class QxAnimationChannel;
class QxAnimationContext;
class QxAnimationEndAlarm;
class QxAnimationManager;
class QxFunctor;
class QxSpatialTagMap;

// The engine side of an animation: a named list of channels, the length and loop mode of one pass, and the
// timing of the current run. The animation drives no value itself: evaluate() turns the engine clock
// (Qx::getTimeMicroseconds) into the cursor, and the consumers read their channels' functors there.
//
// A run is waiting from start() to its start time, then running until an evaluation finds its end (ended,
// no longer playing); stop() returns to the start with the cursor at 0.
//
// The animation contexts that host it are its targets, as (context, name under which it is held) pairs.
// While installed (from start() until the run is stopped, paused or finished) its channels are attached
// to the animation targets of the hosting nodes, and every context that starts hosting it attaches them
// at once. A run that has an end schedules an end alarm with the animation manager, which finishes the run
// should no consumer do it first. Main thread only.
class QxEngineAnimation : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxEngineAnimation)

public:
    using Target = std::pair<QxAnimationContext*, std::string>;
    using TargetSet = std::set<Target>;

    QxEngineAnimation();
    QxEngineAnimation(const QxEngineAnimation&) = delete;
    QxEngineAnimation& operator=(const QxEngineAnimation&) = delete;
    // Unschedules the end alarm; the target pairs are forgotten without detaching.
    ~QxEngineAnimation() override;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    // Seconds; 0 until set. Only a positive finite length is taken: anything else is refused (false) and
    // the length stays as it was.
    float getDuration() const { return mDuration; }
    bool setDuration(float seconds);
    // A QxEngine::QxLoopModes value.
    int getLoopMode() const { return mLoopMode; }
    void setLoopMode(int mode) { mLoopMode = mode; }

    // Starts a run; a negative (or not a number) argument takes its default. The targets are attached,
    // and the run starts `delay` seconds from now at the start cursor (default: the current cursor). With
    // an end cursor the run goes there, over the play time when one is given, else at one cursor second
    // per second (backwards when the end cursor is below the start). Without an end cursor the run is
    // open-ended: one pass from the start cursor to the duration over the play time (default: the rest of
    // the duration), after which the loop mode decides (repeat and ping-pong never end by themselves).
    // A run with an end cursor, or without loop, gets an end alarm at its end time; the alarm of an
    // earlier run is unscheduled. Times beyond the clock's range saturate.
    void start(float delay, float startCursor, float endCursor, float playTime);
    // Back to the start: targets detached without applying values, not playing, not ended, cursor 0, the
    // end alarm unscheduled.
    void stop();
    // Targets take the values of the current time and are detached; not playing; the end alarm is
    // unscheduled; the cursor stays. A pause before the start time applies the start cursor's values.
    void pause();
    // Targets take the values at the cursor (clamped to 0 and the duration) without evaluating the time;
    // a run goes on from the time at its next evaluation. An animation that was not installed is attached
    // for this and detached again.
    void seek(float cursor);
    // Ends the run for good: targets take the values of the current time and are detached, the finish
    // relay fires, ended is cleared and the end alarm unscheduled.
    void finish();
    // The cursor for the current time, stored and returned; an evaluation that finds the end of the run
    // ends it. Meant for a run whose start time has passed (a waiting run's elapsed time counts as 0).
    float evaluate();

    // A context that hosts the animation under the name; when installed, the context attaches it at once.
    void addTarget(QxAnimationContext* context, const std::string& name);
    // When installed, the context detaches it first.
    void removeTarget(QxAnimationContext* context, const std::string& name);
    const TargetSet& getTargets() const { return mTargets; }
    // Every hosting context attaches the channels; nothing when installed already.
    void installTargets();
    // Every hosting context detaches the channels, after applying the values of the current time when
    // asked; nothing when not installed.
    void uninstallTargets(bool applyFirst);
    bool isInstalled() const { return mInstalled; }
    // The alarm of the current or last run that has an end; null before.
    QxAnimationEndAlarm* getEndAlarm() const { return mEndAlarm.get(); }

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
    void unscheduleEndAlarm();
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
    int mLoopMode = 0;
    bool mPlaying = false;
    bool mEnded = false;
    bool mInstalled = false;
    std::list<QxRefPtr<QxAnimationChannel>> mChannels;
    std::string mName;
    QxRefPtr<QxAnimationCallbackRelay> mRelay;
    QxAnimationManager* mAnimationManager = nullptr;
    QxRefPtr<QxAnimationEndAlarm> mEndAlarm;
    TargetSet mTargets;
    QxAnimationBinding* mBinding = nullptr;
    QxSpatialTagMap* mTagMap = nullptr;
};
