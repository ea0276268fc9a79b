/*
 * Polls the engine after a drawn frame and either ends the loader's wait for the dataset or
 * restarts its timer.
 */
#include "sdk/loading/ZQRMapIsLoadedCallback.h"

#include "application/QxIEngine.h"
#include "sdk/loading/ZQRMapLoader.h"

ZQRMapIsLoadedCallback::ZQRMapIsLoadedCallback(std::weak_ptr<ZQRMapLoader> loader) : mMapLoader(std::move(loader))
{}

ZQRMapIsLoadedCallback::~ZQRMapIsLoadedCallback()
{
    mMapLoader.reset();
    setEngine(nullptr);
}

void ZQRMapIsLoadedCallback::postDraw(QxEngine::QxIEngineContext*)
{
    std::shared_ptr<ZQRMapLoader> loader = mMapLoader.lock();
    if (!loader)
        return;
    QxEngine::QxIEngine* engine = loader->getEngine();
    if (!engine)
        return;
    // isLoaded fills these four counts, but its result alone decides here.
    int pendingTasks = 0, queuedRequests = 0, loadedRequests = 0, busyThreads = 0;
    // On success the loader also unregisters this callback, which ends the polling.
    if (engine->isLoaded(pendingTasks, queuedRequests, loadedRequests, busyThreads))
        loader->notifyMapIsLoaded();
    else
        loader->reschedulePostDrawReminderTimer();
}
