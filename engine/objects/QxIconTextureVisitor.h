#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxNodeVisitor.h"

class QxGraphicsTexture;

// Puts one texture into the "sDiffuse" sampler of every render batch under a node: how icon markers, text
// labels and textured lines change what they show without rebuilding their batches. A batch whose technique
// has no pass, or whose first pass declares no such sampler, is left alone. Apply it with
// node.accept(visitor); wasChanged() then tells whether any sampler took the texture. Main thread only.
class QxIconTextureVisitor : public QxNodeVisitor
{
public:
    explicit QxIconTextureVisitor(QxGraphicsTexture* texture);
    ~QxIconTextureVisitor() override;

    using QxNodeVisitor::apply;
    void apply(QxVisual& visual) override;

    bool wasChanged() const { return mChanged; }

private:
    QxRefPtr<QxGraphicsTexture> mTexture;
    bool mChanged = false;
};
