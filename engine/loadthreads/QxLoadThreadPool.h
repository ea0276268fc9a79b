#pragma once

#include <memory>
#include <string>
#include <vector>

class QxArchiveManager;
class QxConfig;
class QxLoadQueue;
class QxLoadThread;
class QxLoadWorker;

namespace QxEngine {

// What serves the viewer's load queue: the load threads the configuration asks for or, when it asks for
// none, one worker that the frame's update runs on the main thread. The viewer starts them once a dataset's
// scene is in place and stops them before its layers go, so that no request runs on a layer being taken
// apart.
//
// Threads: every call is the main thread's. The workers' own threads only run requests; what they run is
// read through the workers' locks (getBusyCount, describeThreads).
class QxLoadThreadPool
{
public:
    // Neither is owned; both outlive the pool.
    QxLoadThreadPool(QxLoadQueue& queue, QxArchiveManager& archiveManager);
    QxLoadThreadPool(const QxLoadThreadPool&) = delete;
    QxLoadThreadPool& operator=(const QxLoadThreadPool&) = delete;
    // Stops the threads that still run.
    ~QxLoadThreadPool();

    // Stops what runs, then starts as many load threads as the configuration's "loadThreads" flag says
    // ("./flags/flag[@name='loadThreads']/@value" of its root; 1 when absent or without a configuration):
    // with two or more the last takes only resource requests and the others everything else; with 0 the
    // main-thread worker is made instead; a negative count starts nothing. The archive manager's resource
    // access is made ready for each thread. A thread that fails to start ends the starting.
    void start(const QxConfig* config);
    // Queued requests are cancelled, a request being run finishes, then each thread is joined; the
    // main-thread worker goes too, and the threads' accessors with the archive manager's resource-access
    // registry.
    void stop();

    int getCount() const { return int(mThreads.size()); }
    // Null for an index out of range.
    QxLoadThread* getThread(int index) const;
    // Null unless the configuration asks for no load thread.
    QxLoadWorker* getMainThreadWorker() const { return mMainThreadWorker.get(); }
    // Without load threads: the main-thread worker, when there is one, runs one request on the calling
    // thread. The frame's update calls it.
    void runOnMainThread();

    // The load threads running a request.
    int getBusyCount() const;
    // Whether any pool of the process has load threads running a request or requests queued for them. Any
    // thread; pools are registered from their start to their stop.
    static bool isAnyLoadingInBackground();
    // One line per load thread: "LoadThread <index> <type name of its request>", or "empty" when idle.
    std::string describeThreads() const;

private:
    QxLoadQueue& mQueue;
    QxArchiveManager& mArchiveManager;
    std::vector<std::unique_ptr<QxLoadThread>> mThreads;
    std::unique_ptr<QxLoadWorker> mMainThreadWorker;
};

} // namespace QxEngine
