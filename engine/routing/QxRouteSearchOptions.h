#pragma once

#include <cstdint>
#include <set>
#include <vector>

// How one search prices and filters the graph, made by the route computation from a request.
struct QxRouteSearchOptions
{
    bool mExcludeAttributes = false;
    std::set<int32_t> mExcludedAttributeIDs;
    bool mExcludeModalities = false;
    std::set<int32_t> mExcludedModalityIDs;
    // Fastest (entry times) instead of shortest (edge lengths).
    bool mByTime = false;
    // Copied into the leg the search builds.
    int32_t mLegIndex = 0;
    // Indexed by modality ID: the ID a segment reports instead. IDs outside the table are reported as they are.
    bool mSubstitute = false;
    std::vector<int32_t> mSubstitutions;
};
