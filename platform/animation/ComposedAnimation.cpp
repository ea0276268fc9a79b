#include "platform/animation/ComposedAnimation.h"

#include "platform/animation/ViewAnimation.h"

#include <utility>

namespace platform {

void ComposedAnimation::run(bool animated, Completion completion)
{
    finish();
    start(animated, [completion = std::move(completion)] {
        if (completion)
            completion();
    });
}

void ComposedAnimation::finish()
{
    if (mRunning)
        skip();
}

void ComposedAnimation::start(bool animated, Completion ended)
{
    mRunning = true;
    mEnded = std::move(ended);
    begin(animated);
}

void ComposedAnimation::end()
{
    if (!mRunning)
        return;
    // Cleared before the call: the callback may run this element again.
    mRunning = false;
    Completion ended = std::move(mEnded);
    mEnded = nullptr;
    if (ended)
        ended();
}

AnimationStep::AnimationStep(double duration, std::function<void()> changes)
    : mDuration(duration), mChanges(std::move(changes))
{}

std::shared_ptr<AnimationStep> AnimationStep::make(double duration, std::function<void()> changes)
{
    return std::make_shared<AnimationStep>(duration, std::move(changes));
}

void AnimationStep::begin(bool animated)
{
    const unsigned generation = ++mGeneration;
    if (!animated) {
        // Inside a block of no duration: the values are set at once and replace any animation still
        // moving the same properties, which would otherwise carry them on to its older targets.
        if (mChanges)
            ViewAnimation::animate(0.0, [this] { mChanges(); });
        end();
        return;
    }
    // The view animation always completes (reaching its targets, replaced or removed), so holding the
    // step until then cannot leak it.
    auto self = std::static_pointer_cast<AnimationStep>(shared_from_this());
    ViewAnimation::animate(
        mDuration,
        [this] {
            if (mChanges)
                mChanges();
        },
        [self, generation](bool) {
            if (generation == self->mGeneration)
                self->end();
        });
}

void AnimationStep::skip()
{
    ++mGeneration;
    end();
}

AnimationGroup::AnimationGroup(std::vector<std::shared_ptr<ComposedAnimation>> members)
    : mMembers(std::move(members))
{
    std::erase(mMembers, nullptr);
}

std::shared_ptr<AnimationGroup> AnimationGroup::make(std::vector<std::shared_ptr<ComposedAnimation>> members)
{
    return std::make_shared<AnimationGroup>(std::move(members));
}

void AnimationGroup::add(std::shared_ptr<ComposedAnimation> member)
{
    if (member)
        mMembers.push_back(std::move(member));
}

void AnimationGroup::begin(bool animated)
{
    // Counted before any member starts, so members that end at once cannot end the group early.
    mRemaining = mMembers.size();
    if (mRemaining == 0) {
        end();
        return;
    }
    auto self = std::static_pointer_cast<AnimationGroup>(shared_from_this());
    const std::vector<std::shared_ptr<ComposedAnimation>> members = mMembers;
    for (const auto& member : members)
        member->start(animated, [self] {
            if (self->mRemaining > 0 && --self->mRemaining == 0)
                self->end();
        });
}

void AnimationGroup::skip()
{
    const std::vector<std::shared_ptr<ComposedAnimation>> members = mMembers;
    for (const auto& member : members)
        member->finish();
}

AnimationSequence::AnimationSequence(std::vector<std::shared_ptr<ComposedAnimation>> members)
    : mMembers(std::move(members))
{
    std::erase(mMembers, nullptr);
}

std::shared_ptr<AnimationSequence> AnimationSequence::make(std::vector<std::shared_ptr<ComposedAnimation>> members)
{
    return std::make_shared<AnimationSequence>(std::move(members));
}

void AnimationSequence::add(std::shared_ptr<ComposedAnimation> member)
{
    if (member)
        mMembers.push_back(std::move(member));
}

void AnimationSequence::begin(bool animated)
{
    mAnimated = animated;
    mNext = 0;
    next();
}

void AnimationSequence::next()
{
    if (!isRunning())
        return;
    if (mNext >= mMembers.size()) {
        end();
        return;
    }
    const std::shared_ptr<ComposedAnimation> member = mMembers[mNext++];
    auto self = std::static_pointer_cast<AnimationSequence>(shared_from_this());
    member->start(mAnimated, [self] { self->next(); });
}

void AnimationSequence::skip()
{
    // The rest runs at once as the current member ends.
    mAnimated = false;
    if (mNext > 0 && mNext <= mMembers.size() && mMembers[mNext - 1]->isRunning())
        mMembers[mNext - 1]->finish();
    else
        end();
}

} // namespace platform
