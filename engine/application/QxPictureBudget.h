#pragma once

#include "threads/QxMutex.h"

#include <cstdint>
#include <map>
#include <string>

namespace QxEngine {

// The decoded bytes that the bundle's pictures (icons, logo, sky) hold together, against the bundle's
// budget. A picture is counted once by its file: decoding it again (after the renderer released it)
// replaces its share rather than adding to it. Any thread.
class QxPictureBudget
{
public:
    QxPictureBudget() = default;
    QxPictureBudget(const QxPictureBudget&) = delete;
    QxPictureBudget& operator=(const QxPictureBudget&) = delete;

    // Counts `bytes` for the file when the total stays within `budget`; false (nothing counted) when it
    // would not.
    bool charge(const std::string& file, uint64_t bytes, uint64_t budget);
    uint64_t getTotal() const;
    // Forgets every picture: the bundle they belonged to is gone.
    void clear();

private:
    mutable QxMutex mMutex;
    std::map<std::string, uint64_t> mBytes;
    uint64_t mTotal = 0;
};

} // namespace QxEngine
