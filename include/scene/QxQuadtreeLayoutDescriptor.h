#pragma once

#include "objects/QxLayoutDescriptor.h"

namespace QxEngine {

// Describes a quadtree layout for a new layer: the side of its root tile and its depth. Its builder makes
// a layout with centred tiles, start depth 0 and end depth `depth`, or none when the depth is above 14
// (deeper trees do not fit the 32-bit tile numbering).
class QxQuadtreeLayoutDescriptor : public QxLayoutDescriptor
{
public:
    QxQuadtreeLayoutDescriptor(float rootSize, unsigned depth);

    float getRootSize() const { return mRootSize; }
    unsigned getDepth() const { return mDepth; }

private:
    float mRootSize;
    unsigned mDepth;
};

} // namespace QxEngine
