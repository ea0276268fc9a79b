/*
 * Collects visuals, each with a depth along the camera's viewing direction, and hands them on
 * ordered by draw z-index first and depth second. The depth is fixed when a visual is added,
 * whereas the z-index is read afresh at each sort, so drawing and visiting both sort before they
 * walk the items. The bin holds a reference to each visual until it is reset.
 */
#include "renderer/QxDepthSortedRenderBin.h"

#include "renderer/QxDrawList.h"
#include "renderer/QxRenderCamera.h"
#include "renderer/QxRenderNode.h"

#include <algorithm>
#include <cmath>

namespace {

std::int32_t zIndexOf(const QxDepthSortedRenderBin::QxRenderBinItem& item)
{
    return item.mVisual->getDrawZIndex();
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
        // Sideways offset does not count: from the origin, looking along (0, 0, -1), a centre at
        // (3, 0, -5) gets depth 5, and one behind the camera gets a negative depth.
        depth = (centre - camera->getPosition()).dot(camera->getDirection());
        // A depth that is not a number would break the sort's ordering.
        if (std::isnan(depth))
            depth = 0.0f;
    }
    mItems.push_back({QxRefPtr<QxRenderNode>(visual), depth});
}

void QxDepthSortedRenderBin::reset()
{
    while (!mItems.empty())
        mItems.pop_back();
}

void QxDepthSortedRenderBin::sort()
{
    if (mSortMode == eFrontToBack)
        std::sort(mItems.begin(), mItems.end(), [](const QxRenderBinItem& a, const QxRenderBinItem& b) {
            const std::int32_t za = zIndexOf(a), zb = zIndexOf(b);
            return za < zb || (za == zb && a.mDepth < b.mDepth);
        });
    else
        std::sort(mItems.begin(), mItems.end(), [](const QxRenderBinItem& a, const QxRenderBinItem& b) {
            const std::int32_t za = zIndexOf(a), zb = zIndexOf(b);
            // Both keys are reversed, so z-index 2 precedes z-index 1 whatever their depths;
            // std::sort gives full ties no fixed order.
            return za > zb || (za == zb && a.mDepth > b.mDepth);
        });
}

void QxDepthSortedRenderBin::draw(QxDrawList& drawList)
{
    sort();
    for (const QxRenderBinItem& item : mItems)
        drawList.append(item.mVisual.get());
}

void QxDepthSortedRenderBin::forEach(const std::function<void(QxRenderNode&)>& function)
{
    sort();
    for (const QxRenderBinItem& item : mItems)
        function(*item.mVisual);
}
