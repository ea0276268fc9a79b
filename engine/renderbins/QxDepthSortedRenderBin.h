#pragma once

#include "foundation/QxRefPtr.h"
#include "renderbins/QxRenderBin.h"

#include <cstdint>
#include <vector>

// The bin that orders its visuals by z-index, then by depth along the camera's view direction: nearest
// first or farthest first. The viewer's "transparent" bin draws back to front, so that what lies behind
// shows through what is drawn over it; there a higher z-index is drawn first, under a lower one, whatever
// the depths. Depths are taken when the cull adds a visual (the camera of that cull) and are not refreshed;
// z-indices are read when the bin sorts, at every draw and forEach. Items with equal keys come out
// in no particular order. reset() keeps the storage. Main thread only.
class QxDepthSortedRenderBin : public QxRenderBin
{
public:
    enum SortMode
    {
        eFrontToBack = 0,
        eBackToFront = 1
    };

    // The creators the viewer registers under the type names "frontToBack" and "backToFront".
    static QxRenderBin* createFrontToBack();
    static QxRenderBin* createBackToFront();

    explicit QxDepthSortedRenderBin(SortMode sortMode);
    ~QxDepthSortedRenderBin() override;

    // Depth: the visual's sort centre (QxRenderNode::getDrawSortCentre) measured from the camera along its
    // view direction, in scene units, positive in front; 0 without a camera.
    void add(QxRenderNode* visual, const QxRenderCamera* camera) override;
    void reset() override;
    void draw(QxDrawList& drawList) override;
    void forEach(const std::function<void(QxRenderNode&)>& function) override;

    SortMode getSortMode() const { return mSortMode; }

    struct QxRenderBinItem
    {
        QxRefPtr<QxRenderNode> mVisual;
        float mDepth;
        // The visual's z-index as of the last add or sort.
        std::int32_t mZIndex = 0;
    };
    // In the order of the last sort (or of the cull, before any).
    const std::vector<QxRenderBinItem>& getItems() const { return mItems; }

private:
    // One item's place in the sort: its z-index and depth in one integer that orders as the pair does.
    struct SortKey
    {
        std::uint64_t mKey;
        std::uint32_t mIndex;
    };

    void sort();

    SortMode mSortMode;
    std::vector<QxRenderBinItem> mItems;
    // QxRenderNode::getZIndexGeneration() when the first of the items was added: while it has not moved, the
    // z-indices the items took are the visuals' own.
    std::uint64_t mZIndexGeneration = 0;
    // The sort's working storage, kept from frame to frame.
    std::vector<SortKey> mKeys;
    std::vector<QxRenderBinItem> mSorted;
};
