/*
 * Collects visuals in a vector and replays them front to back, for drawing and for picking alike,
 * without ever sorting them.
 */
#include "renderbins/QxUnsortedRenderBin.h"

#include "renderbins/QxDrawList.h"
#include "renderer/QxRenderNode.h"

QxRenderBin* QxUnsortedRenderBin::create()
{
    return new QxUnsortedRenderBin();
}

QxUnsortedRenderBin::QxUnsortedRenderBin() = default;

QxUnsortedRenderBin::~QxUnsortedRenderBin()
{
    // Runs this class's own reset, even if called from a derived object's destruction, so the
    // visuals are released last to first.
    reset();
}

void QxUnsortedRenderBin::add(QxRenderNode* visual, const QxRenderCamera*)
{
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
    for (const QxRefPtr<QxRenderNode>& item : mItems)
        drawList.append(item.get());
}

void QxUnsortedRenderBin::forEach(const std::function<void(QxRenderNode&)>& function)
{
    for (const QxRefPtr<QxRenderNode>& item : mItems)
        if (item)
            function(*item);
}
