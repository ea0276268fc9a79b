#pragma once

#include "objects/QxLayoutDescriptor.h"

namespace QxEngine {
class QxQuadtreeLayoutDescriptor;
}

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
