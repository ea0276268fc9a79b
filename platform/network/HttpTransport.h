#pragma once

#include "platform/runtime/Bytes.h"
#include "platform/runtime/Error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One HTTP request: a GET or a POST with its headers and body; the answer's body goes into memory or, when a
// destination is given, into that file.
struct HttpRequest
{
    enum Method
    {
        eGet,
        ePost
    };

    Method mMethod = eGet;
    // http:// or https:// only.
    std::string mUrl;
    // Sent as "name: value", in order.
    std::vector<std::pair<std::string, std::string>> mHeaders;
    // The POST body; a GET sends none.
    Bytes mBody;
    // Empty: the body is kept in HttpResponse::mBody. Otherwise the body of a successful (2xx) answer is
    // written to a new file beside this path and renamed to it once complete, so that the path holds a
    // whole answer or what it held before; the body of any other answer is kept in memory.
    std::string mDestinationPath;
    // The most body bytes taken; more fail the request. 0: the transport's limit for the destination.
    std::uint64_t mMaxBodyBytes = 0;
    // Seconds the whole request may take, from the connection to the body's last byte; a request still
    // running then fails (eTransferFailed). 0: the transport's deadline.
    long mDeadlineSeconds = 0;
    // A transfer that moves fewer than mLowSpeedBytesPerSecond bytes per second for mLowSpeedSeconds
    // seconds fails (eTransferFailed): a server that drips its answer is given up long before the deadline.
    // 0 in both: the transport's own stall rule.
    long mLowSpeedBytesPerSecond = 0;
    long mLowSpeedSeconds = 0;
};

// What came back. A transport error (no answer, a broken or oversized one, a cancelled request) sets
// mError; an answer with any status, 404 or 500 included, is not an error: the caller judges mStatus.
struct HttpResponse
{
    Error mError;
    // 0 when no answer arrived.
    long mStatus = 0;
    // The body held in memory (empty when it went to the destination file).
    Bytes mBody;

    bool succeeded() const { return mError.mDomain.empty(); }
};

// Sends HTTP requests and reports each one's outcome exactly once, on a worker thread of the transport (never
// on the caller's thread inside send()). Completions hand their results to the main loop themselves.
class HttpTransport
{
public:
    // The domain of HttpResponse::mError, with the codes below.
    static constexpr const char* mscErrorDomain = "HttpTransport";
    enum ErrorCode
    {
        // No answer: host unreachable, refused, stalled or too slow connection, past the deadline,
        // certificate refused, too many redirects. The reason is the transfer library's text.
        eTransferFailed = 1,
        // The body was longer than the request's limit.
        eBodyTooLarge = 2,
        // The destination file could not be written.
        eFileFailed = 3,
        // The transport was shut down before or during the request.
        eCancelled = 4,
        // The request cannot be sent (no URL, a scheme other than http or https).
        eInvalidRequest = 5
    };

    // The response is the completion's own: it may move the body out instead of copying it.
    using Completion = std::function<void(HttpResponse response)>;

    // The process's transport (libcurl with the default limits), made at the first call and never destroyed.
    static HttpTransport& shared();

    virtual ~HttpTransport() = default;

    // Starts the request and returns at once. Any thread.
    virtual void send(HttpRequest request, Completion completion) = 0;
};

} // namespace platform
