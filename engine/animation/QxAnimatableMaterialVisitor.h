#pragma once

#include "scene/QxNodeVisitor.h"

class QxAnimatableMaterial;

// Carries an animatable material's changed values into the material states of the visuals under a node:
// for each render batch, the state set of its technique's first pass. A pass that inherits a material
// state gets one of its own (with the class defaults) so that the change stays with this batch; a pass
// with no material state anywhere up its chain is left alone. Apply it with node.accept(visitor). Main
// thread only.
class QxAnimatableMaterialVisitor : public QxNodeVisitor
{
public:
    // The material must outlive the visitor.
    explicit QxAnimatableMaterialVisitor(const QxAnimatableMaterial& material);
    ~QxAnimatableMaterialVisitor() override;

    using QxNodeVisitor::apply;
    void apply(QxVisual& visual) override;

private:
    const QxAnimatableMaterial& mMaterial;
};
