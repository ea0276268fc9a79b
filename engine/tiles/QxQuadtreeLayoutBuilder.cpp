#include "tiles/QxQuadtreeLayoutBuilder.h"

#include "scene/QxQuadtreeLayoutDescriptor.h"
#include "tiles/QxQuadtreeLayout.h"

QxSpatialLayout* QxQuadtreeLayoutBuilder::create()
{
    // No element table: a layer built from a descriptor has no archive whose parts it would locate.
    if (mDescriptor->getDepth() > QxQuadtreeLayout::mscMaxEndDepth)
        return nullptr;
    auto* layout = new QxQuadtreeLayout();
    layout->setEndDepth(mDescriptor->getDepth());
    layout->setRootSize(mDescriptor->getRootSize());
    layout->setCenteredTiles(true);
    return layout;
}
