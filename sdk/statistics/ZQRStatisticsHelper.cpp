/*
 * Stores usage records and sends them in batches as a percent-encoded form with a keyed digest.
 * logData writes a record to the store and, when the cycle is idle, scheduleUpload starts a timer
 * that ends in sendData. sendData turns the stored rows into one request through buildUpload, and
 * completeUpload, back on the main loop, removes the acknowledged rows or purges old ones.
 * mSendingData spans the whole cycle from timer to reply, while mRequestInFlight covers the
 * request alone. Nothing restarts the cycle by itself after a reply: the next logged record or a
 * direct sendData does.
 */
#include "sdk/statistics/ZQRStatisticsHelper.h"

#include "framework/ZQRStatisticsEndpoint.h"
#include "platform/network/HttpTransport.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/storage/StatisticsStore.h"
#include "sdk/utilities/ZQRAccessors.h"
#include "sdk/utilities/ZQRCryptography.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <string_view>

namespace {

// Seconds since 1970, on the loops' clock (virtual in tests).
double wallSeconds()
{
    return std::chrono::duration<double>(platform::VirtualClock::wallNow().time_since_epoch()).count();
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // compare() clamps the count to the text's length, so a text shorter than the prefix is simply
    // unequal and needs no length check first.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// http only to this machine: what follows the scheme, up to the port, path, query or fragment.
bool isAcceptedURL(const std::string& url)
{
    if (startsWith(url, "https://"))
        return url.size() > 8;
    if (!startsWith(url, "http://"))
        return false;
    const std::string rest = url.substr(7);
    std::string host;
    if (startsWith(rest, "[")) {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos)
            return false;
        host = rest.substr(0, close + 1);
        // The end of the text counts as a '/', so a bare "[::1]" passes. For "[::1]:8080/x" the
        // bracket closes at index 4, the host is "[::1]" and the next character is ':'; "[::1]x"
        // is refused.
        const char next = close + 1 < rest.size() ? rest[close + 1] : '/';
        if (next != ':' && next != '/' && next != '?' && next != '#')
            return false;
    } else {
        host = rest.substr(0, rest.find_first_of(":/?#"));
    }
    // The comparison is exact, so neither "localhost.example" nor "LOCALHOST" is accepted.
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool isUnreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

std::size_t percentEncodedLength(std::string_view text)
{
    // A reserved byte grows from one character to three, hence 2 more for each: "a b" counts 3 + 2
    // = 5, the length of "a%20b". This must follow the same rule as writePercentEncoded, which
    // writes without a bounds check.
    std::size_t length = text.size();
    for (const char c : text)
        if (!isUnreserved(static_cast<unsigned char>(c)))
            length += 2;
    return length;
}

// Writes the encoding of `text` at `out`, which has room for percentEncodedLength(text) bytes; the end.
std::uint8_t* writePercentEncoded(std::uint8_t* out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            *out++ = byte;
        } else {
            *out++ = '%';
            *out++ = static_cast<std::uint8_t>(hex[byte >> 4]);
            *out++ = static_cast<std::uint8_t>(hex[byte & 0x0F]);
        }
    }
    return out;
}

// The form's bytes in one allocation of their exact size: the log of a large upload is megabytes.
platform::Bytes encodeFields(const std::vector<std::pair<std::string_view, std::string_view>>& fields)
{
    // Starts with the '&' separators, one fewer than the fields; the empty case is apart because
    // size() - 1 would wrap around. Two fields a=1 and b=2 give 1 + 3 + 3 = 7 bytes, "a=1&b=2".
    std::size_t length = fields.empty() ? 0 : fields.size() - 1;
    for (const auto& [name, value] : fields)
        length += percentEncodedLength(name) + 1 + percentEncodedLength(value);
    platform::Bytes form(length);
    std::uint8_t* out = form.data();
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (index > 0)
            *out++ = '&';
        out = writePercentEncoded(out, fields[index].first);
        *out++ = '=';
        out = writePercentEncoded(out, fields[index].second);
    }
    return form;
}

} // namespace

const std::shared_ptr<ZQRStatisticsHelper>& ZQRStatisticsHelper::sharedInstance()
{
    // Never destroyed: a completion may still arrive while the program exits.
    static const auto* instance =
        new std::shared_ptr<ZQRStatisticsHelper>(std::make_shared<ZQRStatisticsHelper>());
    return *instance;
}

ZQRStatisticsHelper::ZQRStatisticsHelper(std::shared_ptr<platform::StatisticsStore> store,
                                         platform::HttpTransport* transport)
    : mServerURL(ZQRStatisticsEndpoint::mscDefaultURL), mHashKey(ZQRStatisticsEndpoint::mscDefaultHashKey),
      mStore(std::move(store)), mTransport(transport)
{}

ZQRStatisticsHelper::~ZQRStatisticsHelper()
{
    // Zero stands for no timer; the timer's own callback and sendData both reset the id, so a
    // spent one is not removed here.
    if (mUploadTimer)
        platform::RunLoop::main().removeTimer(mUploadTimer);
}

bool ZQRStatisticsHelper::setServerURL(const std::string& url)
{
    if (!isAcceptedURL(url))
        return false;
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    mServerURL = url;
    return true;
}

std::string ZQRStatisticsHelper::getServerURL() const
{
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    return mServerURL;
}

bool ZQRStatisticsHelper::setHashKey(const std::string& key)
{
    if (key.empty())
        return false;
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    mHashKey = key;
    return true;
}

std::string ZQRStatisticsHelper::getHashKey() const
{
    std::lock_guard<std::mutex> lock(mSettingsMutex);
    return mHashKey;
}

std::shared_ptr<platform::StatisticsStore> ZQRStatisticsHelper::getStore()
{
    if (!mStore) {
        const std::string path = platform::StatisticsStore::defaultPath();
        // The failure is not remembered: mStore stays null and the next call asks for the path
        // again.
        if (path.empty())
            return nullptr;
        mStore = std::make_shared<platform::StatisticsStore>(path);
    }
    return mStore;
}

void ZQRStatisticsHelper::logData(const nlohmann::json& record)
{
    const std::shared_ptr<platform::StatisticsStore> store = getStore();
    if (!store)
        return;
    std::string data;
    try {
        data = record.dump();
    } catch (const nlohmann::json::exception&) {
        // Text that is not UTF-8; the purge removes the empty record.
        data = "{}";
    }
    // A record that was not stored starts no upload, since there may be nothing to send.
    if (!store->insert(data))
        return;
    if (!mSendingData)
        scheduleUpload();
}

void ZQRStatisticsHelper::scheduleUpload()
{
    // Set before the timer runs, so that further records logged during the wait do not each
    // schedule an upload of their own.
    mSendingData = true;
    // A weak reference lets the helper be destroyed while the timer waits. It is empty unless a
    // shared_ptr owns the helper, and then the callback does nothing.
    std::weak_ptr<ZQRStatisticsHelper> weak = weak_from_this();
    mUploadTimer =
        platform::RunLoop::main().postAfter(std::chrono::duration_cast<platform::RunLoop::Clock::duration>(
                                                std::chrono::duration<double>(mSendDelayInterval)),
                                            [weak] {
                                                if (const auto helper = weak.lock()) {
                                                    // The timer has fired, so its id is forgotten before
                                                    // sendData, which would otherwise try to remove it.
                                                    helper->mUploadTimer = 0;
                                                    helper->sendData();
                                                }
                                            });
}

ZQRStatisticsHelper::Upload
ZQRStatisticsHelper::buildUpload(const std::vector<platform::StatisticsStore::Row>& rows, const std::string& key,
                                 double timestamp)
{
    Upload upload;
    // Room for the brackets, the key and one separator per row, so appending needs no
    // reallocation. Two rows "{}" and a key of 3 characters reserve 2 + 3 + 3 + 3 = 11 for the 10
    // used.
    std::size_t length = 2 + key.size();
    for (const auto& row : rows)
        length += row.mData.size() + 1;
    std::string log;
    log.reserve(length);
    upload.mIds.reserve(rows.size());
    log.push_back('[');
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (index > 0)
            log.push_back(',');
        log += rows[index].mData;
        upload.mIds.push_back(rows[index].mId);
    }
    log.push_back(']');
    // The key joins the log only for the digest.
    log += key;
    // The digest covers the raw text, before percent-encoding: rows {"a":1} and {"b":2} are hashed
    // as [{"a":1},{"b":2}] with the key right behind.
    const std::string hash = ZQRCryptography::encryptX(log);
    // Cuts the key off again, so the form carries the digest but not the key.
    log.resize(log.size() - key.size());
    char time[64];
    std::snprintf(time, sizeof time, "%f", timestamp);
    // The fields are views into log, hash and time, which must live until encodeFields has copied
    // them.
    upload.mBody = encodeFields({{"log", log}, {"hash", hash}, {"compress", "false"}, {"sdk_timestamp", time}});
    return upload;
}

void ZQRStatisticsHelper::sendData()
{
    // One request at a time: a second one would carry the same rows.
    if (mRequestInFlight)
        return;
    // A direct call takes the place of the scheduled upload; left alone, the timer would start
    // another one.
    if (mUploadTimer) {
        platform::RunLoop::main().removeTimer(mUploadTimer);
        mUploadTimer = 0;
    }
    const std::shared_ptr<platform::StatisticsStore> store = getStore();
    std::vector<platform::StatisticsStore::Row> stored;
    if (store)
        stored = store->fetchAll();
    // Going idle here lets the next record schedule an upload again. A missing store ends up here
    // too.
    if (stored.empty()) {
        mSendingData = false;
        return;
    }
    Upload upload = buildUpload(stored, getHashKey(), wallSeconds());
    // Frees the rows' texts, which the form already holds, before the request goes out.
    stored.clear();
    mSentIds = std::move(upload.mIds);
    mSendingData = true;
    mRequestInFlight = true;

    platform::HttpRequest request;
    request.mMethod = platform::HttpRequest::ePost;
    request.mUrl = getServerURL();
    // The length is read before the next statement moves the body away.
    request.mHeaders = {{"Content-Length", std::to_string(upload.mBody.size())}, {"Content-Type", mscContentType}};
    request.mBody = std::move(upload.mBody);
    // The reply is a small JSON object; an endpoint that drips or floods its answer fails the upload.
    request.mMaxBodyBytes = 64 * 1024;
    request.mDeadlineSeconds = 120;
    request.mLowSpeedBytesPerSecond = 100;
    request.mLowSpeedSeconds = 30;
    std::weak_ptr<ZQRStatisticsHelper> weak = weak_from_this();
    // The shared transport is taken only now: a map view whose statistics stay off never starts it.
    platform::HttpTransport& transport = mTransport ? *mTransport : platform::HttpTransport::shared();
    // The reply is posted to the main loop because completeUpload changes state that has no lock.
    transport.send(std::move(request), [weak](platform::HttpResponse response) {
        platform::RunLoop::main().post([weak, response = std::move(response)] {
            if (const auto helper = weak.lock())
                helper->completeUpload(response);
        });
    });
}

void ZQRStatisticsHelper::completeUpload(const platform::HttpResponse& response)
{
    mSendingData = false;
    mRequestInFlight = false;
    // Takes the ids out on either outcome, so a later upload does not start with those of this
    // one.
    std::vector<std::int64_t> sent;
    sent.swap(mSentIds);
    if (!response.succeeded() || response.mStatus != 200) {
        mSendDelayInterval = mscDelayAfterFailure;
        deleteOldData();
        return;
    }
    mSendDelayInterval = mscDelayAfterSuccess;
    const nlohmann::json reply =
        nlohmann::json::parse(response.mBody.begin(), response.mBody.end(), nullptr, false);
    // A refused or unreadable reply keeps the rows for the next upload. The parser was told not to
    // throw: malformed text gives a discarded value, which is not an object.
    if (!reply.is_object() || ZQRAccessors::integerForKey(reply, "error", 0) >= 1)
        return;
    if (const std::shared_ptr<platform::StatisticsStore> store = getStore())
        store->remove(sent);
}

void ZQRStatisticsHelper::deleteOldData()
{
    const std::shared_ptr<platform::StatisticsStore> store = getStore();
    if (!store)
        return;
    // With the clock at 1000000 the limit is 1000000 - 604800 = 395200: a record stamped 395199
    // goes, one stamped 395200 stays.
    const double limit = wallSeconds() - static_cast<double>(mscMaxRecordAge);
    std::vector<std::int64_t> old;
    for (const platform::StatisticsStore::Row& row : store->fetchAll()) {
        const nlohmann::json record = nlohmann::json::parse(row.mData, nullptr, false);
        if (record.is_discarded() || ZQRAccessors::doubleForKey(record, "timestamp", 0.0) < limit)
            old.push_back(row.mId);
    }
    store->remove(old);
}
