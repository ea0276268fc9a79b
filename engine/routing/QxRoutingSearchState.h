#pragma once

#include <cstdint>
#include <vector>

struct QxRoutingAdjacency;

// What the solver's search keeps from one search to the next, so that a search touches only the nodes it
// reaches: a record per node slot whose stamps tell whether this search wrote it, and the open list's
// storage.
struct QxRoutingSearchState
{
    struct Record
    {
        // The entry through which the node got its best cost; null for the start.
        const QxRoutingAdjacency* mCameFrom;
        float mG;
        // Equal to the search's stamp once g holds a cost of this search.
        uint32_t mReached;
        // Equal to the search's stamp once the node is settled.
        uint32_t mClosed;
    };

    // An open-list entry. Improvements insert new entries and stale ones are skipped when they come out, so
    // no decrease-key is needed; the sequence number makes entries of equal f come out in insertion order.
    struct OpenEntry
    {
        float mF;
        uint32_t mSequence;
        uint32_t mNode;
    };

    // Starts a search over `slots` node slots: a new stamp, the records cleared only when the stamps wrap or
    // the graph grew.
    uint32_t begin(size_t slots)
    {
        if (mRecords.size() != slots || mStamp == UINT32_MAX) {
            mRecords.assign(slots, Record{nullptr, 0.0f, 0, 0});
            mStamp = 0;
        }
        mOpen.clear();
        return ++mStamp;
    }

    std::vector<Record> mRecords;
    std::vector<OpenEntry> mOpen;
    uint32_t mStamp = 0;
};
