#include "application/loading/QxHttpAccessor.h"

#include "foundation/QxApplicationPaths.h"
#include "foundation/QxDataBuffer.h"
#include "foundation/QxMutex.h"
#include "foundation/QxRefPtr.h"
#include "foundation/QxScopedLock.h"

#include <curl/curl.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr long mscTimeoutSeconds = 10;
constexpr long mscMaxRedirects = 5;
constexpr char mscProtocols[] = "http,https";
} // namespace

struct QxHttpAccessor::State
{
    CURL* mHandle = nullptr;
    // The bytes of the transfer in progress; they reach the caller's buffer when it ends.
    std::vector<unsigned char> mReceived;
    char mErrorText[CURL_ERROR_SIZE] = {};
    QxMutex mMutex;
    bool mCancelled = false;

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

    static size_t write(char* data, size_t size, size_t count, void* user)
    {
        auto* state = static_cast<State*>(user);
        const size_t bytes = size * count;
        // A short count aborts the transfer: on cancellation, and before the body outgrows a data buffer.
        if (state->isCancelled() || bytes > UINT_MAX - state->mReceived.size())
            return 0;
        state->mReceived.insert(state->mReceived.end(), data, data + bytes);
        return bytes;
    }

    static size_t header(char*, size_t size, size_t count, void* user)
    {
        return static_cast<State*>(user)->isCancelled() ? 0 : size * count;
    }

    // eLoaded, eLoadFailed or eLoadCancelled. `ranged`: a partial answer (206) is required unless
    // `wholeAnswers` allows the whole body too.
    int perform(const std::string& url, const std::string& range, bool wholeAnswers, QxDataBuffer& buffer)
    {
        std::memset(mErrorText, 0, sizeof mErrorText);
        mReceived.clear();
        if (consumeCancel())
            return eLoadCancelled;
        curl_easy_setopt(mHandle, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
        curl_easy_setopt(mHandle, CURLOPT_URL, url.c_str());
        const CURLcode code = curl_easy_perform(mHandle);
        curl_easy_setopt(mHandle, CURLOPT_RANGE, nullptr);
        int result = eLoadFailed;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(mHandle, CURLINFO_RESPONSE_CODE, &status);
            const bool partial = status == 206;
            const bool whole = status >= 200 && status < 300 && status != 206;
            if (range.empty() ? whole : (partial || (whole && wholeAnswers)))
                result = eLoaded;
        }
        if (consumeCancel()) {
            buffer.copyData(mReceived.data(), unsigned(mReceived.size()));
            result = eLoadCancelled;
        } else if (result == eLoaded) {
            buffer.copyData(mReceived.data(), unsigned(mReceived.size()));
        } else {
            buffer.copyData(mErrorText, unsigned(strnlen(mErrorText, sizeof mErrorText)));
        }
        mReceived.clear();
        mReceived.shrink_to_fit();
        return result;
    }
};

void QxHttpAccessor::globalInit()
{
    curl_global_init(CURL_GLOBAL_ALL);
}

void QxHttpAccessor::globalCleanup()
{
    curl_global_cleanup();
}

QxHttpAccessor::QxHttpAccessor() : mState(std::make_unique<State>())
{
    CURL* handle = curl_easy_init();
    mState->mHandle = handle;
    if (!handle)
        return;
    const std::string* agent = qxGetDevKitPlatformPath();
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent ? agent->c_str() : "");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &State::write);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &State::header);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, mscTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, mscTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, mState.get());
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, mState.get());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, mState->mErrorText);
    // Load threads must not receive the signals the transfer library would use for its time-outs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, mscProtocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, mscProtocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, mscMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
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
    std::string range;
    if (offset != -1 || length != -1) {
        const long long first = offset < 0 ? 0 : offset;
        if (length == 0) {
            buffer.copyData(nullptr, 0);
            return eLoaded;
        }
        range = std::to_string(first) + "-";
        if (length != -1)
            range += std::to_string(first + length - 1);
    }
    return mState->perform(path, range, offset <= 0 && length == -1, buffer);
}

bool QxHttpAccessor::exists(const std::string& path)
{
    if (!mState->mHandle)
        return false;
    CURL* handle = mState->mHandle;
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    QxRefPtr<QxDataBuffer> ignored(new QxDataBuffer());
    const int result = mState->perform(path, std::string(), false, *ignored);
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
