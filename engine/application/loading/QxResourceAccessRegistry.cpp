/*
 * Hands each thread its own accessor for a resource kind, creating it on first request and keeping
 * it until the registry is destroyed. Public lookups and advance registration both reduce the
 * thread to a key and meet in one private, locked find-or-create step.
 */
#include "application/loading/QxResourceAccessRegistry.h"

#include "application/loading/QxHttpAccessor.h"
#include "application/loading/QxInternalResourceAccessor.h"
#include "application/loading/QxLocalFileAccessor.h"
#include "threads/QxScopedLock.h"
#include "threads/QxThread.h"

QxResourceAccessRegistry::QxResourceAccessRegistry() = default;

QxResourceAccessRegistry::~QxResourceAccessRegistry()
{
    // Takes no lock: all threads must have stopped using the registry and its accessors by now.
    for (auto& accessors : mAccessors) {
        for (auto& entry : accessors)
            delete entry.second;
    }
}

int QxResourceAccessRegistry::getKindForPath(const std::string& path, bool secondHttp)
{
    if (path.starts_with("http://") || path.starts_with("https://"))
        return secondHttp ? eSecondHttp : eHttp;
    if (path.starts_with("internal://"))
        return eInternal;
    return eLocalFile;
}

QxResourceAccessRegistry::ThreadKey QxResourceAccessRegistry::keyOf(QxThread* thread)
{
    // Threads not started through QxThread have no QxThread to tell them apart: sharing one accessor would
    // let a worker's load race the main thread's on the same transfer state.
    return thread ? ThreadKey(thread, std::thread::id()) : ThreadKey(nullptr, std::this_thread::get_id());
}

QxIResourceAccessor* QxResourceAccessRegistry::getAccessor(int kind)
{
    return getAccessor(kind, keyOf(QxThread::getCurrentThread()));
}

void QxResourceAccessRegistry::registerThread(QxThread* thread)
{
    const ThreadKey key = keyOf(thread);
    for (int kind : {eLocalFile, eInternal, eHttp, eSecondHttp})
        getAccessor(kind, key);
}

QxIResourceAccessor* QxResourceAccessRegistry::getAccessor(int kind, const ThreadKey& key)
{
    if (kind < 0 || kind >= eKindCount)
        return nullptr;
    // Held from the search through the insertion, as another thread's insertion may change the
    // same map meanwhile.
    QxScopedLock lock(&mMutex);
    auto& accessors = mAccessors[kind];
    auto found = accessors.find(key);
    if (found != accessors.end())
        return found->second;
    QxIResourceAccessor* accessor = createAccessor(kind);
    // A null from an overridden createAccessor is stored too, so later lookups return null without
    // trying again.
    accessors.emplace(key, accessor);
    return accessor;
}

QxIResourceAccessor* QxResourceAccessRegistry::createAccessor(int kind)
{
    switch (kind) {
    case eLocalFile:
        return new QxLocalFileAccessor();
    case eHttp:
    // Both kinds use the same class but sit in separate maps, so one thread gets two independent
    // HTTP accessors.
    case eSecondHttp:
        return new QxHttpAccessor();
    case eInternal:
        return new QxInternalResourceAccessor();
    default:
        return nullptr;
    }
}
