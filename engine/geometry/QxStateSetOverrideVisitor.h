#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxNodeVisitor.h"

class QxRenderBatch;
class QxStateSet;

// Forces render states onto every render batch below a node: each batch's first pass takes, kind by kind,
// the states that the visitor's set holds (its own or inherited), assigned by value into the pass's own
// state of that kind. Kinds the set does not hold are left alone, and batches without a technique instance
// are passed over. Instances copy their batches' technique instances, so overriding one instance leaves its
// prototype and the other instances as they were. Apply it with root.accept(visitor). Main thread only.
class QxStateSetOverrideVisitor : public QxNodeVisitor
{
public:
    explicit QxStateSetOverrideVisitor(const QxStateSet* states);
    ~QxStateSetOverrideVisitor() override;

    using QxNodeVisitor::apply;
    void apply(QxVisual& visual) override;
    void apply(QxRenderBatch& batch);

private:
    QxRefPtr<const QxStateSet> mStates;
};
