/*
 * Runs HTTP requests through libcurl on a small pool of worker threads. send() queues a job under
 * the mutex and starts a worker when none is idle; work() takes jobs in order, runs perform() with
 * the mutex released and hands over the response. A Transfer on perform()'s stack receives the
 * body through libcurl's callbacks and sends it to memory or to a temporary file that is renamed
 * at the end. Shutdown sets one atomic flag, which stops running transfers through the progress
 * callback and makes the workers answer the remaining jobs before they leave.
 */
#include "platform/network/CurlHttpTransport.h"

#include "platform/storage/Paths.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Builds a response without a body; the status is kept when an answer had begun before the
// failure.
HttpResponse failure(int code, std::string reason, long status = 0)
{
    HttpResponse response;
    response.mError.mDomain = HttpTransport::mscErrorDomain;
    response.mError.mCode = code;
    response.mError.mReason = std::move(reason);
    response.mStatus = status;
    return response;
}

bool startsWith(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

// The state of one transfer, shared with libcurl's callbacks.
struct CurlHttpTransport::Transfer
{
    // Borrowed from perform(), which also cleans it up.
    CURL* mHandle = nullptr;
    const std::atomic<bool>* mStopping = nullptr;
    std::string mDestination;
    std::uint64_t mLimit = 0;
    // The limit of a body kept in memory instead of the destination (an error page).
    std::uint64_t mMemoryLimit = 0;
    // Never above mLimit, which the subtraction in receive() depends on. decide() may lower the
    // limit, but it runs before any byte is counted.
    std::uint64_t mReceived = 0;
    // The body goes to the file: known at the first body bytes, from the answer's status.
    bool mDecided = false;
    bool mToFile = false;
    std::string mTemporary;
    int mFile = -1;
    Bytes mBody;
    // Why the transfer was stopped by a callback, when it was.
    int mFailure = 0;
    std::string mFailureReason;

    // Discards an unfinished download on every way out of perform(). After a successful
    // finishFile() both members are already reset and nothing happens here.
    ~Transfer()
    {
        if (mFile >= 0)
            ::close(mFile);
        if (!mTemporary.empty())
            ::unlink(mTemporary.c_str());
    }

    bool openTemporary()
    {
        const std::string::size_type slash = mDestination.rfind('/');
        // The temporary file goes into the destination's own folder so that the rename stays
        // within one directory: "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
        const std::string folder =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : mDestination.substr(0, slash));
        std::string pattern = appendPathComponent(folder, ".download-XXXXXX");
        mFile = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (mFile < 0) {
            mFailure = HttpTransport::eFileFailed;
            mFailureReason = "cannot create a file in \"" + folder + "\": " + std::strerror(errno);
            return false;
        }
        // Recorded only once the file exists, so the destructor never unlinks a path this transfer
        // did not create. mkostemp has replaced the X characters in place.
        mTemporary = pattern;
        return true;
    }

    bool decide()
    {
        mDecided = true;
        long status = 0;
        curl_easy_getinfo(mHandle, CURLINFO_RESPONSE_CODE, &status);
        mToFile = !mDestination.empty() && status >= 200 && status < 300;
        if (mToFile)
            return openTemporary();
        // An error page for a file request must not use the file's allowance: with the default
        // limits it drops from 4 GiB to 64 MiB. A smaller limit set by the request stays in force.
        mLimit = std::min(mLimit, mMemoryLimit);
        // An announced length is taken at once (within the limit): growing by doubling holds the old block
        // and the new one together, one and a half times the body at the last step.
        curl_off_t announced = -1;
        // The length is -1 when the server announced none, so the test for a positive value must
        // precede the unsigned cast.
        if (curl_easy_getinfo(mHandle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced > 0)
            mBody.reserve(
                static_cast<size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(announced), mLimit)));
        return true;
    }

    // Returning fewer bytes than were offered makes libcurl abort the transfer; perform() then
    // takes the cause from mFailure.
    size_t receive(const char* data, size_t size)
    {
        if (!mDecided && !decide())
            return 0;
        // Comparing with the remaining room avoids the overflow that adding first could cause.
        // With a limit of 100 and 90 received, a chunk of 16 exceeds the 10 left and is refused
        // whole.
        if (size > mLimit - mReceived) {
            mFailure = HttpTransport::eBodyTooLarge;
            mFailureReason = "the answer is longer than the limit of " + std::to_string(mLimit) + " bytes";
            return 0;
        }
        mReceived += size;
        if (!mToFile) {
            mBody.insert(mBody.end(), data, data + size);
            return size;
        }
        // write() may take only part of the data or be interrupted by a signal, so the loop
        // resumes after the bytes already written.
        for (size_t done = 0; done < size;) {
            const ssize_t written = ::write(mFile, data + done, size - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                mFailure = HttpTransport::eFileFailed;
                mFailureReason = "cannot write \"" + mTemporary + "\": " + std::strerror(errno);
                return 0;
            }
            done += static_cast<size_t>(written);
        }
        return size;
    }

    // Moves the complete file into place.
    bool finishFile()
    {
        // An answer without a body never reaches receive(), so the decision falls here; an empty
        // 2xx answer still produces an empty destination file.
        if (!mDecided && !decide())
            return false;
        if (!mToFile)
            return true;
        // The data is flushed before the rename, so the destination's name does not come to point
        // at contents that have not reached the disk.
        if (::fsync(mFile) != 0 || ::close(mFile) != 0 ||
            ::rename(mTemporary.c_str(), mDestination.c_str()) != 0) {
            mFile = -1;
            mFailure = HttpTransport::eFileFailed;
            mFailureReason = "cannot write \"" + mDestination + "\": " + std::strerror(errno);
            return false;
        }
        mFile = -1;
        // The name no longer belongs to this transfer after the rename, so the destructor must not
        // unlink it.
        mTemporary.clear();
        return true;
    }

    // Exceptions must not unwind through libcurl's C frames.
    static size_t write(char* data, size_t size, size_t count, void* user) noexcept
    {
        auto* transfer = static_cast<Transfer*>(user);
        try {
            return transfer->receive(data, size * count);
        } catch (...) {
            transfer->mFailure = HttpTransport::eBodyTooLarge;
            transfer->mFailureReason = "not enough memory for the answer";
        }
        return 0;
    }

    // A non-zero result makes libcurl abort. It calls this even while no data moves, so a silent
    // connection also notices the shutdown.
    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
    {
        auto* transfer = static_cast<Transfer*>(user);
        return transfer->mStopping->load() ? 1 : 0;
    }
};

CurlHttpTransport::CurlHttpTransport() : CurlHttpTransport(Limits()) {}

CurlHttpTransport::CurlHttpTransport(const Limits& limits) : mLimits(limits)
{
    // Held until every worker has been joined, because their handles need the library.
    CurlSetup::acquireLibrary();
}

CurlHttpTransport::~CurlHttpTransport()
{
    {
        // Setting the flag under the mutex keeps a worker from testing it, missing the
        // notification and then sleeping for good.
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping.store(true);
        mWake.notify_all();
    }
    // Joined with the mutex released, since the workers need it to drain the queue. No send() may
    // overlap this, as it could change mThreads.
    for (std::thread& thread : mThreads)
        thread.join();
    CurlSetup::releaseLibrary();
}

void CurlHttpTransport::send(HttpRequest request, Completion completion)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mJobs.push_back(Job{std::move(request), std::move(completion)});
    // A worker more while every worker is busy, up to the limit.
    if (mIdleWorkers == 0 && mThreads.size() < std::max(mLimits.mWorkers, 1u))
        mThreads.emplace_back([this] { work(); });
    mWake.notify_one();
}

void CurlHttpTransport::work()
{
    // Guards the queue and the idle count, and is released only while waiting or while a job runs.
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        ++mIdleWorkers;
        mWake.wait(lock, [this] { return !mJobs.empty() || mStopping.load(); });
        --mIdleWorkers;
        // An empty queue after the wait means shutdown; while jobs remain, the worker keeps
        // answering them.
        if (mJobs.empty())
            return;
        Job job = std::move(mJobs.front());
        mJobs.pop_front();
        // Other workers can proceed during the transfer, and a completion can call send() without
        // deadlocking.
        lock.unlock();
        // Requests still waiting when the transport stops are answered too, each exactly once.
        HttpResponse response =
            mStopping.load() ? failure(eCancelled, "the transport was shut down") : perform(job.mRequest);
        // An empty completion is allowed. One that throws would end the process, as nothing on
        // this thread catches it.
        if (job.mCompletion)
            job.mCompletion(std::move(response));
        lock.lock();
    }
}

HttpResponse CurlHttpTransport::perform(const HttpRequest& request)
{
    if (!startsWith(request.mUrl, "http://") && !startsWith(request.mUrl, "https://"))
        return failure(eInvalidRequest, "not an http or https URL: \"" + request.mUrl + "\"");

    Transfer transfer;
    transfer.mStopping = &mStopping;
    transfer.mDestination = request.mDestinationPath;
    transfer.mLimit = request.mMaxBodyBytes > 0
                          ? request.mMaxBodyBytes
                          : (request.mDestinationPath.empty() ? mLimits.mMaxMemoryBody : mLimits.mMaxFileBody);
    transfer.mMemoryLimit = request.mDestinationPath.empty() ? transfer.mLimit : mLimits.mMaxMemoryBody;
    CURL* handle = curl_easy_init();
    if (!handle)
        return failure(eTransferFailed, "the transfer library could not make a handle");
    transfer.mHandle = handle;
    char errorText[CURL_ERROR_SIZE] = {};
    CurlSetup::Policy policy = mLimits.mPolicy;
    // The policy's field is signed: a larger value would turn negative, and configure() would then
    // set no limit at all.
    policy.mMaxBodyBytes = static_cast<long long>(std::min<std::uint64_t>(transfer.mLimit, INT64_MAX));
    // Both values must be given; half a pair leaves the transport's stall rule unchanged.
    if (request.mLowSpeedSeconds > 0 && request.mLowSpeedBytesPerSecond > 0) {
        policy.mStallSeconds = request.mLowSpeedSeconds;
        policy.mStallBytesPerSecond = request.mLowSpeedBytesPerSecond;
    }
    policy.mDeadlineSeconds = request.mDeadlineSeconds > 0 ? request.mDeadlineSeconds : mLimits.mDeadlineSeconds;
    curl_slist* headers = nullptr;
    bool ok = CurlSetup::configure(handle, policy, errorText);
    for (const auto& [name, value] : request.mHeaders) {
        // On failure the append returns null and leaves the old list intact, so the list is kept
        // for freeing and only ok records the loss.
        curl_slist* more = curl_slist_append(headers, (name + ": " + value).c_str());
        ok = ok && more;
        if (more)
            headers = more;
    }
    ok = ok && curl_easy_setopt(handle, CURLOPT_URL, request.mUrl.c_str()) == CURLE_OK;
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // libcurl leaves the progress callback uncalled unless this is switched off, and cancelling
    // depends on that callback.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    if (request.mMethod == HttpRequest::ePost) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.mBody.size()));
        // libcurl does not copy the body, so the request must outlive the transfer. A null pointer
        // would make it ask a read callback for data, hence the empty string for an empty body.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS,
                         request.mBody.empty() ? static_cast<const void*>("") : request.mBody.data());
    }

    HttpResponse response;
    // If a checked option was refused, nothing is sent, and the substituted code ends up as
    // eInvalidRequest below.
    const CURLcode code = ok ? curl_easy_perform(handle) : CURLE_FAILED_INIT;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.mStatus);
    // Success includes moving the file into place. When that fails, mFailure is set and the next
    // branch reports it, ahead of libcurl's less specific codes.
    if (code == CURLE_OK && transfer.finishFile()) {
        response.mBody = std::move(transfer.mBody);
    } else if (transfer.mFailure != 0) {
        response = failure(transfer.mFailure, transfer.mFailureReason, response.mStatus);
    } else if (code == CURLE_ABORTED_BY_CALLBACK && mStopping.load()) {
        response = failure(eCancelled, "the transport was shut down", response.mStatus);
    } else if (code == CURLE_FILESIZE_EXCEEDED) {
        response =
            failure(eBodyTooLarge,
                    "the answer announces more than the limit of " + std::to_string(transfer.mLimit) + " bytes",
                    response.mStatus);
    } else {
        // libcurl may leave the buffer empty, in which case the general text for the code is used.
        const std::string reason = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
        response =
            failure(code == CURLE_FAILED_INIT ? eInvalidRequest : eTransferFailed, reason, response.mStatus);
    }
    // The handle still refers to the header list and the transfer, so it goes first.
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
    return response;
}

} // namespace platform
