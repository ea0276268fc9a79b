#pragma once

#include "scene/QxChildBatch.h"
#include "scene/QxSpatialTag.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class QxNode;
class QxSpatial;

// The batch of a group that holds points (a layer's host group): walks the group's batched children, each
// a point's chain (pointNode -> rampNode -> transformersNode -> anchorNode -> layoutNode -> markers), in one
// loop over the group's children when the viewer's passes enter the group. Each node gets exactly the calls
// the pass's own depth-first walk would make, in the same order, so the chains end a frame as they would
// without the batch. What the batch changes is how the memory is asked for: the passes' time goes into
// waiting for the scattered objects of each chain (nodes, transforms, bounds, callbacks), which the generic
// walk can only ask for by following pointers from node to node. The batch keeps, per point, the addresses
// its last walk of the chain read, and asks for all of them a few points ahead of the walk, at once. A node
// that is not a plain group (a switch, a level of detail) is handed to the pass's generic visit, which walks
// it as it always would.
//
// The other children of the group (lines, models) stay with the passes. The batch only ever walks children
// of its own group: a point taken out of it loses its batched mark (changing parent clears it). Main thread.
class QxPointBatch : public QxChildBatch
{
public:
    // The batch of the group, made and installed on first use; null for a group that is not a plain QxNode
    // (its kind may walk its children its own way).
    static QxPointBatch* obtain(QxNode& group);
    // Marks the point's node batched when its parent has a batch (see obtain) and the node is a plain
    // group; false otherwise, and the node is left to the passes.
    static bool enlist(QxSpatial& pointNode);

    void runTransformPass(QxNode& group, QxTransformUpdateVisitor& visitor) override;
    void runUpdatePass(QxNode& group, QxUpdateVisitor& visitor) override;
    // From the cull's own record of the child's chain, taken with the update pass's.
    void fetchAhead(const QxSpatial* child, std::size_t index) override;

private:
    // What a walk of one point's chain read from memory last time: the nodes' lines and the objects they
    // point to, to be asked for all at once a few points ahead of the walk. Only ever prefetched, never
    // read through: an address may be stale by the next frame (a marker removed), which costs nothing.
    // The entries of all records of a kind share one array, 4 bytes each: a chain reads some eighty objects,
    // fewer than the most a record may hold.
    static constexpr std::size_t mscFetchCapacity = 126;
    // A record's entries in its array (see storeFetch) and the room it has there.
    struct RecordPlace
    {
        std::uint32_t mOffset = 0;
        std::uint16_t mCount = 0;
        std::uint16_t mRoom = 0;
    };
    // Two records per point: what the update passes read of the chain, and the part of it the cull reads,
    // which its fetchAhead asks for without the rest.
    struct Fetch
    {
        const QxNode* mPoint = nullptr;
        RecordPlace mWalk;
        RecordPlace mCull;
    };
    // The entries of one kind of record of all points. Entries no record holds any more (a record moved for
    // want of room), and where a compaction copies the records to, kept so that it takes no memory once the
    // array has grown.
    struct RecordArray
    {
        std::vector<std::uint32_t> mEntries;
        std::size_t mUnused = 0;
        std::vector<std::uint32_t> mCompacted;
    };

    template <class Visitor> void run(QxNode& group, Visitor& visitor, bool record);
    void prefetch(std::size_t index) const;
    void prefetchRecord(const Fetch& fetch) const;
    void prefetchEntries(const Fetch& fetch, const RecordArray& array, const RecordPlace& place) const;
    void recordFetch(std::size_t index);
    // Stores `count` entries as the record of kind `kind` at `index`: in its own room when they fit, at the
    // end of its array otherwise.
    void storeFetch(std::size_t index, RecordPlace Fetch::*kind, RecordArray& array, const std::uintptr_t* entries,
                    std::size_t count);
    void compactFetches(RecordPlace Fetch::*kind, RecordArray& array);

    // The batched children of the group being walked, gathered before the first is walked.
    std::vector<QxNode*> mPoints;
    // The children collected at each depth of a point's chain, kept for the next walk.
    std::vector<std::vector<QxSpatial*>> mChildLists;
    // By place among the batched children as last walked.
    std::vector<Fetch> mFetches;
    RecordArray mWalkEntries;
    RecordArray mCullEntries;
    // The tag of the cull modes the update pass that takes the records reads, which the cull reads too.
    QxSpatialTag mCullTag;
    // The record fetchAhead found last.
    std::size_t mFetchCursor = 0;
    // The update passes run so far: which places take their record again.
    std::size_t mRecordingRuns = 0;
};
