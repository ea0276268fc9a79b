#include "objects/QxPointBatch.h"

#include "scene/QxNode.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"

#include <algorithm>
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
// `lists` holds the children collected at each depth below the point, kept from walk to walk so that a walk
// takes no memory.
template <class Visitor>
void walkSubtree(QxSpatial& spatial, Visitor& visitor, std::vector<std::vector<QxSpatial*>>& lists,
                 std::size_t depth);

template <class Visitor>
void walkChildren(QxNode& group, Visitor& visitor, std::vector<std::vector<QxSpatial*>>& lists, std::size_t depth)
{
    if (lists.size() <= depth)
        lists.resize(depth + 1);
    lists[depth].clear();
    for (const auto& child : group.getChildren())
        if (child)
            lists[depth].push_back(child.get());
    // Indexed afresh each time: deeper levels may grow the outer list, which moves the inner ones.
    for (std::size_t i = 0; i < lists[depth].size(); ++i)
        walkSubtree(*lists[depth][i], visitor, lists, depth + 1);
}

template <class Visitor>
void walkSubtree(QxSpatial& spatial, Visitor& visitor, std::vector<std::vector<QxSpatial*>>& lists,
                 std::size_t depth)
{
    if (!isPlainGroup(spatial)) {
        spatial.accept(visitor);
        return;
    }
    QxNode& group = static_cast<QxNode&>(spatial);
    if (!visitor.enter(group))
        return;
    walkChildren(group, visitor, lists, depth);
    visitor.leave(group);
}

// Whether the pass is likely to do more at the point than find it clean: only then is its chain worth
// asking for. A guess from the point's own flags, as the pass's enter reads them; it decides no more than
// what is fetched ahead.
bool mayWork(const QxSpatial& point, const QxTransformUpdateVisitor&)
{
    return point.isWorldTransformDirty() || point.isDescendantTransformDirty() || point.isBoundDirty();
}

bool mayWork(const QxSpatial& point, const QxUpdateVisitor& visitor)
{
    return !visitor.isIdle() || point.hasUpdateWork() || point.hasDescendantUpdateWork() ||
           point.isDescendantTransformDirty() || point.isWorldTransformDirty() || point.isWorldBoundDirty() ||
           point.isUpdateBoundDirty() || point.isLocalBoundDirty();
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
    if (fetch.mPoint == mPoints[index])
        prefetchRecord(fetch);
}

void QxPointBatch::prefetchRecord(const Fetch& fetch) const
{
    prefetchEntries(fetch, mWalkEntries, fetch.mWalk);
}

void QxPointBatch::prefetchEntries(const Fetch& fetch, const RecordArray& array, const RecordPlace& place) const
{
    const std::uintptr_t point = reinterpret_cast<std::uintptr_t>(fetch.mPoint);
    const std::uint32_t* entries = array.mEntries.data() + place.mOffset;
    for (std::uint32_t i = 0; i < place.mCount; ++i) {
        const std::int32_t entry = static_cast<std::int32_t>(entries[i]);
        // The distance from the point in 8-byte steps above the lines: signed, so shifted arithmetically.
        const char* address = reinterpret_cast<const char*>(point + std::uintptr_t(std::intptr_t(entry >> 3) * 8));
        const unsigned lines = unsigned(entry & 7) + 1u;
        for (unsigned line = 0; line < lines; ++line)
            __builtin_prefetch(address + 64 * line);
    }
}

void QxPointBatch::fetchAhead(const QxSpatial* child, std::size_t index)
{
    // The group's children are its points, taken in turn one way or the other, most often: the record at
    // the place given, or one beside the last found. Anything else (a child of another kind, a point that
    // has no record yet) is not looked for further.
    const std::size_t count = mFetches.size();
    for (const std::size_t place : {index, mFetchCursor - 1, mFetchCursor + 1})
        if (place < count && mFetches[place].mPoint == child) {
            mFetchCursor = place;
            prefetchEntries(mFetches[place], mCullEntries, mFetches[place].mCull);
            return;
        }
}

void QxPointBatch::recordFetch(std::size_t index)
{
    std::uintptr_t entries[mscFetchCapacity];
    std::size_t count = 0;
    std::uintptr_t cullEntries[mscFetchCapacity];
    std::size_t cullCount = 0;
    // The chain depth first, as the walks read it: each node's lines and objects (a group's child list
    // among them).
    const QxSpatial* stack[16];
    std::size_t depth = 0;
    stack[depth++] = mPoints[index];
    while (depth != 0 && (count < mscFetchCapacity || cullCount < mscFetchCapacity)) {
        const QxSpatial* node = stack[--depth];
        node->collectWalkData(entries, count, mscFetchCapacity);
        node->collectCullWalkData(mCullTag, cullEntries, cullCount, mscFetchCapacity);
        if (!node->isGroup())
            continue;
        const auto& children = static_cast<const QxNode*>(node)->getChildren();
        for (auto child = children.rbegin(); child != children.rend() && depth < std::size(stack); ++child)
            if (*child)
                stack[depth++] = child->get();
    }
    mFetches[index].mPoint = mPoints[index];
    storeFetch(index, &Fetch::mWalk, mWalkEntries, entries, count);
    storeFetch(index, &Fetch::mCull, mCullEntries, cullEntries, cullCount);
}

void QxPointBatch::storeFetch(std::size_t index, RecordPlace Fetch::*kind, RecordArray& array,
                              const std::uintptr_t* entries, std::size_t count)
{
    const Fetch& fetch = mFetches[index];
    RecordPlace& record = mFetches[index].*kind;
    // Each entry as its distance from the point, in 8-byte steps, with its lines below: a chain's objects
    // lie within a few megabytes of one another, and an entry half as long halves the records. One that
    // lies farther than the 2 GB either way an entry can tell is left out: it would only not be fetched.
    const std::intptr_t point = reinterpret_cast<std::intptr_t>(fetch.mPoint);
    constexpr std::intptr_t reach = std::intptr_t(1) << 28;
    std::uint32_t packed[mscFetchCapacity];
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::intptr_t steps =
            (reinterpret_cast<std::intptr_t>(QxSpatial::walkDataAddress(entries[i])) - point) / 8;
        if (steps >= -reach && steps < reach)
            packed[kept++] = (static_cast<std::uint32_t>(steps) << 3) | std::uint32_t(entries[i] & 7u);
    }
    count = kept;
    if (count > record.mRoom) {
        array.mUnused += record.mRoom;
        // A little room to spare: a chain that gains a marker or a callback keeps its place.
        const std::size_t room = std::min<std::size_t>((count + 7) & ~std::size_t(7), mscFetchCapacity);
        record.mOffset = static_cast<std::uint32_t>(array.mEntries.size());
        record.mRoom = static_cast<std::uint16_t>(room);
        array.mEntries.resize(array.mEntries.size() + room);
    }
    std::copy(packed, packed + count, array.mEntries.begin() + record.mOffset);
    record.mCount = static_cast<std::uint16_t>(count);
    if (array.mUnused > 1024 && array.mUnused * 2 > array.mEntries.size())
        compactFetches(kind, array);
}

void QxPointBatch::compactFetches(RecordPlace Fetch::*kind, RecordArray& array)
{
    array.mCompacted.clear();
    for (Fetch& fetch : mFetches) {
        RecordPlace& record = fetch.*kind;
        const auto from = array.mEntries.begin() + record.mOffset;
        const std::uint32_t offset = static_cast<std::uint32_t>(array.mCompacted.size());
        array.mCompacted.insert(array.mCompacted.end(), from, from + record.mRoom);
        record.mOffset = offset;
    }
    array.mEntries.swap(array.mCompacted);
    array.mUnused = 0;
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
    // The points' own lines come first, twice as far ahead: whether a chain is worth asking for is read
    // from them.
    for (std::size_t i = 0; i < count && i < 2 * kFetchAhead; ++i)
        __builtin_prefetch(mPoints[i]);
    for (std::size_t i = 0; i < count && i < kFetchAhead; ++i)
        if (mayWork(*mPoints[i], visitor))
            prefetch(i);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 2 * kFetchAhead < count)
            __builtin_prefetch(mPoints[i + 2 * kFetchAhead]);
        if (i + kFetchAhead < count && mayWork(*mPoints[i + kFetchAhead], visitor))
            prefetch(i + kFetchAhead);
        QxNode& point = *mPoints[i];
        const bool work = mayWork(point, visitor);
        if (visitor.enter(point)) {
            walkChildren(point, visitor, mChildLists, 0);
            visitor.leave(point);
        }
        if (record && work && (mFetches[i].mPoint != mPoints[i] || (i + mRecordingRuns) % kRecordEvery == 0))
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
    mCullTag = visitor.getCullTag();
    run(group, visitor, true);
}
