#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxQuery.h"
#include "scene/QxSpatialTag.h"

#include <vector>

// Collects the nodes whose query attributes (their context under the query tag) meet every condition of a
// query, breadth first over all children. A group that carries the query tag is tested itself and its
// subtree is not entered. Apply it with root.accept(visitor).
class QxAttributeQueryVisitor : public QxNodeVisitor
{
public:
    QxAttributeQueryVisitor(const QxSpatialTag& queryTag, const QxEngine::QxQuery& query);

    using QxNodeVisitor::apply;
    using QxNodeVisitor::enter;
    void apply(QxSpatial& spatial) override;
    bool enter(QxNode& node) override;

    // In the order found.
    const std::vector<QxRefPtr<QxSpatial>>& getMatches() const { return mMatches; }
    // Whether the node's attributes meet every condition; false without attributes or conditions.
    bool matches(const QxSpatial& spatial) const;

private:
    QxSpatialTag mQueryTag;
    std::vector<QxRefPtr<QxSpatial>> mMatches;
    QxEngine::QxQuery::Conditions mConditions;
};
