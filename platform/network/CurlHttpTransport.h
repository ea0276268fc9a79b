#pragma once

#include "platform/network/CurlSetup.h"
#include "platform/network/HttpTransport.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// The HTTP transport over libcurl, with the program's shared transfer rules (CurlSetup: http and https
// only, verified certificates, bounded redirects, connection and stall time-outs) and bounded bodies.
// Requests run on a few worker threads of its own, at most mWorkers at once, the rest waiting in order.
class CurlHttpTransport : public HttpTransport
{
public:
    struct Limits
    {
        CurlSetup::Policy mPolicy;
        // Bodies held in memory, and bodies written to a destination file, unless a request sets its own.
        std::uint64_t mMaxMemoryBody = 64ull * 1024 * 1024;
        std::uint64_t mMaxFileBody = 4ull * 1024 * 1024 * 1024;
        // Seconds a request may take as a whole unless it sets its own deadline; 0: none. An hour lets a
        // 4 GiB file come at 1.2 MB/s; the stall rule of the policy ends a dead connection long before.
        long mDeadlineSeconds = 60 * 60;
        unsigned mWorkers = 4;
    };

    CurlHttpTransport();
    explicit CurlHttpTransport(const Limits& limits);
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;
    // Stops the running transfers and completes them, and the waiting requests, with eCancelled, then joins
    // the workers. Not from inside one of this transport's completions.
    ~CurlHttpTransport() override;

    void send(HttpRequest request, Completion completion) override;

private:
    struct Job
    {
        HttpRequest mRequest;
        Completion mCompletion;
    };
    struct Transfer;

    void work();
    HttpResponse perform(const HttpRequest& request);

    const Limits mLimits;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Job> mJobs;
    std::vector<std::thread> mThreads;
    unsigned mIdleWorkers = 0;
    std::atomic<bool> mStopping{false};
};

} // namespace platform
