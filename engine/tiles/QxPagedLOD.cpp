/*
 * Fills and empties the child slots of a level of detail by camera distance, and builds the
 * quadrant nodes that carry a tile tree one level down. The update callback drives page(), which
 * asks a slot's loader for a request or releases the slot; a completed request later puts the
 * child in. mEntries runs parallel to mChildren, so adding, inserting or removing a child must
 * change both at the same index. A pending request remembers its slot number, so it is cancelled
 * before its entry moves.
 */
#include "tiles/QxPagedLOD.h"

#include "application/loading/QxLoadRequest.h"
#include "archivemanager/QxArchiveManager.h"
#include "bounds/QxBoundingBox.h"
#include "foundation/QxStringToolbox.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxUpdateVisitor.h"
#include "tiles/QxQuadtreeBoundCallback.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxReleaseVisitor.h"
#include "tiles/QxTileContext.h"
#include "transforms/QxTransform.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Applied before the division by the load factor, so with a factor of 2 the smallest paging
// distance is 0.05.
constexpr float kMinimumDistance = 0.1f;

// Runs the paging of the paged level of detail it is registered with, once per update traversal.
class QxPagingCallback : public QxSpatialCallback
{
public:
    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override
    {
        QxPagedLOD* paged = spatial ? spatial->asPagedLOD() : nullptr;
        if (type == QxSpatial::eUpdateCallback && paged)
            paged->page(visitor ? visitor->getCamera() : nullptr);
    }
};

} // namespace

QxPagedLOD::QxPagedLOD() : QxPagedLOD(QxSpatialTag()) {}

QxPagedLOD::QxPagedLOD(const QxSpatialTag& pagingTag) : QxLOD(pagingTag)
{
    addUpdateCallback(new QxPagingCallback());
}

QxPagedLOD::QxPagedLOD(const QxPagedLOD& other)
    : QxLOD(other), mEntries(other.mEntries), mLoadFactor(other.mLoadFactor), mNoUnload(other.mNoUnload)
{
    // A pending request points at the original node and fills that node's slot. Kept here, it
    // would mark the copy's slot as requested although nothing would ever fill it.
    for (ChildEntry& entry : mEntries)
        entry.mRequest = nullptr;
    addUpdateCallback(new QxPagingCallback());
}

QxPagedLOD::~QxPagedLOD()
{
    // Done in the destructor body, while mEntries still exists and virtual calls still reach this
    // class.
    QxReleaseVisitor release;
    accept(release);
}

QxSpatial* QxPagedLOD::clone() const
{
    return new QxPagedLOD(*this);
}

void QxPagedLOD::accept(QxNodeVisitor& visitor)
{
    visitor.apply(*this);
}

// Never shrinks. A new entry has no loader, and paging requests nothing for a slot while that is
// so.
void QxPagedLOD::growEntries()
{
    if (mEntries.size() < mChildren.size())
        mEntries.resize(mChildren.size());
}

int QxPagedLOD::addChild(QxSpatial* child)
{
    int index = QxLOD::addChild(child);
    if (index != -1)
        growEntries();
    return index;
}

int QxPagedLOD::addChild(QxSpatial* child, float minRange, float maxRange)
{
    int index = QxLOD::addChild(child, minRange, maxRange);
    if (index == -1)
        return -1;
    growEntries();
    ChildEntry& entry = mEntries[static_cast<size_t>(index)];
    entry.mMinLoad = minRange;
    entry.mMaxLoad = maxRange;
    return index;
}

int QxPagedLOD::addChild(QxSpatial* child, float minRange, float maxRange, QxPagedRequestFactory* loader,
                         QxUnloadHandler* unloader)
{
    return addChild(child, minRange, maxRange, loader, unloader, minRange, maxRange);
}

int QxPagedLOD::addChild(QxSpatial* child, float lodMin, float lodMax, QxPagedRequestFactory* loader,
                         QxUnloadHandler* unloader, float loadMin, float loadMax)
{
    // This call sets the load range to the display range; the separate load range overwrites it
    // below.
    int index = addChild(child, lodMin, lodMax);
    if (index == -1)
        return -1;
    ChildEntry& entry = mEntries[static_cast<size_t>(index)];
    entry.mLoader = loader;
    entry.mUnloader = unloader;
    entry.mMinLoad = loadMin;
    entry.mMaxLoad = loadMax;
    return index;
}

void QxPagedLOD::cancelRequestsFrom(size_t index)
{
    for (size_t i = index; i < mEntries.size(); ++i) {
        if (mEntries[i].mRequest) {
            mEntries[i].mRequest->cancel(false);
            // A QxPagedSlotRequest clears its own entry when cancelled; this covers requests that
            // leave the entry alone.
            mEntries[i].mRequest = nullptr;
        }
    }
}

bool QxPagedLOD::insertChild(QxSpatial* child, int index)
{
    size_t before = mChildren.size();
    if (index == -1 || index == static_cast<int>(before))
        return QxLOD::insertChild(child, index); // appends through the virtual addChild
    if (!QxLOD::insertChild(child, index))
        return false;
    // Children may outnumber entries. With 3 children, 1 entry and an insertion at 2, the entries
    // first grow to 3 so that position 2 exists.
    if (mEntries.size() < before)
        mEntries.resize(before);
    // Must come before the entries shift: a cancelled request looks up its entry by its old slot
    // number.
    cancelRequestsFrom(static_cast<size_t>(index));
    mEntries.insert(mEntries.begin() + index, ChildEntry());
    return true;
}

int QxPagedLOD::removeChild(QxSpatial* child)
{
    int index = QxLOD::removeChild(child);
    if (index != -1 && static_cast<size_t>(index) < mEntries.size()) {
        cancelRequestsFrom(static_cast<size_t>(index));
        mEntries.erase(mEntries.begin() + index);
    }
    return index;
}

QxRefPtr<QxSpatial> QxPagedLOD::removeChildAt(int index)
{
    size_t before = mChildren.size();
    QxRefPtr<QxSpatial> removed = QxLOD::removeChildAt(index);
    // The returned pointer is also null when an empty slot was removed, so the smaller child count
    // tells whether a slot went.
    if (mChildren.size() < before && static_cast<size_t>(index) < mEntries.size()) {
        cancelRequestsFrom(static_cast<size_t>(index));
        mEntries.erase(mEntries.begin() + index);
    }
    return removed;
}

void QxPagedLOD::setLoader(unsigned index, QxPagedRequestFactory* loader)
{
    assert(index < mEntries.size());
    mEntries[index].mLoader = loader;
}

// The reference is good only until slots are added, inserted or removed, since the entries live in
// a vector.
QxPagedLOD::ChildEntry& QxPagedLOD::getChildEntry(unsigned index)
{
    assert(index < mEntries.size());
    return mEntries[index];
}

const QxPagedLOD::ChildEntry& QxPagedLOD::getChildEntry(unsigned index) const
{
    assert(index < mEntries.size());
    return mEntries[index];
}

QxTileContext* QxPagedLOD::getTileContext() const
{
    QxSpatialContext* context = getContext(mLODTag);
    return context ? context->asTileContext() : nullptr;
}

// A factor of 2 halves the measured distance, so a slot with a load maximum of 500 is requested
// from 1000 units away.
float QxPagedLOD::getEffectiveLoadFactor() const
{
    float factor = mLoadFactor;
    const QxTileContext* tile = getTileContext();
    if (tile && tile->getLayout())
        factor = tile->getLayout()->getLoadFactor();
    return factor > 0.0f ? factor : 1.0f;
}

void QxPagedLOD::page(const QxCamera2* camera)
{
    if (mChildren.empty())
        return;
    const float distance =
        std::max(computeDistance(mMode, camera, getWorldBound()), kMinimumDistance) / getEffectiveLoadFactor();
    // A child without an entry has no load range and is not paged.
    const size_t count = std::min(mChildren.size(), mEntries.size());
    for (size_t i = 0; i < count; ++i) {
        ChildEntry& entry = mEntries[i];
        // Cancelled by someone else (a queue that was cleared): it will never complete.
        if (entry.mRequest && entry.mRequest->isCancelled())
            entry.mRequest = nullptr;

        // Only an empty slot with nothing pending may ask. A filled or requested slot goes on to
        // the release check below.
        if (!mChildren[i] && !entry.mRequest) {
            if (entry.mMinLoad <= distance && distance <= entry.mMaxLoad && entry.mLoader) {
                // createRequest() may change the slots and so invalidate `entry`. The loader is
                // therefore held here, and the entry is looked up again by index afterwards.
                QxRefPtr<QxPagedRequestFactory> loader = entry.mLoader;
                QxRefPtr<QxLoadRequest> request;
                loader->createRequest(this, static_cast<int>(i), request);
                if (i < mEntries.size())
                    mEntries[i].mRequest = request;
                // Ends the step even when the loader made no request. Slots before this one have
                // had their release check; those after it wait for a later update.
                return;
            }
            continue;
        }

        if (mNoUnload)
            continue;
        // The margin widens the load range on both sides: a child is not released at the range border
        // it was loaded at.
        const float beyond = std::max(distance - entry.mUnloadMargin, kMinimumDistance);
        const float before = distance + entry.mUnloadMargin;
        // With a load range of 300 to 500 and a margin of 100, the slot is kept at 600 (500 is not
        // above 500) and released at 601; on the near side it is kept at 200 and released at 199.
        // A pending request is cancelled by the same test.
        if (beyond > entry.mMaxLoad || before < entry.mMinLoad)
            releaseSlot(i);
    }
}

void QxPagedLOD::releaseSlot(size_t index)
{
    ChildEntry& entry = mEntries[index];
    if (entry.mRequest) {
        entry.mRequest->cancel(false);
        entry.mRequest = nullptr;
    }
    // This reference keeps the child alive through the unloader, the release visitor and the
    // clearing of the slot.
    QxRefPtr<QxSpatial> child = mChildren[index];
    if (!child)
        return;
    // The unloader sees the content whole, before the release takes it apart.
    if (QxRefPtr<QxUnloadHandler> unloader = entry.mUnloader)
        unloader->unload(*child);
    QxReleaseVisitor release;
    child->accept(release);
    // A child that has another parent by now keeps that link.
    if (child->getParent() == this)
        child->setParent(nullptr);
    // The slot is emptied, not removed: the other slots keep their numbers, and the entry keeps
    // its loader and range so that paging can fill it again.
    mChildren[index] = nullptr;
}

void QxPagedLOD::collectChildren(QxNodeVisitor& visitor, std::vector<QxSpatial*>& list)
{
    if (visitor.getTraversalMode() == QxNodeVisitor::eTraverseAllChildren) {
        QxNode::collectChildren(visitor, list);
        return;
    }
    if (QxSpatialContext* context = getContext(mLODTag); context && context->asTileContext()) {
        QxQuadtreeLayout* layout = context->asTileContext()->getLayout();
        if (!layout)
            return;
        // Range selection waits until the layout reports the tile loaded; until then the layout
        // picks the low-detail content.
        if (!layout->isTileLoaded(*this)) {
            layout->prependLowDetail(*this, list);
            return;
        }
    }
    QxLOD::collectChildren(visitor, list);
}

bool QxPagedLOD::enter(QxNodeVisitor& visitor)
{
    return visitor.enter(*this);
}

void QxPagedLOD::leave(QxNodeVisitor& visitor)
{
    visitor.leave(*this);
}

QxRefPtr<QxNode> QxPagedLOD::buildTileGroup(QxPagedLOD* parent, QxArchiveManager& archiveManager,
                                            const QxSpatialTag& layerTag, QxPagedRequestFactory* tileSourceFactory,
                                            QxPagedRequestFactory* layerFactory, QxUnloadHandler* unloadHandler)
{
    const QxTileContext* tile = parent ? parent->getTileContext() : nullptr;
    QxQuadtreeLayout* layout = tile ? tile->getLayout() : nullptr;
    // With an end depth of 3, parents at levels 0 to 2 get quadrants and a parent at level 3 gets
    // none.
    if (!layout || tile->getLevel() < 0 || static_cast<unsigned>(tile->getLevel()) >= layout->getEndDepth())
        return nullptr;

    QxRefPtr<QxNode> group(new QxNode());
    group->setName(QxStringToolbox::format("tile_%d_%d_%d_%d", tile->getX(), tile->getY(), tile->getLevel(),
                                           tile->getIndex()));
    QxLayerRegistry* registry = archiveManager.getLayerRegistry();
    // The list holds its own references, so the layers stay alive while the quadrants are built.
    const std::vector<QxRefPtr<QxLayer>> layers =
        registry ? registry->getLayers() : std::vector<QxRefPtr<QxLayer>>();
    const QxSpatialTag& pagingTag = parent->getPagingTag();
    const unsigned level = static_cast<unsigned>(tile->getLevel()) + 1;
    // The distance halves with each level: for a root size of 1024 and a parent at level 1, the
    // quadrants are at level 2 and switch to fine detail at 1024 / 4 = 256.
    const float detailDistance = layout->getRootSize() * std::ldexp(1.0f, -static_cast<int>(level));

    for (int k = 0; k < 4; ++k) {
        QxRefPtr<QxPagedLOD> quadrant(new QxPagedLOD(pagingTag));
        QxTileContext* quadrantTile = tile->createChild(k, layout);
        quadrant->setContext(pagingTag, quadrantTile);
        quadrant->setDistanceMode(parent->getDistanceMode());

        bool noUnload = false;
        for (const QxRefPtr<QxLayer>& layer : layers) {
            const QxSpatialTag& sourceTag = layer->getLayerNameTag();
            // A layer the parent carries no context for is skipped and has no say in whether the
            // quadrant unloads.
            if (!parent->hasTag(sourceTag))
                continue;
            QxRefPtr<QxSpatialContext> derived(layer->createLayerContext(parent->getContext(sourceTag), k));
            if (derived) {
                quadrant->setContext(sourceTag, derived.get());
                quadrant->setContext(layerTag, derived.get());
            }
            // One layer that forbids unloading is enough to keep the whole quadrant loaded.
            noUnload = noUnload || layer->getNoUnload();
        }

        QxUnloadHandler* unloader = noUnload ? nullptr : unloadHandler;
        if (level < layout->getEndDepth()) {
            // Slot 0, the coarse content, shows from detailDistance outward but loads at every
            // distance. Its load range cannot be left, so paging never releases it, and it gets no
            // unloader.
            quadrant->addChild(nullptr, detailDistance, kInfinity, tileSourceFactory, nullptr, 0.0f, kInfinity);
            // Slot 1, the fine content, is loaded and shown only within detailDistance; its loader
            // builds the next four quadrants.
            quadrant->addChild(nullptr, 0.0f, detailDistance, layerFactory, unloader, 0.0f, detailDistance);
        } else {
            // At the deepest level there is no finer content, so a single slot covers all
            // distances.
            quadrant->addChild(nullptr, 0.0f, kInfinity, tileSourceFactory, unloader, 0.0f, kInfinity);
        }

        const int index = quadrantTile->getIndex();
        quadrant->editLocalTransform() = layout->computeTileTransform(index);
        quadrant->setWorldTransformDirty(true, true);
        quadrant->setLocalBound(layout->computeTileBound(index));
        // Marks the layout's bound as current, so that it is not replaced by one computed from the
        // still empty slots.
        quadrant->setLocalBoundDirty(false, true);
        quadrant->setBoundDirty(true, true);
        quadrant->setNoUnload(noUnload);
        // Comes after the slots and the tile context are set, because a QxPagedSlotRequest takes
        // hold of a slot only on a node that has both. Asking here starts all four coarse loads
        // without waiting for each quadrant's first paging step. If no request is made, the entry
        // stays null and paging asks later.
        if (tileSourceFactory) {
            QxRefPtr<QxLoadRequest> request;
            tileSourceFactory->createRequest(quadrant.get(), 0, request);
            quadrant->getChildEntry(0).mRequest = request;
        }
        quadrant->addUpdateBoundCallback(new QxQuadtreeBoundCallback());
        group->addChild(quadrant.get());
    }
    // The group is still unattached; the caller puts it into the parent's slot.
    return group;
}
