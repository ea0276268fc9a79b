#include "objects/QxPointBatch.h"

#include "scene/QxNode.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"

#include <typeinfo>

namespace {

// How many points ahead the walk starts fetching a point's chain, one level deeper at each point it walks.
constexpr std::size_t kFetchAhead = 6;
// The levels of a point's chain fetched ahead: the point's node down to its layout node.
constexpr std::size_t kFetchLevels = 5;

bool isPlainGroup(const QxSpatial& spatial)
{
    return typeid(spatial) == typeid(QxNode);
}

QxSpatial* firstChild(const QxSpatial* spatial)
{
    const QxNode* group = spatial && spatial->isGroup() ? static_cast<const QxNode*>(spatial) : nullptr;
    if (!group || group->getChildren().empty())
        return nullptr;
    return group->getChildren().front().get();
}

// The level of the chain below `node` (0: the node itself) that the walk reaches `level` points from now
// is asked from memory: its own lines, what the passes read of it beyond them and its child list. The
// levels above were asked for at the points before, so reading the way down costs no wait.
void fetchLevel(const QxSpatial* node, std::size_t level)
{
    for (std::size_t down = 0; node && down < level; ++down)
        node = firstChild(node);
    if (!node)
        return;
    const char* bytes = reinterpret_cast<const char*>(node);
    for (int line = 0; line < 4; ++line)
        __builtin_prefetch(bytes + 64 * line);
    node->prefetchWalkData(0);
    node->prefetchWalkData(1);
    if (node->isGroup())
        __builtin_prefetch(static_cast<const QxNode*>(node)->getChildren().data());
}

// What the pass's depth-first walk does at the node: a plain group is entered, its children (collected
// after the enter, which may change them) walked and the group left; anything else takes its generic visit.
template <class Visitor> void walkSubtree(QxSpatial& spatial, Visitor& visitor);

template <class Visitor> void walkChildren(QxNode& group, Visitor& visitor)
{
    const auto& children = group.getChildren();
    constexpr std::size_t kInline = 4;
    if (children.size() <= kInline) {
        QxSpatial* list[kInline];
        std::size_t count = 0;
        for (const auto& child : children)
            if (child)
                list[count++] = child.get();
        for (std::size_t i = 0; i < count; ++i)
            walkSubtree(*list[i], visitor);
        return;
    }
    std::vector<QxSpatial*> list;
    list.reserve(children.size());
    for (const auto& child : children)
        if (child)
            list.push_back(child.get());
    for (QxSpatial* child : list)
        walkSubtree(*child, visitor);
}

template <class Visitor> void walkSubtree(QxSpatial& spatial, Visitor& visitor)
{
    if (!isPlainGroup(spatial)) {
        spatial.accept(visitor);
        return;
    }
    QxNode& group = static_cast<QxNode&>(spatial);
    if (!visitor.enter(group))
        return;
    walkChildren(group, visitor);
    visitor.leave(group);
}

} // namespace

QxPointBatch* QxPointBatch::obtain(QxNode& group)
{
    if (!isPlainGroup(group))
        return nullptr;
    if (QxChildBatch* batch = group.getChildBatch())
        return dynamic_cast<QxPointBatch*>(batch);
    QxPointBatch* batch = new QxPointBatch();
    group.setChildBatch(batch);
    return batch;
}

bool QxPointBatch::enlist(QxSpatial& pointNode)
{
    QxSpatial* parent = pointNode.getParent();
    QxNode* group = parent && parent->isGroup() ? static_cast<QxNode*>(parent) : nullptr;
    if (!group || !isPlainGroup(pointNode) || !obtain(*group))
        return false;
    pointNode.setBatched(true);
    return true;
}

template <class Visitor> void QxPointBatch::run(QxNode& group, Visitor& visitor)
{
    // Gathered first: the walk of a point must not see the group's list change under it.
    mPoints.clear();
    for (const auto& child : group.getChildren())
        if (child && child->isBatched())
            mPoints.push_back(static_cast<QxNode*>(child.get()));
    const std::size_t count = mPoints.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The point kFetchAhead places ahead gets its node asked for, the next nearer one its next level,
        // and so on: by the time the walk reaches a point, its whole chain has been on its way for a while.
        for (std::size_t level = 0; level < kFetchLevels; ++level)
            if (i + kFetchAhead - level < count)
                fetchLevel(mPoints[i + kFetchAhead - level], level);
        QxNode& point = *mPoints[i];
        if (!visitor.enter(point))
            continue;
        walkChildren(point, visitor);
        visitor.leave(point);
    }
    mPoints.clear();
}

void QxPointBatch::runTransformPass(QxNode& group, QxTransformUpdateVisitor& visitor)
{
    run(group, visitor);
}

void QxPointBatch::runUpdatePass(QxNode& group, QxUpdateVisitor& visitor)
{
    run(group, visitor);
}
