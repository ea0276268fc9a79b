#pragma once

#include <cstdint>
#include <map>

// What one route computation put into the spare slots of the routing graph, so that all of it can be taken
// out again.
struct QxTemporaryNodeSet
{
    // The first spare node and edge slots.
    uint32_t mFirstNode = 0;
    uint32_t mFirstEdge = 0;
    uint32_t mNodesUsed = 0;
    uint32_t mEdgesUsed = 0;
    // Real nodes whose outgoing list received entries, with the list's length before.
    std::map<uint32_t, size_t> mGrownLists;
};
