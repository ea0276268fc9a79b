#pragma once

#include "application/QxIFileLoadCallback.h"

#include <memory>
#include <string>

class QxFileLoadJob;

namespace QxEngine {

class QxBinaryBuffer;
class QxEngineImpl;
class QxFileLoadHandle;

// Reads whole resources for the host (local files, built-in resources, URLs: whatever the engine's resource
// access reads), at once or in the background on the engine's load threads. Made by the engine object on
// first request and kept by it. Main thread only.
class QxFileLoader
{
public:
    // The engine is not owned; it owns this loader and closes it before its viewer goes.
    explicit QxFileLoader(QxEngineImpl* engine);
    QxFileLoader(const QxFileLoader&) = delete;
    QxFileLoader& operator=(const QxFileLoader&) = delete;
    // Delivers the results already waiting, then withdraws every read still queued or running: their
    // callbacks are never called.
    virtual ~QxFileLoader();

    // The bytes of the resource; null for an empty path, without a viewer, or when it does not read.
    virtual QxRefPtr<QxBinaryBuffer> load(const std::string& path);
    // Queues a read; its result reaches the request's callback on the main thread, in a later task step of
    // the viewer. Null, and nothing queued, without a callback, with an empty path, or without a viewer.
    // Each read is answered on its own, also when several ask for one path.
    virtual QxRefPtr<QxFileLoadHandle> loadAsync(const QxFileLoadRequest& request);

    // Withdraws what is pending as the destructor does; later requests are refused. For the engine, when
    // its viewer is about to go.
    void close();

private:
    // The job of the background reads, an engine-internal object made on the first loadAsync.
    struct Reads;

    QxEngineImpl* mEngine;
    std::unique_ptr<Reads> mReads;
    bool mClosed = false;
};

} // namespace QxEngine
