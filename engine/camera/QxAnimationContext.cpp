/*
 * Keeps a node's animations in a map from name to counted reference, and records which node and
 * tag the context is installed on. Null is never stored, which lets clone dereference each entry
 * unchecked. Installing and uninstalling only update the record and leave the animations alone.
 */
#include "camera/QxAnimationContext.h"

#include "camera/QxAnimationChannel.h"
#include "camera/QxEngineAnimation.h"

QxAnimationContext::QxAnimationContext()
{
    mAnimations.max_load_factor(1.0f);
}

QxAnimationContext::~QxAnimationContext() = default;

void QxAnimationContext::setAnimation(const std::string& name, QxEngineAnimation* animation)
{
    // The reference is taken before the map changes, so the animation stays alive while the entry
    // it replaces is released.
    QxRefPtr<QxEngineAnimation> held(animation);
    if (!animation) {
        mAnimations.erase(name);
        return;
    }
    mAnimations[name] = held;
}

const QxEngineAnimation* QxAnimationContext::getAnimation(const std::string& name) const
{
    auto it = mAnimations.find(name);
    return it == mAnimations.end() ? nullptr : it->second.get();
}

QxEngineAnimation* QxAnimationContext::editAnimation(const std::string& name)
{
    auto it = mAnimations.find(name);
    // A lookup with find adds no entry for an unknown name, as operator[] would.
    return it == mAnimations.end() ? nullptr : it->second.get();
}

void QxAnimationContext::getAnimationNames(std::list<std::string>& names) const
{
    for (const auto& [name, animation] : mAnimations)
        names.push_back(name);
}

QxSpatialContext* QxAnimationContext::clone() const
{
    QxAnimationContext* copy = new QxAnimationContext;
    for (const auto& [name, animation] : mAnimations) {
        QxEngineAnimation* animationCopy = new QxEngineAnimation;
        animationCopy->setDuration(animation->getDuration());
        animationCopy->setLoopMode(animation->getLoopMode());
        for (const QxRefPtr<QxAnimationChannel>& channel : animation->getChannels())
            animationCopy->addChannel(channel.get());
        // The map's reference takes ownership of the new animation.
        copy->mAnimations[name] = animationCopy;
    }
    return copy;
}

void QxAnimationContext::install(QxSpatial* spatial, const QxSpatialTag& tag)
{
    mTag = tag;
    // Reinstalling on the same node only updates the tag; moving to another node releases the old
    // one first.
    if (mSpatial && mSpatial != spatial)
        uninstall(mSpatial);
    mSpatial = spatial;
}

// Binding the animations' channels to the node's targets comes with playback; until then a context only
// remembers where it is installed.
void QxAnimationContext::uninstall(QxSpatial* spatial)
{
    // A call for another node is ignored: after a move from A to B, a late uninstall of A leaves B
    // recorded.
    if (spatial == mSpatial)
        mSpatial = nullptr;
}
