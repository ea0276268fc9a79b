/*
 * Stores the root size and depth and installs a builder that reads them back through a pointer to
 * the descriptor.
 */
#include "scene/QxQuadtreeLayoutDescriptor.h"

#include "tiles/QxQuadtreeLayoutBuilder.h"

namespace QxEngine {

QxQuadtreeLayoutDescriptor::QxQuadtreeLayoutDescriptor(float rootSize, unsigned depth)
    : mRootSize(rootSize), mDepth(depth)
{
    setBuilder(new QxQuadtreeLayoutBuilder(this));
}

} // namespace QxEngine
