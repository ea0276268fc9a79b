/*
 * Keeps a running total of picture bytes by file under one mutex, so that checking and counting
 * happen as one step.
 */
#include "application/QxPictureBudget.h"

#include "threads/QxScopedLock.h"

namespace QxEngine {

bool QxPictureBudget::charge(const std::string& file, uint64_t bytes, uint64_t budget)
{
    QxScopedLock lock(&mMutex);
    const auto found = mBytes.find(file);
    const uint64_t others = mTotal - (found != mBytes.end() ? found->second : 0);
    // Subtracting avoids an overflowing sum, and the first test keeps the subtraction from
    // wrapping. With budget 100 and others 70, 40 bytes fail because 70 > 60.
    if (bytes > budget || others > budget - bytes)
        return false;
    mBytes[file] = bytes;
    mTotal = others + bytes;
    return true;
}

uint64_t QxPictureBudget::getTotal() const
{
    QxScopedLock lock(&mMutex);
    return mTotal;
}

void QxPictureBudget::clear()
{
    QxScopedLock lock(&mMutex);
    mBytes.clear();
    mTotal = 0;
}

} // namespace QxEngine
