#pragma once

#include "lod/QxLOD.h"
#include "tiles/QxPagedRequestFactory.h"
#include "tiles/QxUnloadHandler.h"

#include <vector>

class QxArchiveManager;
class QxCamera2;
class QxLoadRequest;
class QxTileContext;

// A level of detail whose child slots start empty and are filled on demand. At every update traversal
// the node measures its distance to the camera (at least 0.1, divided by the load factor), asks the loader
// of the first empty slot whose load range holds that distance for a load request, and releases loaded
// children whose slot has moved out of range by more than the slot's unload margin. At most one request
// is made per node and update, so loading spreads over frames.
//
// Requests run their loading part on a load thread and are completed on the main thread, which is where
// the slot gets its child. A slot goes empty -> requested -> filled -> empty again (released), or
// requested -> empty (cancelled). A request cancelled elsewhere (a queue being cleared) frees its slot at
// the next update.
//
// The node carries a tile context under its paging tag (the same tag as its level-of-detail tag); the
// tile context's layout gives the load and level-of-detail factors and decides which children show.
// Main thread only.
class QxPagedLOD : public QxLOD
{
    QX_DECLARE_CLASS_TYPE(QxPagedLOD)

public:
    struct ChildEntry
    {
        // The slot's load range, in distances already divided by the load factor; both ends inclusive.
        float mMinLoad = 0.0f;
        float mMaxLoad = 0.0f;
        // How far the distance must leave the load range before a loaded child is released.
        float mUnloadMargin = 100.0f;
        QxRefPtr<QxPagedRequestFactory> mLoader;
        // May be null.
        QxRefPtr<QxUnloadHandler> mUnloader;
        // The pending load request, null when none.
        QxRefPtr<QxLoadRequest> mRequest;
    };

    QxPagedLOD();
    explicit QxPagedLOD(const QxSpatialTag& pagingTag);
    // Copies the slots' ranges, loaders and unloaders but not their pending requests: the copy's empty
    // slots are requested anew.
    QxPagedLOD(const QxPagedLOD& other);
    // Releases the subtree and cancels the pending requests.
    ~QxPagedLOD() override;

    QxSpatial* clone() const override;
    QxPagedLOD* asPagedLOD() override { return this; }
    void accept(QxNodeVisitor& visitor) override;

    int addChild(QxSpatial* child) override;
    // Display range and load range (minRange, maxRange).
    int addChild(QxSpatial* child, float minRange, float maxRange) override;
    int addChild(QxSpatial* child, float minRange, float maxRange, QxPagedRequestFactory* loader,
                 QxUnloadHandler* unloader);
    // Display range [lodMin, lodMax) for the level of detail, load range [loadMin, loadMax] for paging.
    int addChild(QxSpatial* child, float lodMin, float lodMax, QxPagedRequestFactory* loader,
                 QxUnloadHandler* unloader, float loadMin, float loadMax);
    // Inserting or removing a slot cancels the pending requests of that slot and of the slots after it:
    // their slot numbers change. Paging asks for them again.
    bool insertChild(QxSpatial* child, int index) override;
    int removeChild(QxSpatial* child) override;
    QxRefPtr<QxSpatial> removeChildAt(int index) override;

    // `index` names an existing slot.
    void setLoader(unsigned index, QxPagedRequestFactory* loader);
    ChildEntry& getChildEntry(unsigned index);
    const ChildEntry& getChildEntry(unsigned index) const;
    unsigned getNumEntries() const { return static_cast<unsigned>(mEntries.size()); }

    const QxSpatialTag& getPagingTag() const { return mLODTag; }
    // The tile context under the paging tag, or null.
    QxTileContext* getTileContext() const;
    float getLoadFactor() const { return mLoadFactor; }
    void setLoadFactor(float factor) { mLoadFactor = factor; }
    // The tile context's layout's load factor, else the node's own; a factor that is not positive counts
    // as 1.
    float getEffectiveLoadFactor() const;
    bool getNoUnload() const { return mNoUnload; }
    void setNoUnload(bool noUnload) { mNoUnload = noUnload; }

    // One paging step for the camera (null: distance 0.1); the update callback calls it once per update.
    void page(const QxCamera2* camera);

    // All children for a visitor in all-children mode. Otherwise: with a tile context whose layout says
    // the tile's quadrants are not all loaded, the coarse child 0 alone; with a loaded tile, the children
    // in range; a tile context without layout shows nothing. A node without tile context selects by range
    // like a plain level of detail.
    void collectChildren(QxNodeVisitor& visitor, std::vector<QxSpatial*>& list) override;
    bool enter(QxNodeVisitor& visitor) override;
    void leave(QxNodeVisitor& visitor) override;

    // The group of the four quadrant tiles of `parent`'s tile: a new group holding one new paged level of
    // detail per quadrant, placed and bounded by the layout, with the layers' contexts (derived from the
    // parent's by createLayerContext) under their name tags and under `layerTag`, and child 0 of each requested at
    // once. Null when the parent has no tile context with a quadtree layout or its level is the layout's deepest.
    // Main thread.
    static QxRefPtr<QxNode> buildTileGroup(QxPagedLOD* parent, QxArchiveManager& archiveManager,
                                           const QxSpatialTag& layerTag, QxPagedRequestFactory* tileSourceFactory,
                                           QxPagedRequestFactory* layerFactory, QxUnloadHandler* unloadHandler);

private:
    // Releases slot i: cancels its pending request and, after telling the unloader, takes its child apart.
    void releaseSlot(size_t index);
    void growEntries();
    void cancelRequestsFrom(size_t index);

    std::vector<ChildEntry> mEntries;
    float mLoadFactor = 1.0f;
    bool mNoUnload = false;
};
