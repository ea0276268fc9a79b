#pragma once

namespace platform {

// The one place that sets up libcurl for this program: the platform's HTTP transport and the engine's HTTP
// accessor both call it, so that both speak HTTP with the same safety rules. The handles are passed as
// void* (libcurl's CURL is void in C++) to keep its header out of this one.
class CurlSetup
{
public:
    // What a transfer may do. Zero for a number means "no such limit".
    struct Policy
    {
        // Seconds to wait for the connection.
        long mConnectTimeoutSeconds = 30;
        // A transfer that moves fewer than mStallBytesPerSecond bytes per second for this many seconds is
        // stalled and fails.
        long mStallSeconds = 30;
        long mStallBytesPerSecond = 1;
        // Seconds the whole transfer may take, however fast it moves.
        long mDeadlineSeconds = 0;
        // Redirects followed, each within http and https; more fail the transfer.
        long mMaxRedirects = 5;
        // An answer that announces more bytes than this fails before its body is read; the caller's write
        // callback must still bound what actually arrives.
        long long mMaxBodyBytes = 0;
    };

    // libcurl's process-wide set-up and clean-up, counted: the first acquire sets it up, the last release
    // cleans it up. Any thread.
    static void acquireLibrary();
    static void releaseLibrary();

    // Applies the policy to a fresh easy handle: http and https only (also for redirects), certificates
    // and host names verified, no signals (the transfer runs on worker threads), the time-outs, redirect
    // and size bounds above, and `errorBuffer` (CURL_ERROR_SIZE bytes) for libcurl's error texts. The
    // caller adds its URL, callbacks and own options. False when libcurl refused one of them.
    static bool configure(void* handle, const Policy& policy, char* errorBuffer);
};

} // namespace platform
