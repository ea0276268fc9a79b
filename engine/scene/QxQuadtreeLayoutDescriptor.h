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

// The builder the quadtree layout descriptor installs; reads the descriptor it belongs to.
class QxQuadtreeLayoutBuilder : public QxLayoutBuilder
{
public:
    explicit QxQuadtreeLayoutBuilder(const QxEngine::QxQuadtreeLayoutDescriptor* descriptor)
        : mDescriptor(descriptor)
    {}

    QxSpatialLayout* create() override;

private:
    const QxEngine::QxQuadtreeLayoutDescriptor* mDescriptor;
};
