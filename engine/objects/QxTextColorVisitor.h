#pragma once

#include "foundation/QxColor.h"
#include "scene/QxNodeVisitor.h"

// Writes one colour into the "uUniformColor" value of the first pass of every render batch under a node:
// how a text marker is coloured, at its creation and afterwards. The pass's own copy of the value is
// written (a technique's shared value is never touched), and its version moves so that back ends upload
// it again. A batch whose first pass declares no such value is left alone. Apply it with
// node.accept(visitor). Main thread only.
class QxTextColorVisitor : public QxNodeVisitor
{
public:
    explicit QxTextColorVisitor(const QxEngine::QxColor& color);
    ~QxTextColorVisitor() override;

    using QxNodeVisitor::apply;
    void apply(QxVisual& visual) override;

private:
    QxEngine::QxColor mColor;
};
