#include "animation/QxAnimatableBinding.h"

#include "animation/QxAnimatableContext.h"
#include "animation/QxAnimationChannel.h"
#include "animation/QxAnimationChannels.h"
#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationTarget.h"
#include "animation/QxChannelBinding.h"
#include "animation/QxEngineAnimation.h"
#include "classes/QxClassType.h"
#include "clock/QxTimeHelpers.h"
#include "scene/QxFindNodeByNameVisitor.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"

#include <vector>

namespace {

// The node a channel's node name names, seen from the spatial that hosts the animation; null when none.
QxSpatial* findChannelNode(const std::string& nodeName, QxSpatial* spatial, QxSpatialTagMap* tagMap)
{
    if (nodeName.empty())
        return spatial;
    if (nodeName == QxEngine::QxAnimationChannels::mscLocalNode) {
        if (!tagMap)
            return nullptr;
        QxSpatialContext* context = spatial->getContext(tagMap->getOrCreateTag("animatable"));
        if (!context || !isKindOf(context, "QxAnimatableContext"))
            return nullptr;
        return static_cast<QxAnimatableContext*>(context)->getLocalAnimationNode(spatial);
    }
    QxFindNodeByNameVisitor finder(nodeName);
    spatial->accept(finder);
    return finder.getResult();
}

} // namespace

QxAnimatableBinding::QxAnimatableBinding(const QxSpatialTag& tag) : mTag(tag) {}

QxAnimatableBinding::~QxAnimatableBinding() = default;

void QxAnimatableBinding::attach(const std::string& name, QxEngineAnimation* animation, QxSpatial* spatial,
                                 QxSpatialTagMap* tagMap)
{
    if (!animation || !spatial)
        return;
    ChannelBindings& bindings = mBindings[name];
    for (const QxRefPtr<QxAnimationChannel>& channel : animation->getChannels()) {
        if (!channel || !channel->getFunctor())
            continue;
        QxSpatial* node = findChannelNode(channel->getNodeName(), spatial, tagMap);
        if (!node)
            continue;
        QxAnimationTarget* target = tagMap ? node->findAnimatable(channel->getTargetName(), *tagMap)
                                           : node->getAnimationTarget(channel->getTargetName());
        if (!target || target->isDriven())
            continue;
        bindings.push_back(std::make_unique<QxChannelBinding>(channel->getFunctor(), target));
        node->setBoundDirty(true, true);
    }
}

void QxAnimatableBinding::detach(const std::string& name)
{
    mBindings.erase(name);
}

void QxAnimatableBinding::apply(const std::string& name, QxEngineAnimation* animation, bool useStoredCursor)
{
    if (!animation)
        return;
    const float cursor = useStoredCursor ? animation->getCursor() : animation->evaluate();
    auto found = mBindings.find(name);
    if (found == mBindings.end())
        return;
    for (const std::unique_ptr<QxChannelBinding>& binding : found->second)
        binding->apply(cursor);
}

void QxAnimatableBinding::notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) {}

void QxAnimatableBinding::notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor)
{
    if (type != QxSpatial::eUpdateCallback || !spatial)
        return;
    QxSpatialContext* found = spatial->getContext(mTag);
    QxAnimationContext* hosted = found ? found->asAnimationContext() : nullptr;
    if (!hosted || hosted->getAnimations().empty()) {
        mHasAnimations = false;
        rest(spatial);
        return;
    }
    QxRefPtr<QxAnimationContext> context(hosted);
    QxRefPtr<QxAnimatableBinding> keep(this);
    const uint64_t now = Qx::getTimeMicroseconds();
    std::vector<QxRefPtr<QxEngineAnimation>> ended;
    for (const auto& [name, animation] : context->getAnimations()) {
        if (animation->isPlaying() && now > animation->getStartTime()) {
            apply(name, animation.get(), false);
            if (visitor)
                visitor->setChanged();
        }
        if (animation->hasEnded())
            ended.push_back(animation);
    }
    // Finishing detaches the animation from every context that hosts it, this one included: not while
    // walking the map.
    for (const QxRefPtr<QxEngineAnimation>& animation : ended) {
        animation->finish();
        if (visitor)
            visitor->setChanged();
    }
    mHasAnimations = !context->getAnimations().empty();
    // An animation that is not playing, has not ended and is not attached gives this run nothing to do
    // until it starts, which attaches it and wakes the binding.
    for (const auto& [name, animation] : context->getAnimations())
        if (animation->isPlaying() || animation->hasEnded() || animation->isInstalled())
            return;
    rest(spatial);
}

void QxAnimatableBinding::rest(QxSpatial* spatial)
{
    // Only ever called from a run, which the node gives only an awake binding: the node's mark, not the
    // binding's own, says whether it rests (a binding taken off and put back comes back awake).
    mResting = spatial->setUpdateCallbackResting(this, true);
}

void QxAnimatableBinding::wake(QxSpatial* spatial)
{
    if (!mResting || !spatial)
        return;
    spatial->setUpdateCallbackResting(this, false);
    mResting = false;
}

void QxAnimatableBinding::collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const
{
    if (!mResting)
        QxSpatialCallback::collectWalkData(out, count, capacity);
}
