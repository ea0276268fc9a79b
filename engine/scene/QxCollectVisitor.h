#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxNodeVisitor.h"

#include <vector>

// Gathers the visuals of a subtree, every child whatever its level of detail or cull value, in depth-first
// order (the first visited first). Apply it with root.accept(visitor).
class QxCollectVisitor : public QxNodeVisitor
{
public:
    QxCollectVisitor();
    ~QxCollectVisitor() override;

    using QxNodeVisitor::apply;
    void apply(QxVisual& visual) override;

    const std::vector<QxRefPtr<QxVisual>>& getVisuals() const { return mVisuals; }

private:
    std::vector<QxRefPtr<QxVisual>> mVisuals;
};
