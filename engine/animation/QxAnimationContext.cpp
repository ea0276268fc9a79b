/*
 * Holds a node's animations by name and connects them to the node they drive. Installing creates
 * the binding, puts it among the node's update callbacks and registers the context as a target of
 * each animation. The animations then call back to attach, apply or detach, and the context passes
 * that on to the binding. The binding exists only while the context is installed, so these calls
 * do nothing before or after, whereas setAnimation works in either state.
 */
#include "animation/QxAnimationContext.h"

#include "animation/QxAnimatableBinding.h"
#include "animation/QxAnimationChannel.h"
#include "animation/QxEngineAnimation.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialCallback.h"

#include <utility>
#include <vector>

QxAnimationContext::QxAnimationContext()
{
    mAnimations.max_load_factor(1.0f);
}

// An animation outlives the contexts that host it more often than not (its handle, another node): it must
// not keep this context among its targets.
QxAnimationContext::~QxAnimationContext()
{
    // Members are destroyed after this body, so the binding is still there if removeTarget calls
    // back to detach. The entries need no null check, since null is never stored.
    for (const auto& [name, animation] : mAnimations)
        animation->removeTarget(this, name);
}

void QxAnimationContext::setAnimation(const std::string& name, QxEngineAnimation* animation)
{
    // Taken first, so that the new animation survives if removing the old one drops other
    // references to it.
    QxRefPtr<QxEngineAnimation> held(animation);
    auto found = mAnimations.find(name);
    if (found != mAnimations.end()) {
        if (found->second == held)
            return;
        // Keeps the replaced animation alive until the block ends, past the erase. Erasing by name
        // does not depend on the iterator still being valid after removeTarget.
        QxRefPtr<QxEngineAnimation> old = found->second;
        old->removeTarget(this, name);
        if (mBinding)
            mBinding->detach(name);
        mAnimations.erase(name);
    }
    if (!held)
        return;
    // The map does not hold the name yet during this call; attachAnimation copes because it is
    // handed the animation itself.
    held->addTarget(this, name);
    mAnimations[name] = held;
    // The node's binding rests while it has no animation.
    if (mBinding)
        mBinding->wake(mSpatial);
    QxSpatialCallback::wakeUpdatePass();
}

const QxEngineAnimation* QxAnimationContext::getAnimation(const std::string& name) const
{
    auto it = mAnimations.find(name);
    // A lookup with operator[] would add a null entry for an unknown name, and the loops over the
    // map call through each entry unchecked.
    return it == mAnimations.end() ? nullptr : it->second.get();
}

QxEngineAnimation* QxAnimationContext::editAnimation(const std::string& name)
{
    auto it = mAnimations.find(name);
    return it == mAnimations.end() ? nullptr : it->second.get();
}

void QxAnimationContext::getAnimationNames(std::list<std::string>& names) const
{
    for (const auto& [name, animation] : mAnimations)
        names.push_back(name);
}

void QxAnimationContext::attachAnimation(const std::string& name, QxEngineAnimation* animation,
                                         QxSpatialTagMap* tagMap)
{
    // Attaching needs the node as well as the binding, while detaching and applying need only the
    // binding.
    if (mBinding && mSpatial) {
        mBinding->attach(name, animation, mSpatial, tagMap);
        // Attached, the animation plays (or is about to be applied): the binding has work again.
        mBinding->wake(mSpatial);
    }
}

void QxAnimationContext::detachAnimation(const std::string& name)
{
    if (mBinding)
        mBinding->detach(name);
}

void QxAnimationContext::applyAnimation(const std::string& name, QxEngineAnimation* animation,
                                        bool useStoredCursor)
{
    if (mBinding)
        mBinding->apply(name, animation, useStoredCursor);
}

QxSpatialContext* QxAnimationContext::clone() const
{
    QxAnimationContext* copy = new QxAnimationContext;
    for (const auto& [name, animation] : mAnimations) {
        QxRefPtr<QxEngineAnimation> animationCopy = new QxEngineAnimation;
        animationCopy->setDuration(animation->getDuration());
        animationCopy->setLoopMode(animation->getLoopMode());
        animationCopy->setAnimationManager(animation->getAnimationManager());
        animationCopy->setTagMap(animation->getTagMap());
        for (const QxRefPtr<QxAnimationChannel>& channel : animation->getChannels())
            animationCopy->addChannel(channel.get());
        // Stored directly, since setAnimation would already make the copy a target and wake the
        // update pass; installing the clone registers it later.
        copy->mAnimations[name] = animationCopy;
    }
    return copy;
}

void QxAnimationContext::install(QxSpatial* spatial, const QxSpatialTag& tag)
{
    mTag = tag;
    // Must run before mSpatial changes, because uninstall ignores a node other than the one held.
    if (mSpatial && mSpatial != spatial)
        uninstall(mSpatial);
    mSpatial = spatial;
    if (!spatial)
        return;
    // A second installation on the same node replaces the binding; the old one lets its targets go.
    removeBinding();
    // The binding has to exist before the animations get their target below: attachAnimation does
    // nothing without one.
    mBinding = new QxAnimatableBinding(tag);
    spatial->addUpdateCallback(mBinding.get());
    // The loop walks a copy with counted references, so a callback from addTarget may change
    // mAnimations without breaking it.
    std::vector<std::pair<std::string, QxRefPtr<QxEngineAnimation>>> animations(mAnimations.begin(),
                                                                                mAnimations.end());
    for (const auto& [name, animation] : animations)
        animation->addTarget(this, name);
}

void QxAnimationContext::uninstall(QxSpatial* spatial)
{
    if (!mSpatial || spatial != mSpatial)
        return;
    std::vector<std::pair<std::string, QxRefPtr<QxEngineAnimation>>> animations(mAnimations.begin(),
                                                                                mAnimations.end());
    // The targets go while binding and node are still set, so detach calls still reach the
    // binding. mSpatial is cleared last because removeBinding needs it to take the callback off
    // the node.
    for (const auto& [name, animation] : animations)
        animation->removeTarget(this, name);
    removeBinding();
    mSpatial = nullptr;
}

void QxAnimationContext::removeBinding()
{
    if (!mBinding)
        return;
    if (mSpatial)
        mSpatial->removeUpdateCallback(mBinding.get());
    mBinding = nullptr;
}
