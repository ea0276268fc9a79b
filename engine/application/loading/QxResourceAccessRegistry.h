#pragma once

#include "threads/QxMutex.h"

#include <map>
#include <string>
#include <thread>
#include <utility>

class QxIResourceAccessor;
class QxThread;

// One resource accessor per kind and per thread: accessors keep per-transfer state, so threads never share
// one. Threads started through QxThread are keyed by their QxThread (so that a load thread can be
// registered before it runs); any other thread, the main thread included, by its own id. The registry owns
// every accessor it created; they go with it, also those of ended threads. Any thread may use it.
class QxResourceAccessRegistry
{
public:
    // Resource kinds, chosen from a path by getKindForPath.
    enum Kind
    {
        eLocalFile = 0,
        eHttp = 1,
        eSecondHttp = 2,
        eInternal = 3,
        eKindCount = 4
    };

    QxResourceAccessRegistry();
    virtual ~QxResourceAccessRegistry();
    QxResourceAccessRegistry(const QxResourceAccessRegistry&) = delete;
    QxResourceAccessRegistry& operator=(const QxResourceAccessRegistry&) = delete;

    // "http://" and "https://" paths are kind 1 (kind 2 with `secondHttp`), "internal://" paths kind 3, all
    // others kind 0 (so "HTTP://" paths are local files). Prefixes compare case-sensitively.
    static int getKindForPath(const std::string& path, bool secondHttp);

    // The calling thread's accessor of that kind, created on first use. Null for a kind outside 0 to 3.
    virtual QxIResourceAccessor* getAccessor(int kind);
    // Creates the thread's missing accessors, kind 0, 3, 1 then 2; called for each load thread before it
    // starts. Null stands for the calling thread.
    void registerThread(QxThread* thread);

protected:
    // A new accessor of that kind, owned by the caller, or null.
    virtual QxIResourceAccessor* createAccessor(int kind);

private:
    // A QxThread, or for other threads a null QxThread and the thread's id.
    using ThreadKey = std::pair<QxThread*, std::thread::id>;
    static ThreadKey keyOf(QxThread* thread);
    QxIResourceAccessor* getAccessor(int kind, const ThreadKey& key);

    // Guards the maps: a thread that was never registered inserts its accessors while others look theirs up.
    QxMutex mMutex;
    std::map<ThreadKey, QxIResourceAccessor*> mAccessors[eKindCount];
};
