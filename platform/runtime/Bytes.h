#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A block of bytes: file contents, digests, HTTP bodies, archived objects.
using Bytes = std::vector<std::uint8_t>;

} // namespace platform
