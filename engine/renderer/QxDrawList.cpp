/*
 * Keeps the visuals to draw in the order they were appended, until cleared.
 */
#include "renderer/QxDrawList.h"

#include "renderer/QxRenderNode.h"

QxDrawList::QxDrawList() = default;

QxDrawList::~QxDrawList() = default;

void QxDrawList::append(QxRenderNode* visual)
{
    mVisuals.emplace_back(visual);
}

void QxDrawList::clear()
{
    mVisuals.clear();
}
