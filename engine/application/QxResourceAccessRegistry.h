#pragma once

#include "foundation/QxMutex.h"

#include <map>
#include <string>

class QxIResourceAccessor;
class QxThread;

// One resource accessor per kind and per thread: accessors keep per-transfer state, so threads never share
// one. Threads are keyed by their QxThread (null for the main thread and threads not started through
// QxThread). The registry owns every accessor it created; they go with it, also those of ended threads.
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

    // "http://" paths are kind 1 (kind 2 with `secondHttp`), "internal://" paths kind 3, all others kind 0
    // (so "https://" and "HTTP://" paths are local files). Prefixes compare case-sensitively.
    static int getKindForPath(const std::string& path, bool secondHttp);

    // The calling thread's accessor of that kind, created on first use. Null for a kind without an accessor
    // (HTTP has none yet).
    virtual QxIResourceAccessor* getAccessor(int kind);
    // Creates the thread's missing accessors, kind 0, 3, 1 then 2; called for each load thread before it
    // starts.
    void registerThread(QxThread* thread);

protected:
    // A new accessor of that kind, owned by the caller, or null.
    virtual QxIResourceAccessor* createAccessor(int kind);

private:
    QxIResourceAccessor* getAccessor(int kind, QxThread* thread);

    // Guards the maps: a thread that was never registered inserts its accessors while others look theirs up.
    QxMutex mMutex;
    std::map<QxThread*, QxIResourceAccessor*> mAccessors[eKindCount];
};
