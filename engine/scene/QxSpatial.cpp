#include "scene/QxSpatial.h"

#include "animation/QxAnimatableMaterial.h"
#include "animation/QxAnimationStack.h"
#include "animation/QxAnimationTarget.h"
#include "animation/QxQuatAnimationTarget.h"
#include "animation/QxStackedQuaternion.h"
#include "animation/QxStackedScale.h"
#include "animation/QxStackedTranslate.h"
#include "animation/QxVec3AnimationTarget.h"
#include "bounds/QxBound.h"
#include "bounds/QxBoundingBox.h"
#include "renderbins/QxRenderContext.h"
#include "scene/QxChildBatch.h"
#include "scene/QxNode.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialContext.h"
#include "scene/QxSpatialTagMap.h"
#include "transforms/QxTransform.h"

#include <algorithm>
#include <array>

namespace {

// The nodes of tag sets and context maps given back by detached contexts on this thread, for the next attach:
// nodes whose visibility follows the camera take and drop their cull mode frame after frame. Bounded: past
// the limit a node is freed.
constexpr std::size_t scMaxSpareNodes = 1024;
struct SpareContextNodes
{
    std::vector<std::set<QxSpatialTag>::node_type> mTags;
    std::vector<std::map<QxSpatialTag, QxRefPtr<QxSpatialContext>>::node_type> mContexts;
};
thread_local SpareContextNodes tSpareNodes;

QxBound* cloneOrNull(const QxRefPtr<QxBound>& bound)
{
    return bound ? bound->clone() : nullptr;
}

void eraseFirst(std::vector<QxRefPtr<QxSpatialCallback>>& list, QxSpatialCallback* callback)
{
    auto found = std::find(list.begin(), list.end(), callback);
    if (found != list.end())
        list.erase(found);
}

const std::array<const char*, 6> kMaterialChannels = {"ambient",  "diffuse",   "specular",
                                                      "emission", "shininess", "texEnvCombine"};
const std::array<const char*, 3> kTransformChannels = {"position", "orientation", "scale"};

const std::string mscNoName;
const std::set<QxSpatialTag> mscNoTags;

std::uint64_t contextBit(const QxSpatialTag& tag)
{
    return std::uint64_t(1) << (tag.getValue() % 64u);
}

template <size_t N> bool isOneOf(const std::string& name, const std::array<const char*, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

struct QxSpatial::Extras
{
    std::string mName;
    std::set<QxSpatialTag> mTags;
    std::map<QxSpatialTag, QxRefPtr<QxSpatialContext>> mContexts;
    std::vector<QxRefPtr<QxSpatialCallback>> mPendingCallbackRemovals;
    std::vector<QxRefPtr<QxSpatialCallback>> mPendingCallbackAdditions;
    std::map<std::string, QxRefPtr<QxAnimationTarget>> mAnimatables;
    QxEngine::QxSpatialPrivate* mPrivate = nullptr;
    QxRefPtr<QxChildBatch> mChildBatch;
};

struct QxSpatial::BoundCallbackRun
{
    BoundCallbackRun* mOuter = nullptr;
    // The list as the run found it, once a callback changed the live one.
    std::vector<QxRefPtr<QxSpatialCallback>> mList;
    bool mCopied = false;
};

QxSpatial::Extras& QxSpatial::editExtras()
{
    if (!mExtras)
        mExtras = std::make_unique<Extras>();
    return *mExtras;
}

QxSpatial::QxSpatial()
    : mWorldBound(new QxBoundingBox()), mLocalBound(new QxBoundingBox()), mBound(new QxBoundingBox()),
      mUpdateBound(new QxBoundingBox(QxVec3f(0.0f, 0.0f, 0.0f), QxVec3f(0.0f, 0.0f, 0.0f)))
{}

QxSpatial::QxSpatial(const QxSpatial& other)
    : QxRenderNode(other), mIsWorldTransformDirty(other.mIsWorldTransformDirty),
      mIsDescendantTransformDirty(other.mIsDescendantTransformDirty), mIsWorldBoundDirty(other.mIsWorldBoundDirty),
      mIsLocalBoundDirty(other.mIsLocalBoundDirty), mIsBoundDirty(other.mIsBoundDirty),
      mIsUpdateBoundDirty(other.mIsUpdateBoundDirty), mIsTransformChanged(other.mIsTransformChanged),
      mIsContextDirty(other.mIsContextDirty), mBoundFollowsLocalTransform(other.mBoundFollowsLocalTransform),
      mRenderContext(other.mRenderContext),
      mWorldTransform(other.mWorldTransform ? new QxTransform(*other.mWorldTransform) : nullptr),
      mLocalTransform(other.mLocalTransform ? new QxTransform(*other.mLocalTransform) : nullptr),
      mWorldBound(cloneOrNull(other.mWorldBound)), mLocalBound(cloneOrNull(other.mLocalBound)),
      mBound(cloneOrNull(other.mBound)), mUpdateBound(cloneOrNull(other.mUpdateBound))
{
    if (!other.mExtras)
        return;
    Extras& extras = editExtras();
    extras.mName = other.mExtras->mName;
    extras.mTags = other.mExtras->mTags;
    // A context of the source is never shared with the copy: it is installed on the source only, and
    // uninstalling it from the copy would undo its work on the source. A kind that is not copied leaves
    // the copy without it, and without its tag.
    for (const auto& [tag, context] : other.mExtras->mContexts) {
        QxSpatialContext* copy = context ? context->clone() : nullptr;
        if (copy)
            setContext(tag, copy);
        else
            extras.mTags.erase(tag);
    }
}

QxSpatial::~QxSpatial()
{
    mLocalBound = nullptr;
    mWorldBound = nullptr;
    mBound = nullptr;
    mUpdateBound = nullptr;
    mWorldTransform = nullptr;
    mLocalTransform = nullptr;
    // Let go in the order the members once were: the animation targets, the callbacks, then the contexts.
    if (mExtras)
        mExtras->mAnimatables.clear();
    mUpdateBoundCallbacks.clear();
    if (mExtras) {
        mExtras->mPendingCallbackAdditions.clear();
        mExtras->mPendingCallbackRemovals.clear();
    }
    mUpdateCallbacks.clear();
    mExtras.reset();
}

QxEngine::QxSpatialPrivate* QxSpatial::getPrivate() const
{
    return mExtras ? mExtras->mPrivate : nullptr;
}

void QxSpatial::setPrivate(QxEngine::QxSpatialPrivate* spatialPrivate)
{
    if (mExtras || spatialPrivate)
        editExtras().mPrivate = spatialPrivate;
}

QxChildBatch* QxSpatial::getChildBatch() const
{
    return mHasChildBatch ? mExtras->mChildBatch.get() : nullptr;
}

void QxSpatial::setChildBatch(QxChildBatch* batch)
{
    if (!batch && !mExtras)
        return;
    editExtras().mChildBatch = batch;
    mHasChildBatch = batch != nullptr;
}

const std::string& QxSpatial::getName() const
{
    return mExtras ? mExtras->mName : mscNoName;
}

void QxSpatial::setName(const std::string& name)
{
    if (mExtras || !name.empty())
        editExtras().mName = name;
}

QxSpatial* QxSpatial::clone() const
{
    return new QxSpatial(*this);
}

void QxSpatial::accept(QxNodeVisitor& visitor)
{
    visitor.apply(*this);
}

bool QxSpatial::isInLiveScene() const
{
    for (const QxSpatial* node = this; node; node = node->mParent)
        if (node->mIsLiveSceneRoot)
            return true;
    return false;
}

void QxSpatial::detachFromParent()
{
    if (mParent && mParent->asNode())
        mParent->asNode()->removeChild(this);
}

const QxTransform& QxSpatial::getWorldTransform() const
{
    if (mWorldTransform)
        return *mWorldTransform;
    if (mLocalTransform)
        return *mLocalTransform;
    return QxTransform::identity();
}

const QxMatrix4f& QxSpatial::getDrawWorldMatrix() const
{
    return getWorldTransform().getMatrix();
}

QxVec3f QxSpatial::getDrawSortCentre() const
{
    const QxBound* bound = getWorldBound();
    return bound ? bound->getCenter() : getWorldTransform().getTranslation();
}

QxTransform& QxSpatial::editWorldTransform()
{
    if (!mWorldTransform)
        mWorldTransform = new QxTransform();
    return *mWorldTransform;
}

const QxTransform& QxSpatial::getLocalTransform() const
{
    return mLocalTransform ? *mLocalTransform : QxTransform::identity();
}

QxTransform& QxSpatial::editLocalTransform()
{
    if (!mLocalTransform)
        mLocalTransform = new QxTransform();
    // The parent's local bound is the union of its children's local bounds carried by their local
    // transforms: moving this node can move content outside it.
    if (mParent)
        mParent->setLocalBoundDirty(true, true);
    if (mBoundFollowsLocalTransform) {
        mIsBoundDirty = true;
        mIsUpdateBoundDirty = true;
        for (QxSpatial* ancestor = mParent; ancestor; ancestor = ancestor->mParent) {
            ancestor->mIsBoundDirty = true;
            ancestor->mIsUpdateBoundDirty = true;
        }
    }
    return *mLocalTransform;
}

void QxSpatial::setWorldTransformDirty(bool dirty, bool propagate)
{
    mIsWorldTransformDirty = dirty;
    if (!dirty)
        return;
    mIsWorldBoundDirty = true;
    mIsTransformChanged = true;
    for (QxSpatial* ancestor = mParent; ancestor; ancestor = ancestor->mParent) {
        ancestor->mIsWorldBoundDirty = true;
        if (propagate)
            ancestor->mIsDescendantTransformDirty = true;
    }
}

void QxSpatial::setLocalBoundDirty(bool dirty, bool propagate)
{
    mIsLocalBoundDirty = dirty;
    if (!dirty)
        return;
    mIsWorldBoundDirty = true;
    if (!propagate)
        return;
    // The ancestors' local bounds contain this one: they must be rebuilt as well, or they could end up
    // smaller than their content.
    for (QxSpatial* ancestor = mParent; ancestor; ancestor = ancestor->mParent) {
        ancestor->mIsLocalBoundDirty = true;
        ancestor->mIsWorldBoundDirty = true;
    }
}

void QxSpatial::setWorldBoundDirty(bool dirty, bool propagate)
{
    mIsWorldBoundDirty = dirty;
    if (dirty && propagate)
        for (QxSpatial* ancestor = mParent; ancestor; ancestor = ancestor->mParent)
            ancestor->mIsWorldBoundDirty = true;
}

void QxSpatial::setBoundDirty(bool dirty, bool propagate)
{
    mIsBoundDirty = dirty;
    if (!dirty)
        return;
    mIsUpdateBoundDirty = true;
    if (propagate)
        for (QxSpatial* ancestor = mParent; ancestor; ancestor = ancestor->mParent) {
            ancestor->mIsBoundDirty = true;
            ancestor->mIsUpdateBoundDirty = true;
        }
}

void QxSpatial::setDescendantTransformDirty(bool dirty, bool propagate)
{
    mIsDescendantTransformDirty = dirty;
    if (dirty && propagate)
        for (QxSpatial* ancestor = mParent; ancestor; ancestor = ancestor->mParent)
            ancestor->mIsDescendantTransformDirty = true;
}

void QxSpatial::setContextDirty(bool dirty)
{
    mIsContextDirty = dirty;
    if (dirty)
        for (QxSpatial* ancestor = mParent; ancestor; ancestor = ancestor->mParent)
            ancestor->mIsContextDirty = true;
}

void QxSpatial::computeUpdateBound()
{
    if (!mIsUpdateBoundDirty)
        return;
    QxBound* bound = mBound ? QxBound::reuseOrClone(mUpdateBound.get(), *mBound) : nullptr;
    if (bound && mParent)
        bound->transform(mParent->getWorldTransform());
    mUpdateBound = bound;
    mIsUpdateBoundDirty = false;
}

void QxSpatial::setLocalBound(QxBound* bound)
{
    mLocalBound = bound;
}

void QxSpatial::setWorldBound(QxBound* bound)
{
    mWorldBound = bound;
}

void QxSpatial::setUpdateBound(QxBound* bound)
{
    mUpdateBound = bound;
}

void QxSpatial::setBound(QxBound* bound)
{
    mBound = bound;
    mIsUpdateBoundDirty = true;
    for (QxSpatial* ancestor = mParent; ancestor; ancestor = ancestor->mParent) {
        ancestor->mIsBoundDirty = true;
        ancestor->mIsUpdateBoundDirty = true;
    }
}

const std::set<QxSpatialTag>& QxSpatial::getTags() const
{
    return mExtras ? mExtras->mTags : mscNoTags;
}

bool QxSpatial::hasTag(const QxSpatialTag& tag) const
{
    return mExtras && mExtras->mTags.count(tag) != 0;
}

void QxSpatial::setTag(const QxSpatialTag& tag, bool on)
{
    if (on)
        editExtras().mTags.insert(tag);
    else if (mExtras)
        mExtras->mTags.erase(tag);
}

bool QxSpatial::hasContext(const QxSpatialTag& tag) const
{
    return mExtras && mExtras->mContexts.count(tag) != 0;
}

QxSpatialContext* QxSpatial::getContext(const QxSpatialTag& tag) const
{
    // Every pass asks every node for its cull context, and most nodes carry no context at all. No bit
    // without a context, and no context without the extras.
    if (!(mContextBits & contextBit(tag)))
        return nullptr;
    auto found = mExtras->mContexts.find(tag);
    return found != mExtras->mContexts.end() ? found->second.get() : nullptr;
}

void QxSpatial::setContext(const QxSpatialTag& tag, QxSpatialContext* context)
{
    // Held across install and uninstall, which may change this node's contexts.
    QxRefPtr<QxSpatialContext> keep(context);
    if (context) {
        Extras& extras = editExtras();
        auto& tags = extras.mTags;
        auto& contexts = extras.mContexts;
        if (tags.count(tag) == 0) {
            if (tSpareNodes.mTags.empty()) {
                tags.insert(tag);
            } else {
                auto node = std::move(tSpareNodes.mTags.back());
                tSpareNodes.mTags.pop_back();
                node.value() = tag;
                tags.insert(std::move(node));
            }
        }
        auto found = contexts.find(tag);
        if (found != contexts.end()) {
            found->second = context;
        } else if (tSpareNodes.mContexts.empty()) {
            contexts[tag] = context;
        } else {
            auto node = std::move(tSpareNodes.mContexts.back());
            tSpareNodes.mContexts.pop_back();
            node.key() = tag;
            node.mapped() = context;
            contexts.insert(std::move(node));
        }
        mContextBits |= contextBit(tag);
        context->install(this, tag);
        return;
    }
    if (!mExtras)
        return;
    auto& tags = mExtras->mTags;
    auto& contexts = mExtras->mContexts;
    if (auto node = tags.extract(tag); node && tSpareNodes.mTags.size() < scMaxSpareNodes)
        tSpareNodes.mTags.push_back(std::move(node));
    auto found = contexts.find(tag);
    if (found == contexts.end())
        return;
    QxRefPtr<QxSpatialContext> attached = found->second;
    if (attached)
        attached->uninstall(this);
    // uninstall may have changed the map: look the entry up again, and only erase it when it still holds
    // the context just uninstalled.
    found = contexts.find(tag);
    if (found != contexts.end() && found->second == attached) {
        auto node = contexts.extract(found);
        node.mapped() = nullptr;
        if (tSpareNodes.mContexts.size() < scMaxSpareNodes)
            tSpareNodes.mContexts.push_back(std::move(node));
    }
    // Another tag may share the bit.
    mContextBits = 0;
    for (const auto& [kept, held] : contexts)
        mContextBits |= contextBit(kept);
}

void QxSpatial::addUpdateCallback(QxSpatialCallback* callback)
{
    if (mIsRunningCallbacks) {
        editExtras().mPendingCallbackAdditions.emplace_back(callback);
        mHasDeferredCallbackChanges = true;
    } else
        mUpdateCallbacks.emplace_back(callback);
    // A new callback runs at least once.
    markUpdateWork();
}

void QxSpatial::markUpdateWork()
{
    mHasUpdateWork = true;
    for (QxSpatial* ancestor = mParent; ancestor; ancestor = ancestor->mParent)
        ancestor->mHasDescendantUpdateWork = true;
}

void QxSpatial::removeUpdateCallback(QxSpatialCallback* callback)
{
    if (mIsRunningCallbacks) {
        // Added during this same run and removed again: it never joins the list. Removals are applied
        // before additions, so a removal deferred for it would come too early to take it off.
        auto& additions = editExtras().mPendingCallbackAdditions;
        const auto added =
            std::find_if(additions.begin(), additions.end(),
                         [callback](const QxRefPtr<QxSpatialCallback>& a) { return a.get() == callback; });
        if (added != additions.end()) {
            additions.erase(added);
            return;
        }
        mExtras->mPendingCallbackRemovals.emplace_back(callback);
        mHasDeferredCallbackChanges = true;
    } else {
        auto found = std::find(mUpdateCallbacks.begin(), mUpdateCallbacks.end(), callback);
        if (found == mUpdateCallbacks.end())
            return;
        // The resting marks of the callbacks after it move down with them.
        const auto place = static_cast<unsigned>(found - mUpdateCallbacks.begin());
        if (place < 8) {
            const unsigned marks = mRestingUpdateCallbacks;
            const unsigned below = marks & ((1u << place) - 1u);
            mRestingUpdateCallbacks = static_cast<std::uint8_t>(below | ((marks >> (place + 1)) << place));
        }
        mUpdateCallbacks.erase(found);
    }
}

bool QxSpatial::setUpdateCallbackResting(const QxSpatialCallback* callback, bool resting)
{
    const std::size_t places = std::min<std::size_t>(mUpdateCallbacks.size(), 8);
    for (std::size_t place = 0; place < places; ++place) {
        if (mUpdateCallbacks[place].get() != callback)
            continue;
        const auto bit = static_cast<std::uint8_t>(1u << place);
        const bool wasResting = (mRestingUpdateCallbacks & bit) != 0;
        if (resting) {
            mRestingUpdateCallbacks |= bit;
        } else {
            mRestingUpdateCallbacks &= static_cast<std::uint8_t>(~bit);
            if (wasResting)
                markUpdateWork();
        }
        return true;
    }
    return false;
}

bool QxSpatial::isUpdateCallbackResting(const QxSpatialCallback* callback) const
{
    const std::size_t places = std::min<std::size_t>(mUpdateCallbacks.size(), 8);
    for (std::size_t place = 0; place < places; ++place)
        if (mUpdateCallbacks[place].get() == callback)
            return (mRestingUpdateCallbacks & (1u << place)) != 0;
    return false;
}

void QxSpatial::runUpdateCallbacks(QxUpdateVisitor* visitor)
{
    // Most nodes a pass walks have none; with none running nothing can be deferred either.
    if (mUpdateCallbacks.empty()) {
        mHasUpdateWork = false;
        return;
    }
    // Keeps the node alive should a callback drop the last outside reference to it.
    QxRefPtr<QxSpatial> keep(this);
    mIsRunningCallbacks = true;
    // The list cannot change while the flag is set: additions and removals are deferred. A callback may
    // rest or wake another meanwhile: the marks are read as each is reached. Work marked during the run (a
    // callback woken or added) stands with what the callbacks report.
    mHasUpdateWork = false;
    bool work = false;
    for (size_t i = 0; i < mUpdateCallbacks.size(); ++i) {
        if (i < 8 && (mRestingUpdateCallbacks & (1u << i)) != 0)
            continue;
        mUpdateCallbacks[i]->notifyUpdate(eUpdateCallback, this, visitor);
        if (i >= 8 || (mRestingUpdateCallbacks & (1u << i)) == 0)
            work = work || mUpdateCallbacks[i]->hasPendingWork();
    }
    mIsRunningCallbacks = false;
    mHasUpdateWork = mHasUpdateWork || work;

    // Run at every update pass for every node in view: nothing more to do unless the list is to change.
    if (!mHasDeferredCallbackChanges)
        return;
    mHasDeferredCallbackChanges = false;
    std::vector<QxRefPtr<QxSpatialCallback>> removals;
    removals.swap(mExtras->mPendingCallbackRemovals);
    std::vector<QxRefPtr<QxSpatialCallback>> additions;
    additions.swap(mExtras->mPendingCallbackAdditions);
    for (const auto& callback : removals)
        removeUpdateCallback(callback.get());
    for (const auto& callback : additions)
        addUpdateCallback(callback.get());
}

void QxSpatial::keepBoundCallbacksForRuns()
{
    for (BoundCallbackRun* run = mBoundCallbackRuns; run; run = run->mOuter)
        if (!run->mCopied) {
            run->mList = mUpdateBoundCallbacks;
            run->mCopied = true;
        }
}

void QxSpatial::addUpdateBoundCallback(QxSpatialCallback* callback)
{
    keepBoundCallbacksForRuns();
    mUpdateBoundCallbacks.emplace_back(callback);
}

void QxSpatial::removeUpdateBoundCallback(QxSpatialCallback* callback)
{
    keepBoundCallbacksForRuns();
    eraseFirst(mUpdateBoundCallbacks, callback);
}

void QxSpatial::runUpdateBoundCallbacks(QxNodeVisitor* visitor)
{
    if (mUpdateBoundCallbacks.empty())
        return;
    QxRefPtr<QxSpatial> keep(this);
    // Update-bound callbacks are not deferred: a callback may change the list. The run walks the live list,
    // without taking a count of each callback, until a change gives it a copy of the list as it found it
    // (holding every callback it still has to run), which it goes on with: each callback listed at the start
    // runs once, and none added meanwhile.
    struct Scope
    {
        QxSpatial& mNode;
        BoundCallbackRun mRun;
        ~Scope() { mNode.mBoundCallbackRuns = mRun.mOuter; }
    } scope{*this, {}};
    scope.mRun.mOuter = mBoundCallbackRuns;
    mBoundCallbackRuns = &scope.mRun;
    const std::size_t count = mUpdateBoundCallbacks.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto& list = scope.mRun.mCopied ? scope.mRun.mList : mUpdateBoundCallbacks;
        list[i]->notifyUpdateBound(eUpdateBoundCallback, this, visitor);
    }
}

void QxSpatial::prefetchWalkData(int stage) const
{
    if (stage == 0) {
        for (const void* object :
             {static_cast<const void*>(mWorldTransform.get()), static_cast<const void*>(mLocalTransform.get()),
              static_cast<const void*>(mWorldBound.get()), static_cast<const void*>(mBound.get()),
              static_cast<const void*>(mUpdateBound.get()), static_cast<const void*>(mRenderContext.get()),
              static_cast<const void*>(mUpdateCallbacks.data()),
              static_cast<const void*>(mUpdateBoundCallbacks.data())})
            if (object)
                __builtin_prefetch(object);
        return;
    }
    for (const auto& callback : mUpdateCallbacks)
        __builtin_prefetch(callback.get());
    for (const auto& callback : mUpdateBoundCallbacks)
        __builtin_prefetch(callback.get());
}

void QxSpatial::addWalkData(const void* object, std::size_t bytes, std::uintptr_t* out, std::size_t& count,
                            std::size_t capacity)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(object);
    if (!object || count >= capacity || (address & 7u) != 0)
        return;
    const std::size_t lines = std::clamp<std::size_t>((bytes + 63) / 64, 1, 8);
    out[count++] = address | (lines - 1);
}

void QxSpatial::collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const
{
    collectSpatialWalkData(sizeof(QxSpatial), out, count, capacity);
}

void QxSpatial::collectSpatialWalkData(std::size_t ownBytes, std::uintptr_t* out, std::size_t& count,
                                       std::size_t capacity) const
{
    const auto add = [&](const void* object, std::size_t bytes) {
        addWalkData(object, bytes, out, count, capacity);
    };
    add(this, ownBytes);
    // The transforms' parts and matrix, not the inverse the passes do not read.
    add(mWorldTransform.get(), 192);
    add(mLocalTransform.get(), 192);
    add(mWorldBound.get(), 64);
    add(mLocalBound.get(), 64);
    add(mBound.get(), 64);
    add(mUpdateBound.get(), 64);
    add(mRenderContext.get(), 64);
    add(mUpdateCallbacks.data(), 64);
    add(mUpdateBoundCallbacks.data(), 64);
    for (const auto& callback : mUpdateCallbacks)
        callback->collectWalkData(out, count, capacity);
    // The same callback is often on both lists.
    for (const auto& callback : mUpdateBoundCallbacks)
        if (std::find(mUpdateCallbacks.begin(), mUpdateCallbacks.end(), callback) == mUpdateCallbacks.end())
            callback->collectWalkData(out, count, capacity);
}

void QxSpatial::collectCullWalkData(const QxSpatialTag& cullTag, std::uintptr_t* out, std::size_t& count,
                                    std::size_t capacity) const
{
    collectSpatialCullWalkData(sizeof(QxSpatial), cullTag, out, count, capacity);
}

void QxSpatial::collectSpatialCullWalkData(std::size_t ownBytes, const QxSpatialTag& cullTag, std::uintptr_t* out,
                                           std::size_t& count, std::size_t capacity) const
{
    const auto add = [&](const void* object, std::size_t bytes) {
        addWalkData(object, bytes, out, count, capacity);
    };
    add(this, ownBytes);
    add(mWorldBound.get(), 64);
    add(mRenderContext.get(), 64);
    // The cull looks its mode up only where the tag's bit is set (see getContext): through the extras to
    // the map's nodes, whose links lie just before their values, a node holding few contexts.
    if (!(mContextBits & contextBit(cullTag)) || !mExtras)
        return;
    add(mExtras.get(), sizeof(Extras));
    constexpr std::size_t linksBytes = 32;
    for (const auto& entry : mExtras->mContexts) {
        add(reinterpret_cast<const char*>(&entry) - linksBytes, linksBytes + sizeof(entry));
        if (entry.first == cullTag)
            add(entry.second.get(), 64);
    }
}

void QxSpatial::setRenderContext(QxRenderContext* context)
{
    mRenderContext = context;
}

QxRenderContext* QxSpatial::editRenderContext()
{
    if (!mRenderContext)
        mRenderContext = new QxRenderContext();
    return mRenderContext.get();
}

void QxSpatial::setAnimationTarget(const std::string& name, QxAnimationTarget* target)
{
    editExtras().mAnimatables[name] = target;
}

void QxSpatial::removeAnimationTarget(const std::string& name)
{
    if (mExtras)
        mExtras->mAnimatables.erase(name);
}

QxAnimationTarget* QxSpatial::getAnimationTarget(const std::string& name) const
{
    if (!mExtras)
        return nullptr;
    auto found = mExtras->mAnimatables.find(name);
    return found != mExtras->mAnimatables.end() ? found->second.get() : nullptr;
}

QxAnimationTarget* QxSpatial::findAnimatable(const std::string& name, QxSpatialTagMap& tagMap)
{
    const QxSpatialTag animatable = tagMap.getOrCreateTag("animatable");
    if (QxAnimationTarget* target = getAnimationTarget(name))
        return target;

    if (isOneOf(name, kMaterialChannels)) {
        setContext(tagMap.getOrCreateTag("anmMaterial"), new QxAnimatableMaterial());
        return getAnimationTarget(name);
    }

    if (isOneOf(name, kTransformChannels) && hasTag(animatable) && getLocalTransform().isRSMatrix()) {
        const QxTransform& local = getLocalTransform();
        QxRefPtr<QxAnimationStack> stack(new QxAnimationStack());

        QxStackedTranslate* position = new QxStackedTranslate();
        position->setName("position");
        position->getTarget()->setBaseValue(QxAnimationValue::fromVec3(local.getTranslation()));
        stack->setElement(position);

        QxStackedQuaternion* orientation = new QxStackedQuaternion();
        orientation->setName("orientation");
        orientation->getTarget()->setBaseValue(
            QxAnimationValue::fromQuat(QxQuatf::fromMatrix(local.getRotation())));
        stack->setElement(orientation);

        QxStackedScale* scale = new QxStackedScale();
        scale->setName("scale");
        scale->getTarget()->setBaseValue(QxAnimationValue::fromVec3(local.getScale()));
        stack->setElement(scale);

        setContext(tagMap.getOrCreateTag("animationStack"), stack.get());
        return getAnimationTarget(name);
    }
    return nullptr;
}
