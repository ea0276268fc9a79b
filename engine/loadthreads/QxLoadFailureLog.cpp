/*
 * Keeps each distinct message in a set, which tells whether it is new, and in a vector, which
 * holds the order; both change under one mutex.
 */
#include "loadthreads/QxLoadFailureLog.h"

#include "foundation/QxLogger.h"
#include "threads/QxScopedLock.h"

namespace QxEngine {

bool QxLoadFailureLog::report(const std::string& message)
{
    {
        QxScopedLock lock(&mMutex);
        if (!mSeen.insert(message).second)
            return false;
        mFailures.push_back(message);
    }
    // Logged after the lock is released, so slow output holds up no other reporter.
    QxLogger logger(2);
    QxLogStream stream = logger.log(2);
    stream << "Not loaded: " << message;
    stream.flush();
    return true;
}

std::vector<std::string> QxLoadFailureLog::getFailures() const
{
    QxScopedLock lock(&mMutex);
    return mFailures;
}

void QxLoadFailureLog::clear()
{
    QxScopedLock lock(&mMutex);
    mFailures.clear();
    mSeen.clear();
}

} // namespace QxEngine
