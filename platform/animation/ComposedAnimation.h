#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// View animations composed of timed steps, groups and sequences, run animated over the main run loop's
// clock (virtual time under a VirtualClock) or all at once. A composition is built once and may be run
// again and again; an element belongs to one composition at a time. Elements are made with `make` (they
// keep themselves alive while they run). Main thread only.
class ComposedAnimation : public std::enable_shared_from_this<ComposedAnimation>
{
public:
    using Completion = std::function<void()>;

    ComposedAnimation() = default;
    ComposedAnimation(const ComposedAnimation&) = delete;
    ComposedAnimation& operator=(const ComposedAnimation&) = delete;
    virtual ~ComposedAnimation() = default;

    // Animated: every step's changes move over its duration, groups and sequences ordering the steps;
    // the completion runs once the whole composition has ended. Not animated: every step's changes are
    // applied now, in order (ending animations still moving the same properties), and the completion
    // runs before this returns. A run still going is finished
    // first (its completion runs).
    void run(bool animated, Completion completion = {});
    bool isRunning() const { return mRunning; }
    // Ends a run at once: the steps not yet started apply their changes now, in order, and the
    // completions run. Values already moving keep moving to the targets their steps set. Nothing when
    // not running.
    void finish();

protected:
    // Starts the element; it calls `end` once when it has ended (possibly before returning).
    virtual void begin(bool animated) = 0;
    // Ends a running element at once (as `finish`).
    virtual void skip() = 0;
    void start(bool animated, Completion ended);
    void end();

    friend class AnimationGroup;
    friend class AnimationSequence;

private:
    bool mRunning = false;
    Completion mEnded;
};

// A callback whose view changes run inside one view animation of the given duration, without delay, on
// the standard curve. A duration that is not positive applies the changes at once (the step still ends
// in a later turn of the loop when run animated).
class AnimationStep : public ComposedAnimation
{
public:
    AnimationStep(double duration, std::function<void()> changes);
    static std::shared_ptr<AnimationStep> make(double duration, std::function<void()> changes);

    double getDuration() const { return mDuration; }

protected:
    void begin(bool animated) override;
    void skip() override;

private:
    double mDuration;
    std::function<void()> mChanges;
    // Tells the view animation's completion of a skipped run from the current one.
    unsigned mGeneration = 0;
};

// Members start together; the group ends when all of them have ended (at once when it has none).
class AnimationGroup : public ComposedAnimation
{
public:
    explicit AnimationGroup(std::vector<std::shared_ptr<ComposedAnimation>> members = {});
    static std::shared_ptr<AnimationGroup> make(std::vector<std::shared_ptr<ComposedAnimation>> members = {});

    void add(std::shared_ptr<ComposedAnimation> member);
    const std::vector<std::shared_ptr<ComposedAnimation>>& getMembers() const { return mMembers; }

protected:
    void begin(bool animated) override;
    void skip() override;

private:
    std::vector<std::shared_ptr<ComposedAnimation>> mMembers;
    size_t mRemaining = 0;
};

// Members run one after another, each starting when the one before has ended.
class AnimationSequence : public ComposedAnimation
{
public:
    explicit AnimationSequence(std::vector<std::shared_ptr<ComposedAnimation>> members = {});
    static std::shared_ptr<AnimationSequence> make(std::vector<std::shared_ptr<ComposedAnimation>> members = {});

    void add(std::shared_ptr<ComposedAnimation> member);
    const std::vector<std::shared_ptr<ComposedAnimation>>& getMembers() const { return mMembers; }

protected:
    void begin(bool animated) override;
    void skip() override;

private:
    void next();

    std::vector<std::shared_ptr<ComposedAnimation>> mMembers;
    size_t mNext = 0;
    bool mAnimated = false;
};

} // namespace platform
