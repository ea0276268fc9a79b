#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxNodeVisitor.h"

#include <string>

// Finds the first node of a subtree, in breadth-first order, whose name is the searched one (such as the
// node an animation channel names below the node that carries the animation). Run it with
// root.accept(visitor): the root itself takes part. The walk goes no deeper once a node is found.
class QxFindNodeByNameVisitor : public QxNodeVisitor
{
public:
    explicit QxFindNodeByNameVisitor(const std::string& name);

    using QxNodeVisitor::apply;
    using QxNodeVisitor::enter;
    bool enter(QxNode& node) override;
    void apply(QxSpatial& spatial) override;

    // Null when none was found.
    QxSpatial* getResult() const { return mResult.get(); }

private:
    QxRefPtr<QxSpatial> mResult;
    std::string mName;
};
