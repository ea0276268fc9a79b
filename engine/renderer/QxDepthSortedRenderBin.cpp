#include "renderer/QxDepthSortedRenderBin.h"

#include "camera/QxCamera2.h"
#include "objects/QxVisual.h"
#include "renderer/QxDrawList.h"
#include "scene/QxBound.h"
#include "scene/QxIntersector.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxTransform.h"

#include <algorithm>
#include <cmath>

namespace {

std::int32_t zIndexOf(const QxDepthSortedRenderBin::QxRenderBinItem& item)
{
    return item.mAsVisual ? item.mAsVisual->getZIndex() : 0;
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

void QxDepthSortedRenderBin::add(QxSpatial* visual, QxCamera2* camera)
{
    if (!visual)
        return;
    float depth = 0.0f;
    if (camera) {
        const QxBound* bound = visual->getWorldBound();
        const QxVec3f centre = bound ? bound->getCenter() : visual->getWorldTransform().getTranslation();
        depth = (centre - camera->getPosition()).dot(camera->getDirection());
        // A depth that is not a number would break the sort's ordering.
        if (std::isnan(depth))
            depth = 0.0f;
    }
    mItems.push_back({QxRefPtr<QxSpatial>(visual), visual->asVisual(), depth});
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
            return za > zb || (za == zb && a.mDepth > b.mDepth);
        });
}

void QxDepthSortedRenderBin::draw(QxDrawList& drawList)
{
    sort();
    for (const QxRenderBinItem& item : mItems)
        drawList.append(item.mVisual.get());
}

void QxDepthSortedRenderBin::intersect(QxIntersector& intersector)
{
    sort();
    for (const QxRenderBinItem& item : mItems)
        intersector.intersect(item.mVisual.get());
}

void QxDepthSortedRenderBin::accept(QxNodeVisitor& visitor)
{
    sort();
    for (const QxRenderBinItem& item : mItems)
        item.mVisual->accept(visitor);
}
