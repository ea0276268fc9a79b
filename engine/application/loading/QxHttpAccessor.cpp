#include "application/loading/QxHttpAccessor.h"

#include "buffers/QxDataBuffer.h"
#include "foundation/QxApplicationPaths.h"
#include "foundation/QxRefPtr.h"
#include "platform/network/CurlSetup.h"
#include "threads/QxMutex.h"
#include "threads/QxScopedLock.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr long mscTimeoutSeconds = 10;
constexpr long mscMaxRedirects = 5;
// The first block of an answer whose length is not announced; it doubles as the answer grows.
constexpr unsigned long long mscFirstBlockSize = 64 * 1024;
// A count or a position that is not known (a range open to the end, a length the server did not give).
constexpr unsigned long long mscUnknown = ~0ull;
// No byte count comes near this: longer numbers in headers are refused rather than overflowed.
constexpr int mscMaxDigits = 18;

// Whether the header line starts with `name` (lower case, colon included), as header names are
// case-insensitive.
bool hasName(const char* line, size_t size, const char* name)
{
    const size_t length = std::strlen(name);
    if (size < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i])
            return false;
    }
    return true;
}

void skipBlanks(const char*& text, const char* end)
{
    while (text < end && (*text == ' ' || *text == '\t'))
        ++text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number at `text`, which moves past it. False without a digit or with too many.
bool readNumber(const char*& text, const char* end, unsigned long long& value)
{
    const char* start = text;
    value = 0;
    while (text < end && isDigit(*text) && text - start < mscMaxDigits) {
        value = value * 10 + static_cast<unsigned long long>(*text - '0');
        ++text;
    }
    return text > start && (text == end || !isDigit(*text));
}

// Nothing but blanks and the line end from `text` on.
bool atLineEnd(const char* text, const char* end)
{
    while (text < end && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text == end;
}

// The value of "Content-Range: bytes FIRST-LAST/TOTAL" (TOTAL "*" when the server does not know it).
bool parseContentRange(const char* text, const char* end, unsigned long long& first, unsigned long long& last,
                       unsigned long long& total)
{
    skipBlanks(text, end);
    if (!hasName(text, static_cast<size_t>(end - text), "bytes"))
        return false;
    text += 5;
    if (text == end || (*text != ' ' && *text != '\t'))
        return false;
    skipBlanks(text, end);
    if (!readNumber(text, end, first) || text == end || *text++ != '-' || !readNumber(text, end, last) ||
        text == end || *text++ != '/')
        return false;
    if (text < end && *text == '*') {
        ++text;
        total = mscUnknown;
    } else if (!readNumber(text, end, total)) {
        return false;
    }
    return atLineEnd(text, end) && first <= last && (total == mscUnknown || last < total);
}

std::string rangeText(unsigned long long first, unsigned long long last)
{
    return std::to_string(first) + "-" + (last == mscUnknown ? std::string() : std::to_string(last));
}
} // namespace

struct QxHttpAccessor::State
{
    // What one transfer asks for.
    struct Request
    {
        // HEAD: only the status counts.
        bool mHead = false;
        bool mRanged = false;
        unsigned long long mFirst = 0;
        // Of the range; mscUnknown: to the end of the resource.
        unsigned long long mLength = mscUnknown;

        unsigned long long last() const { return mLength == mscUnknown ? mscUnknown : mFirst + mLength - 1; }
    };

    CURL* mHandle = nullptr;
    char mErrorText[CURL_ERROR_SIZE] = {};
    QxMutex mMutex;
    bool mCancelled = false;
    unsigned mMaxBodySize = mscDefaultMaxBodySize;

    Request mRequest;
    // The answer in progress, from its headers. Each status line starts a new answer: those of redirects
    // and interim answers come before the one whose body is read.
    long mStatus = 0;
    bool mHasContentRange = false;
    unsigned long long mRangeFirst = 0;
    unsigned long long mRangeLast = 0;
    unsigned long long mRangeTotal = mscUnknown;
    unsigned long long mContentLength = mscUnknown;
    // Set by the body's first bytes, which decide what of it is kept.
    bool mBodyStarted = false;
    // Bytes of the body before the wanted ones (a whole answer to a range).
    unsigned long long mSkip = 0;
    // The most bytes kept; more fails the load unless mStopAtLimit.
    unsigned long long mLimit = 0;
    // The bytes a partial answer must carry; mscUnknown for other answers.
    unsigned long long mExpected = mscUnknown;
    // A whole answer to a range of known length: the load is complete once mLimit bytes are kept.
    bool mStopAtLimit = false;
    // The transfer was stopped because everything wanted had arrived.
    bool mComplete = false;
    // The body of an answer that is not a success, dropped unread.
    bool mStatusRefused = false;
    // Why the answer was refused; empty when it was not.
    std::string mFailure;
    // Set instead of mFailure where nothing may throw (a callback's exception handler).
    const char* mCallbackFailure = nullptr;
    // The body kept: a block of exactly the announced size, or, for an answer of unknown length, an
    // anonymous mapping that grows by moving its pages (mremap) rather than copying them, so that the
    // largest moment holds the body once, not its old and new blocks together.
    unsigned char* mBytes = nullptr;
    bool mBytesMapped = false;
    unsigned long long mCapacity = 0;
    unsigned long long mWritten = 0;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { releaseBytes(); }

    void releaseBytes()
    {
        if (mBytesMapped)
            munmap(mBytes, mCapacity);
        else
            delete[] mBytes;
        mBytes = nullptr;
        mBytesMapped = false;
        mCapacity = 0;
    }

    bool isCancelled()
    {
        QxScopedLock lock(&mMutex);
        return mCancelled;
    }

    // Clears the flag it reports, so one cancel() stops one load.
    bool consumeCancel()
    {
        QxScopedLock lock(&mMutex);
        const bool cancelled = mCancelled;
        mCancelled = false;
        return cancelled;
    }

    void startAnswer()
    {
        mStatus = 0;
        mHasContentRange = false;
        mRangeTotal = mscUnknown;
        mContentLength = mscUnknown;
        mBodyStarted = false;
        mSkip = 0;
        mLimit = 0;
        mExpected = mscUnknown;
        mStopAtLimit = false;
        mComplete = false;
        mStatusRefused = false;
        releaseBytes();
        mWritten = 0;
    }

    bool refuse(std::string reason)
    {
        mFailure = std::move(reason);
        return false;
    }

    std::string overLimit(unsigned long long size) const
    {
        return "the answer" + (size == mscUnknown ? std::string() : " of " + std::to_string(size) + " bytes") +
               " is over the limit of " + std::to_string(mLimit) + " bytes";
    }

    // An announced size is taken at once, so that a known answer is stored without copies.
    void reserve(unsigned long long size)
    {
        if (size == mscUnknown || size == 0 || mBytes)
            return;
        mCapacity = std::min(size, mLimit);
        mBytes = new unsigned char[mCapacity];
    }

    static unsigned long long pageRounded(unsigned long long bytes)
    {
        const unsigned long long page = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
        return (bytes + page - 1) / page * page;
    }

    // Throws std::bad_alloc when the system has no room.
    void grow(unsigned long long needed)
    {
        assert(needed <= mLimit);
        const unsigned long long doubled = std::max(mCapacity * 2, mscFirstBlockSize);
        const unsigned long long capacity = pageRounded(std::max(needed, std::min(doubled, mLimit)));
        void* grown = MAP_FAILED;
        if (mBytesMapped) {
            grown = mremap(mBytes, mCapacity, capacity, MREMAP_MAYMOVE);
        } else {
            grown = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            // A block of announced size that the answer outgrows (a length that lied) is copied once.
            if (grown != MAP_FAILED && mWritten > 0)
                std::memcpy(grown, mBytes, mWritten);
            if (grown != MAP_FAILED)
                delete[] mBytes;
        }
        if (grown == MAP_FAILED)
            throw std::bad_alloc();
        mBytes = static_cast<unsigned char*>(grown);
        mBytesMapped = true;
        mCapacity = capacity;
    }

    // Gives the kept body to the buffer, which releases it as it was made (delete[] or unmapping).
    void handOver(QxDataBuffer& buffer)
    {
        if (mBytesMapped) {
            // Only the pages that hold the body stay mapped: the buffer unmaps its size's pages.
            const unsigned long long kept = pageRounded(mWritten);
            if (kept < mCapacity)
                munmap(mBytes + kept, mCapacity - kept);
        }
        buffer.setData(mBytes, static_cast<unsigned>(mWritten), !mBytesMapped, mBytesMapped);
        mBytes = nullptr;
        mBytesMapped = false;
        mCapacity = 0;
    }

    void store(const char* data, unsigned long long size)
    {
        if (size == 0)
            return;
        if (mWritten + size > mCapacity)
            grow(mWritten + size);
        std::memcpy(mBytes + mWritten, data, size);
        mWritten += size;
    }

    // Decides from the answer's status and headers what of its body is kept. False, with the reason in
    // mFailure (or mStatusRefused), when the body is not wanted at all.
    bool startBody()
    {
        mBodyStarted = true;
        if (mStatus < 200 || mStatus >= 300) {
            mStatusRefused = true;
            return false;
        }
        if (!mRequest.mRanged) {
            if (mStatus == 206)
                return refuse("a part of the resource answered the request for all of it");
            mLimit = mMaxBodySize;
            if (mContentLength != mscUnknown && mContentLength > mLimit)
                return refuse(overLimit(mContentLength));
            reserve(mContentLength);
            return true;
        }
        const unsigned long long first = mRequest.mFirst;
        const unsigned long long last = mRequest.last();
        if (mStatus == 206) {
            if (!mHasContentRange)
                return refuse("a partial answer without a readable Content-Range for the range " +
                              rangeText(first, last));
            // An answer may stop short of the range asked only where the resource ends.
            const bool toTheEnd = mRangeTotal != mscUnknown && mRangeLast + 1 == mRangeTotal;
            const bool named = mRangeFirst == first &&
                               (last == mscUnknown ? mRangeTotal == mscUnknown || toTheEnd
                                                   : mRangeLast == last || (mRangeLast < last && toTheEnd));
            if (!named)
                return refuse("the answer holds bytes " + rangeText(mRangeFirst, mRangeLast) +
                              ", not the range asked, " + rangeText(first, last));
            mExpected = mRangeLast - mRangeFirst + 1;
            mLimit = last == mscUnknown ? mMaxBodySize : mRequest.mLength;
            if (mExpected > mLimit)
                return refuse(overLimit(mExpected));
            mLimit = mExpected;
            reserve(mExpected);
            return true;
        }
        // A server that ignores ranges sends the whole resource: the range is cut out of it.
        mSkip = first;
        mStopAtLimit = last != mscUnknown;
        mLimit = mStopAtLimit ? mRequest.mLength : mMaxBodySize;
        unsigned long long available = mscUnknown;
        if (mContentLength != mscUnknown)
            available = mContentLength > first ? mContentLength - first : 0;
        if (!mStopAtLimit && available != mscUnknown && available > mLimit)
            return refuse(overLimit(available));
        reserve(available);
        return true;
    }

    // The write callback's work: how many bytes were taken; fewer stops the transfer.
    size_t receive(const char* data, size_t size)
    {
        if (isCancelled() || (!mBodyStarted && !startBody()))
            return 0;
        const size_t skipped = static_cast<size_t>(std::min<unsigned long long>(mSkip, size));
        mSkip -= skipped;
        const size_t kept = size - skipped;
        if (kept == 0)
            return size;
        const unsigned long long room = mLimit - mWritten;
        if (kept > room) {
            if (!mStopAtLimit) {
                refuse(mExpected != mscUnknown ? "the answer carries more bytes than the range it names, " +
                                                     rangeText(mRangeFirst, mRangeLast)
                                               : overLimit(mscUnknown));
                return 0;
            }
            store(data + skipped, room);
            mComplete = true;
            return 0;
        }
        store(data + skipped, kept);
        if (mStopAtLimit && mWritten == mLimit) {
            // The rest of the resource is not wanted: the transfer stops here.
            mComplete = true;
            return 0;
        }
        return size;
    }

    // The header callback's work: the status line and the headers that say what the body holds.
    size_t readHeader(const char* line, size_t size)
    {
        if (isCancelled())
            return 0;
        const char* end = line + size;
        if (hasName(line, size, "http/")) {
            startAnswer();
            const char* text = static_cast<const char*>(std::memchr(line, ' ', size));
            unsigned long long status = 0;
            if (text) {
                skipBlanks(text, end);
                if (readNumber(text, end, status) && status < 1000)
                    mStatus = static_cast<long>(status);
            }
            return size;
        }
        // Trailers after the body change nothing.
        if (mBodyStarted)
            return size;
        if (hasName(line, size, "content-range:")) {
            mHasContentRange = parseContentRange(line + 14, end, mRangeFirst, mRangeLast, mRangeTotal);
        } else if (hasName(line, size, "content-length:")) {
            const char* text = line + 15;
            skipBlanks(text, end);
            unsigned long long length = 0;
            mContentLength = readNumber(text, end, length) && atLineEnd(text, end) ? length : mscUnknown;
        }
        return size;
    }

    // Exceptions must not unwind through the transfer library's C frames: the transfer stops and the load
    // fails instead.
    static size_t write(char* data, size_t size, size_t count, void* user) noexcept
    {
        auto* state = static_cast<State*>(user);
        try {
            return state->receive(data, size * count);
        } catch (const std::bad_alloc&) {
            state->mCallbackFailure = "not enough memory for the answer";
        } catch (...) {
            state->mCallbackFailure = "the answer could not be stored";
        }
        return 0;
    }

    static size_t header(char* data, size_t size, size_t count, void* user) noexcept
    {
        auto* state = static_cast<State*>(user);
        try {
            return state->readHeader(data, size * count);
        } catch (...) {
            state->mCallbackFailure = "the answer's headers could not be read";
        }
        return 0;
    }

    // After a transfer that ran to its end: whether the body held what was asked. False with the reason in
    // mFailure, or with none for an answer that is not a success.
    bool checkAnswer()
    {
        if (mStatus < 200 || mStatus >= 300)
            return false;
        if (mRequest.mHead)
            return true;
        if (!mBodyStarted && !startBody())
            return false;
        if (mExpected != mscUnknown && mWritten != mExpected)
            return refuse("the answer ended after " + std::to_string(mWritten) + " of the " +
                          std::to_string(mExpected) + " bytes of its range");
        if (mRequest.mRanged && mExpected == mscUnknown && (mSkip > 0 || mWritten == 0))
            return refuse("the resource ends before byte " + std::to_string(mRequest.mFirst));
        return true;
    }

    // The outcome of a finished transfer, decided here alone: eLoaded, eLoadCancelled, or eLoadFailed with
    // the reason (empty for an answer that is not a success). The answer is checked before any refusal is
    // read, as the check itself may refuse it.
    int judge(CURLcode code, std::string& reason)
    {
        if (consumeCancel())
            return eLoadCancelled;
        if (mCallbackFailure) {
            reason = mCallbackFailure;
            return eLoadFailed;
        }
        const bool accepted = mFailure.empty() && (mComplete || (code == CURLE_OK && checkAnswer()));
        if (accepted)
            return eLoaded;
        if (!mFailure.empty())
            reason = mFailure;
        else if (code != CURLE_OK && !mStatusRefused)
            reason.assign(mErrorText, strnlen(mErrorText, sizeof mErrorText));
        return eLoadFailed;
    }

    // eLoaded, eLoadFailed or eLoadCancelled.
    int perform(const std::string& url, const Request& request, QxDataBuffer& buffer)
    {
        std::memset(mErrorText, 0, sizeof mErrorText);
        mRequest = request;
        startAnswer();
        mFailure.clear();
        mCallbackFailure = nullptr;
        if (consumeCancel())
            return eLoadCancelled;
        const std::string range = request.mRanged ? rangeText(request.mFirst, request.last()) : std::string();
        curl_easy_setopt(mHandle, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
        curl_easy_setopt(mHandle, CURLOPT_URL, url.c_str());
        const CURLcode code = curl_easy_perform(mHandle);
        curl_easy_setopt(mHandle, CURLOPT_RANGE, nullptr);
        long status = 0;
        curl_easy_getinfo(mHandle, CURLINFO_RESPONSE_CODE, &status);
        if (status != 0)
            mStatus = status;

        std::string reason;
        const int result = judge(code, reason);
        // An HTTP error status leaves the reason empty: nothing of an error page is kept.
        if (result == eLoadFailed) {
            buffer.copyData(reason.data(), static_cast<unsigned>(reason.size()));
        } else if (mWritten == 0) {
            buffer.copyData(nullptr, 0);
        } else {
            // Handed over without a copy, which would hold the answer twice at the largest moment.
            handOver(buffer);
        }
        startAnswer();
        return result;
    }
};

void QxHttpAccessor::globalInit()
{
    platform::CurlSetup::acquireLibrary();
}

void QxHttpAccessor::globalCleanup()
{
    platform::CurlSetup::releaseLibrary();
}

QxHttpAccessor::QxHttpAccessor() : mState(std::make_unique<State>())
{
    CURL* handle = curl_easy_init();
    mState->mHandle = handle;
    if (!handle)
        return;
    // The program's shared rules (protocols, certificate checks, redirects, no signals); the whole transfer,
    // not only a stall, is bounded here, as a load thread must not hang on one resource.
    platform::CurlSetup::Policy policy;
    policy.mConnectTimeoutSeconds = mscTimeoutSeconds;
    policy.mStallSeconds = 0;
    policy.mDeadlineSeconds = mscTimeoutSeconds;
    policy.mMaxRedirects = mscMaxRedirects;
    platform::CurlSetup::configure(handle, policy, mState->mErrorText);
    const std::string* agent = qxGetDevKitPlatformPath();
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent ? agent->c_str() : "");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &State::write);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &State::header);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, mState.get());
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, mState.get());
}

QxHttpAccessor::~QxHttpAccessor()
{
    if (mState->mHandle)
        curl_easy_cleanup(mState->mHandle);
}

int QxHttpAccessor::load(const std::string& path, QxDataBuffer& buffer)
{
    return load(path, -1, -1, buffer);
}

int QxHttpAccessor::load(const std::string& path, int offset, int length, QxDataBuffer& buffer)
{
    if (mState->consumeCancel())
        return eLoadCancelled;
    if (!mState->mHandle || offset < -1 || length < -1)
        return eLoadFailed;
    State::Request request;
    if (offset != -1 || length != -1) {
        if (length == 0) {
            buffer.copyData(nullptr, 0);
            return eLoaded;
        }
        request.mRanged = true;
        request.mFirst = offset < 0 ? 0 : static_cast<unsigned long long>(offset);
        if (length != -1)
            request.mLength = static_cast<unsigned long long>(length);
    }
    return mState->perform(path, request, buffer);
}

bool QxHttpAccessor::exists(const std::string& path)
{
    if (!mState->mHandle)
        return false;
    CURL* handle = mState->mHandle;
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    QxRefPtr<QxDataBuffer> ignored(new QxDataBuffer());
    State::Request request;
    request.mHead = true;
    const int result = mState->perform(path, request, *ignored);
    // Back to a plain GET for the next load of this handle.
    curl_easy_setopt(handle, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    return result == eLoaded;
}

void QxHttpAccessor::cancel()
{
    QxScopedLock lock(&mState->mMutex);
    mState->mCancelled = true;
}

void QxHttpAccessor::setMaxBodySize(unsigned bytes)
{
    mState->mMaxBodySize = std::max(bytes, 1u);
}

unsigned QxHttpAccessor::getMaxBodySize() const
{
    return mState->mMaxBodySize;
}
