#pragma once

#include "threads/QxMutex.h"

#include <set>
#include <string>
#include <vector>

namespace QxEngine {

// The parts of the loaded bundle that did not load, each said once: a layer archive that is missing, empty
// or cut short, a texture library, a tile, an unknown initial mode. A failure that is only logged leaves the
// host with half a map and no way to tell; this list is what the viewer's loading status reports.
//
// Threads: report may be called from load threads (tile parts load there); the rest from any thread.
class QxLoadFailureLog
{
public:
    QxLoadFailureLog() = default;
    QxLoadFailureLog(const QxLoadFailureLog&) = delete;
    QxLoadFailureLog& operator=(const QxLoadFailureLog&) = delete;

    // Logs a message seen for the first time (a warning) and keeps it; a repeat is dropped, so that a tile
    // paged in again does not flood the log. False for a repeat.
    bool report(const std::string& message);
    // The messages in the order they were first reported.
    std::vector<std::string> getFailures() const;
    // Forgets every message: the configuration they were about is gone.
    void clear();

private:
    mutable QxMutex mMutex;
    std::vector<std::string> mFailures;
    std::set<std::string> mSeen;
};

} // namespace QxEngine
