#pragma once

#include "foundation/QxRefCounted.h"

class QxGradientLayer;
class QxLayer;

// Double dispatch over the layer kinds: a layer's accept() calls visitGradientLayer for gradient layers
// and visitLayer for every other kind, with the layer itself.
class QxLayerVisitor : public QxRefCounted
{
public:
    virtual void visitLayer(QxLayer& layer) = 0;
    virtual void visitGradientLayer(QxGradientLayer& layer) = 0;
};
