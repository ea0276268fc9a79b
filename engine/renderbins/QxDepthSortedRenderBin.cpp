#include "renderbins/QxDepthSortedRenderBin.h"

#include "renderbins/QxDrawList.h"
#include "renderer/QxRenderCamera.h"
#include "renderer/QxRenderNode.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The float's bits mapped to an unsigned integer in the same order (a number, not NaN: the cull's depths
// never are).
std::uint32_t orderedBits(float value)
{
    // -0 and +0 compare equal and must stay equal.
    if (value == 0.0f)
        value = 0.0f;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Ordered as (z-index, depth) in ascending order.
std::uint64_t sortKeyOf(const QxDepthSortedRenderBin::QxRenderBinItem& item)
{
    const std::uint32_t zIndex = std::uint32_t(item.mZIndex) ^ 0x80000000u;
    return (std::uint64_t(zIndex) << 32) | orderedBits(item.mDepth);
}

// How many items ahead the loops over a frame's items ask for the visual's first line (its count and its
// z-index): the visuals lie scattered in memory, the items in order.
constexpr std::size_t mscFetchAhead = 16;

void fetchVisual(const std::vector<QxDepthSortedRenderBin::QxRenderBinItem>& items, std::size_t index)
{
    if (index < items.size())
        __builtin_prefetch(items[index].mVisual.get());
}

} // namespace

QxRenderBin* QxDepthSortedRenderBin::createFrontToBack()
{
    return new QxDepthSortedRenderBin(eFrontToBack);
}

QxRenderBin* QxDepthSortedRenderBin::createBackToFront()
{
    return new QxDepthSortedRenderBin(eBackToFront);
}

QxDepthSortedRenderBin::QxDepthSortedRenderBin(SortMode sortMode) : mSortMode(sortMode) {}

QxDepthSortedRenderBin::~QxDepthSortedRenderBin()
{
    reset();
}

void QxDepthSortedRenderBin::add(QxRenderNode* visual, const QxRenderCamera* camera)
{
    if (!visual)
        return;
    float depth = 0.0f;
    if (camera) {
        const QxVec3f centre = visual->getDrawSortCentre();
        depth = (centre - camera->getPosition()).dot(camera->getDirection());
        // A depth that is not a number would break the sort's ordering.
        if (std::isnan(depth))
            depth = 0.0f;
    }
    if (mItems.empty())
        mZIndexGeneration = QxRenderNode::getZIndexGeneration();
    mItems.push_back({QxRefPtr<QxRenderNode>(visual), depth, visual->getDrawZIndex()});
}

void QxDepthSortedRenderBin::reset()
{
    while (!mItems.empty()) {
        if (mItems.size() > mscFetchAhead)
            __builtin_prefetch(mItems[mItems.size() - 1 - mscFetchAhead].mVisual.get());
        mItems.pop_back();
    }
}

void QxDepthSortedRenderBin::sort()
{
    // The z-indices read once per item rather than once per comparison, and light records moved instead of
    // the items. Each comparison answers as one of the pairs of the items would, so the sort puts items of
    // equal keys in the same order as sorting the items themselves did.
    // The z-indices are taken as the cull adds the visuals, while it has them at hand; the visuals, scattered
    // in memory, are read again only when a z-index was set since, which a frame's cull and draw never do.
    if (QxRenderNode::getZIndexGeneration() != mZIndexGeneration) {
        for (std::size_t i = 0; i < mItems.size(); ++i) {
            fetchVisual(mItems, i + mscFetchAhead);
            mItems[i].mZIndex = mItems[i].mVisual->getDrawZIndex();
        }
        mZIndexGeneration = QxRenderNode::getZIndexGeneration();
    }
    mKeys.clear();
    mKeys.reserve(mItems.size());
    const bool backToFront = mSortMode == eBackToFront;
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        const std::uint64_t key = sortKeyOf(mItems[i]);
        mKeys.push_back({backToFront ? ~key : key, std::uint32_t(i)});
    }
    std::sort(mKeys.begin(), mKeys.end(), [](const SortKey& a, const SortKey& b) { return a.mKey < b.mKey; });
    mSorted.clear();
    mSorted.reserve(mItems.size());
    for (const SortKey& key : mKeys)
        mSorted.push_back(std::move(mItems[key.mIndex]));
    mItems.swap(mSorted);
    mSorted.clear();
}

void QxDepthSortedRenderBin::draw(QxDrawList& drawList)
{
    sort();
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        fetchVisual(mItems, i + mscFetchAhead);
        drawList.append(mItems[i].mVisual.get());
    }
}

void QxDepthSortedRenderBin::forEach(const std::function<void(QxRenderNode&)>& function)
{
    sort();
    for (const QxRenderBinItem& item : mItems)
        function(*item.mVisual);
}
