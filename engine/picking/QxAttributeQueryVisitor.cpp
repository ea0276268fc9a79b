/*
 * Tests nodes of a graph against a query's conditions and keeps the ones that match. The traversal
 * calls enter for groups and apply for other nodes, and both end in matches.
 */
#include "picking/QxAttributeQueryVisitor.h"

#include "objects/QxQueryContext.h"
#include "scene/QxNode.h"

QxAttributeQueryVisitor::QxAttributeQueryVisitor(const QxSpatialTag& queryTag, const QxEngine::QxQuery& query)
    : QxNodeVisitor(eTraverseAllChildren, eBreadthFirst), mQueryTag(queryTag), mConditions(query.getConditions())
{
    mConditions.max_load_factor(1.0f);
}

bool QxAttributeQueryVisitor::enter(QxNode& node)
{
    // Groups without the tag are only passed through, so the traversal goes on to their children.
    if (!node.hasTag(mQueryTag))
        return true;
    apply(static_cast<QxSpatial&>(node));
    return false;
}

void QxAttributeQueryVisitor::apply(QxSpatial& spatial)
{
    if (matches(spatial))
        mMatches.push_back(&spatial);
}

bool QxAttributeQueryVisitor::matches(const QxSpatial& spatial) const
{
    const QxSpatialContext* context = spatial.getContext(mQueryTag);
    const QxQueryContext* query = context ? context->asQueryContext() : nullptr;
    if (!query || mConditions.empty())
        return false;
    const QxQueryContext::Attributes& attributes = query->getAttributes();
    for (const auto& [name, condition] : mConditions) {
        // For "class" the condition's value is looked up as an attribute name: class with "road"
        // needs an attribute called "road", whatever its value.
        if (name == "class") {
            if (!attributes.count(condition.second))
                return false;
            continue;
        }
        auto attribute = attributes.find(name);
        if (attribute == attributes.end())
            return false;
        // Only eEqual compares values; with another operator the attribute's presence is enough.
        if (condition.first == QxEngine::QxQuery::eEqual && attribute->second != condition.second)
            return false;
    }
    return true;
}
