#include "renderer/QxDrawList.h"

#include "scene/QxSpatial.h"

QxDrawList::QxDrawList() = default;

QxDrawList::~QxDrawList() = default;

void QxDrawList::append(QxSpatial* visual)
{
    mVisuals.emplace_back(visual);
}

void QxDrawList::clear()
{
    mVisuals.clear();
}
