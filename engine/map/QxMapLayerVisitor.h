#pragma once

#include "layers/QxLayerVisitor.h"

namespace QxMapModule {

class QxMapModuleImpl;

// The map module's visitor of the dataset's layers: a gradient layer gets its spots (the map images whose
// place ID starts with the layer's spot prefix) and its links (the map shapes' spatial references to their
// place IDs) from the map database; any other layer needs nothing. Embedded in the module, which never
// hands out a reference to it. Main thread only.
class QxMapLayerVisitor : public QxLayerVisitor
{
public:
    // The module (borrowed) owns the visitor.
    explicit QxMapLayerVisitor(QxMapModuleImpl& module) : mModule(module) {}
    QxMapLayerVisitor(const QxMapLayerVisitor&) = delete;
    QxMapLayerVisitor& operator=(const QxMapLayerVisitor&) = delete;

    void visitLayer(QxLayer& layer) override;
    // Without a map database, or without a reader of the table's version, that table gives nothing.
    void visitGradientLayer(QxGradientLayer& layer) override;

private:
    QxMapModuleImpl& mModule;
};

} // namespace QxMapModule
