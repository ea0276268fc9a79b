/*
 * Keeps visuals in the order they were added, whatever the camera, and replays them in that order
 * to a draw list, an intersector or a visitor. The items are released by reset, which the
 * destructor also calls.
 */
#include "renderer/QxUnsortedRenderBin.h"

#include "renderer/QxDrawList.h"
#include "scene/QxIntersector.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatial.h"

QxRenderBin* QxUnsortedRenderBin::create()
{
    return new QxUnsortedRenderBin();
}

QxUnsortedRenderBin::QxUnsortedRenderBin() = default;

QxUnsortedRenderBin::~QxUnsortedRenderBin()
{
    reset();
}

void QxUnsortedRenderBin::add(QxSpatial* visual, QxCamera2*)
{
    // The item holds a reference, so the visual lives at least until reset.
    mItems.emplace_back(visual);
}

void QxUnsortedRenderBin::reset()
{
    // Last to first, as the items were stacked.
    while (!mItems.empty())
        mItems.pop_back();
}

void QxUnsortedRenderBin::draw(QxDrawList& drawList)
{
    for (const QxRefPtr<QxSpatial>& item : mItems)
        drawList.append(item.get());
}

void QxUnsortedRenderBin::intersect(QxIntersector& intersector)
{
    // add stores a null visual as it comes, so the item is tested before use.
    for (const QxRefPtr<QxSpatial>& item : mItems)
        if (item)
            intersector.intersect(item.get());
}

void QxUnsortedRenderBin::accept(QxNodeVisitor& visitor)
{
    for (const QxRefPtr<QxSpatial>& item : mItems)
        if (item)
            item->accept(visitor);
}
