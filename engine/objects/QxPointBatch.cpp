#include "objects/QxPointBatch.h"

#include "scene/QxNode.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"

#include <iterator>
#include <typeinfo>

namespace {

// How many points ahead of the walk a point's chain is asked from memory.
constexpr std::size_t kFetchAhead = 3;
// A point's record is taken again at one update pass in this many (and whenever the point at its place
// changed): a chain's objects rarely move, and taking a record costs a walk of the chain.
constexpr std::size_t kRecordEvery = 8;

bool isPlainGroup(const QxSpatial& spatial)
{
    return typeid(spatial) == typeid(QxNode);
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

void QxPointBatch::prefetch(std::size_t index) const
{
    const Fetch& fetch = mFetches[index];
    if (fetch.mPoint != mPoints[index])
        return;
    for (std::uint32_t i = 0; i < fetch.mCount; ++i) {
        const char* address = QxSpatial::walkDataAddress(fetch.mEntries[i]);
        const unsigned lines = QxSpatial::walkDataLines(fetch.mEntries[i]);
        for (unsigned line = 0; line < lines; ++line)
            __builtin_prefetch(address + 64 * line);
    }
}

void QxPointBatch::recordFetch(std::size_t index)
{
    Fetch& fetch = mFetches[index];
    fetch.mPoint = mPoints[index];
    std::size_t count = 0;
    // The chain depth first, as the walk reads it: each node's first lines, its objects, its child list.
    const QxSpatial* stack[16];
    std::size_t depth = 0;
    stack[depth++] = mPoints[index];
    while (depth != 0 && count < mscFetchCapacity) {
        const QxSpatial* node = stack[--depth];
        node->collectWalkData(fetch.mEntries, count, mscFetchCapacity);
        if (!node->isGroup())
            continue;
        const auto& children = static_cast<const QxNode*>(node)->getChildren();
        if (count < mscFetchCapacity && !children.empty())
            fetch.mEntries[count++] = reinterpret_cast<std::uintptr_t>(children.data()) & ~std::uintptr_t(7);
        for (auto child = children.rbegin(); child != children.rend() && depth < std::size(stack); ++child)
            if (*child)
                stack[depth++] = child->get();
    }
    fetch.mCount = static_cast<std::uint32_t>(count);
}

template <class Visitor> void QxPointBatch::run(QxNode& group, Visitor& visitor, bool record)
{
    // Gathered first: the walk of a point must not see the group's list change under it.
    mPoints.clear();
    for (const auto& child : group.getChildren())
        if (child && child->isBatched())
            mPoints.push_back(static_cast<QxNode*>(child.get()));
    const std::size_t count = mPoints.size();
    if (mFetches.size() < count)
        mFetches.resize(count);
    for (std::size_t i = 0; i < count && i < kFetchAhead; ++i)
        prefetch(i);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kFetchAhead < count)
            prefetch(i + kFetchAhead);
        QxNode& point = *mPoints[i];
        if (visitor.enter(point)) {
            walkChildren(point, visitor);
            visitor.leave(point);
        }
        if (record && (mFetches[i].mPoint != mPoints[i] || (i + mRecordingRuns) % kRecordEvery == 0))
            recordFetch(i);
    }
    mPoints.clear();
    if (record)
        ++mRecordingRuns;
}

void QxPointBatch::runTransformPass(QxNode& group, QxTransformUpdateVisitor& visitor)
{
    run(group, visitor, false);
}

void QxPointBatch::runUpdatePass(QxNode& group, QxUpdateVisitor& visitor)
{
    run(group, visitor, true);
}
