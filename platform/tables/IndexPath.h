#pragma once

#include <compare>
#include <cstdint>

namespace platform {

// A row of a table: its section and its row within the section, both from 0.
struct IndexPath
{
    int64_t mSection = 0;
    int64_t mRow = 0;

    auto operator<=>(const IndexPath&) const = default;
};

} // namespace platform
