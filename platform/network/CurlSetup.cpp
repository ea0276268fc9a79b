/*
 * Counts the users of libcurl's process-wide state and applies one set of transfer rules to a
 * handle. A caller acquires the library before making handles and releases it after the last one
 * is gone. configure() only sets options and starts no transfer.
 */
#include "platform/network/CurlSetup.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

std::mutex gLibraryMutex;
// Guarded by gLibraryMutex. Two acquires and two releases take it through 1, 2, 1 and 0, with
// clean-up at the last step.
unsigned gLibraryUsers = 0;
constexpr char mscProtocols[] = "http,https";

} // namespace

void CurlSetup::acquireLibrary()
{
    // curl_global_init is not thread-safe in every libcurl: the count and the calls go under one lock.
    std::lock_guard<std::mutex> lock(gLibraryMutex);
    if (gLibraryUsers++ == 0)
        curl_global_init(CURL_GLOBAL_ALL);
}

void CurlSetup::releaseLibrary()
{
    std::lock_guard<std::mutex> lock(gLibraryMutex);
    // Without this an unmatched release would wrap the unsigned count round to its largest value.
    if (gLibraryUsers == 0)
        return;
    if (--gLibraryUsers == 0)
        curl_global_cleanup();
}

bool CurlSetup::configure(void* handle, const Policy& policy, char* errorBuffer)
{
    if (!handle)
        return false;
    CURL* curl = static_cast<CURL*>(handle);
    bool ok = true;
    // A refusal sticks: later options are still applied, but a success among them cannot turn the
    // result true again.
    auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    if (errorBuffer)
        set(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer));
    // Worker threads must not receive the signals libcurl would otherwise use for its time-outs.
    set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, mscProtocols));
    set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, mscProtocols));
    set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, policy.mMaxRedirects > 0 ? 1L : 0L));
    set(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, policy.mMaxRedirects));
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    if (policy.mConnectTimeoutSeconds > 0)
        set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, policy.mConnectTimeoutSeconds));
    // The rate is raised to at least 1, because libcurl treats a limit of 0 as no stall check,
    // whatever the seconds say.
    if (policy.mStallSeconds > 0) {
        set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, policy.mStallSeconds));
        set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, std::max(policy.mStallBytesPerSecond, 1L)));
    }
    if (policy.mDeadlineSeconds > 0)
        set(curl_easy_setopt(curl, CURLOPT_TIMEOUT, policy.mDeadlineSeconds));
    if (policy.mMaxBodyBytes > 0)
        set(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(policy.mMaxBodyBytes)));
    return ok;
}

} // namespace platform
