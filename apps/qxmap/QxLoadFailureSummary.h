#pragma once

#include <string>

namespace QxEngine {
class QxIEngine;
}

// What of a bundle did not load, as the commands print it.
class QxLoadFailureSummary
{
public:
    // The engine's load failures joined by "; "; "" when everything loaded. A broken archive can fail in
    // every tile: the first few say enough.
    static std::string describe(QxEngine::QxIEngine& engine);
};
