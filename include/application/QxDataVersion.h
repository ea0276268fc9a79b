#pragma once

namespace QxEngine {

// The versions of map data this engine reads, dotted ("2.1.3"): the oldest data version it still reads, and
// the data version it was built for. Bundles declare theirs in descriptor.json; the map view accepts a
// bundle whose own version is at least the first and whose minimum version is at most the second.
const char* getMinDataVersion();
const char* getDataVersion();

} // namespace QxEngine
