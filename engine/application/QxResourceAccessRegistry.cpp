/*
 * Creates resource accessors on demand and keeps them in one map per kind, keyed by thread. The
 * public lookup and registerThread both end in the private getAccessor, which does the locking and
 * calls createAccessor on a miss.
 */
#include "application/QxResourceAccessRegistry.h"

#include "application/QxInternalResourceAccessor.h"
#include "application/QxLocalFileAccessor.h"
#include "foundation/QxScopedLock.h"
#include "foundation/QxThread.h"

QxResourceAccessRegistry::QxResourceAccessRegistry() = default;

// Takes no lock, so no thread may still use the registry or its accessors. Null entries are
// harmless to delete.
QxResourceAccessRegistry::~QxResourceAccessRegistry()
{
    for (auto& accessors : mAccessors) {
        for (auto& entry : accessors)
            delete entry.second;
    }
}

int QxResourceAccessRegistry::getKindForPath(const std::string& path, bool secondHttp)
{
    if (path.starts_with("http://"))
        return secondHttp ? eSecondHttp : eHttp;
    if (path.starts_with("internal://"))
        return eInternal;
    return eLocalFile;
}

QxIResourceAccessor* QxResourceAccessRegistry::getAccessor(int kind)
{
    return getAccessor(kind, QxThread::getCurrentThread());
}

void QxResourceAccessRegistry::registerThread(QxThread* thread)
{
    for (int kind : {eLocalFile, eInternal, eHttp, eSecondHttp})
        getAccessor(kind, thread);
}

QxIResourceAccessor* QxResourceAccessRegistry::getAccessor(int kind, QxThread* thread)
{
    // Checked first because kind indexes the array.
    if (kind < 0 || kind >= eKindCount)
        return nullptr;
    QxScopedLock lock(&mMutex);
    auto& accessors = mAccessors[kind];
    auto found = accessors.find(thread);
    if (found != accessors.end())
        return found->second;
    // Runs with mMutex held, so an override of createAccessor should not call back into
    // getAccessor. A null result is stored too, and later lookups return it without another
    // attempt.
    QxIResourceAccessor* accessor = createAccessor(kind);
    accessors.emplace(thread, accessor);
    return accessor;
}

QxIResourceAccessor* QxResourceAccessRegistry::createAccessor(int kind)
{
    switch (kind) {
    case eLocalFile:
        return new QxLocalFileAccessor();
    case eInternal:
        return new QxInternalResourceAccessor();
    default:
        return nullptr;
    }
}
