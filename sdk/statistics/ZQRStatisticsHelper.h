#pragma once
#include "platform/runtime/Bytes.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/StatisticsStore.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class HttpTransport;
struct HttpResponse;
} // namespace platform

// Keeps the usage records in the statistics store and uploads them in batches to the statistics endpoint.
// One object serves the process (sharedInstance); tests make their own with a store and a transport of their
// choice.
//
// The cycle: the first record stored while no upload is pending schedules one, mSendDelayInterval seconds
// later (60 s, or 900 s after a failed upload); it sends every stored record as one form POST and remembers
// the ids of the rows it sent. An acknowledgement (status 200 and a JSON object whose "error" is below 1)
// deletes exactly those rows: records stored while the request was under way go with the next upload. A
// failure keeps the rows and purges those older than seven days (or unreadable). Records stored meanwhile
// only join the store.
//
// The "hash" field is the SHA-1 of the "log" text followed by a key shared with the endpoint: it tells the
// endpoint the upload's origin and is obfuscation, not protection; nothing else may rely on it.
//
// Threads: every operation, the upload's completion included, runs on the main loop (the transport's
// completion is handed back to it), so the upload state needs no lock. The endpoint and its key may be set
// from any thread; an upload takes the values of the moment it starts.
class ZQRStatisticsHelper : public std::enable_shared_from_this<ZQRStatisticsHelper>
{
public:
    static constexpr double mscDelayAfterSuccess = 60.0;
    static constexpr double mscDelayAfterFailure = 900.0;
    // Seconds: records older than this are dropped after a failed upload.
    static constexpr std::int64_t mscMaxRecordAge = 604800;
    // The exact Content-Type of the upload (the endpoint expects this text as it stands).
    static constexpr const char* mscContentType = "application/x-www-form-urlencoded charset=utf-8";

    // What one upload sends: the form's body and the ids of the rows it holds.
    struct Upload
    {
        platform::Bytes mBody;
        std::vector<std::int64_t> mIds;
    };

    // The process's helper, made at the first call (from any thread, exactly once) with the default store
    // ("ZQRStatistic.bin" in the documents folder, opened at the first record) and the shared transport.
    static const std::shared_ptr<ZQRStatisticsHelper>& sharedInstance();

    // A null store: the default file, opened when first needed. A null transport: the shared one.
    explicit ZQRStatisticsHelper(std::shared_ptr<platform::StatisticsStore> store = nullptr,
                                 platform::HttpTransport* transport = nullptr);
    ZQRStatisticsHelper(const ZQRStatisticsHelper&) = delete;
    ZQRStatisticsHelper& operator=(const ZQRStatisticsHelper&) = delete;
    // A scheduled upload is dropped; one under way completes into nothing.
    ~ZQRStatisticsHelper();

    // The endpoint's address: https, or http to this machine only (127.0.0.1, ::1, localhost), since the
    // records hold the user's locations. Another address is refused (false) and the old one stays.
    bool setServerURL(const std::string& url);
    std::string getServerURL() const;
    // The key mixed into "hash"; the endpoint holds the same. Empty is refused.
    bool setHashKey(const std::string& key);
    std::string getHashKey() const;

    // Stores the record as compact JSON text ("{}" when it cannot be serialised) and schedules an upload
    // when none is pending. Main loop.
    void logData(const nlohmann::json& record);
    // Uploads every stored record now, in place of the upload scheduled; with none, the cycle goes idle.
    // Nothing while a request is under way. Main loop.
    void sendData();
    // Deletes the records older than seven days at the time of the call (by their "timestamp"; absent counts
    // as 0) and those that are not JSON. Main loop.
    void deleteOldData();

    bool isSendingData() const { return mSendingData; }
    double getSendDelayInterval() const { return mSendDelayInterval; }
    // The store, opened on first use; null when there is no documents folder to keep it in.
    std::shared_ptr<platform::StatisticsStore> getStore();

    // The upload of these rows, a form of four fields: "log", "[" + the rows' texts joined by "," + "]"; "hash",
    // the SHA-1 of "log" and the key; "compress", "false"; "sdk_timestamp", the time formatted with "%f". Names
    // and values are percent-encoded (everything but letters, digits and "-._~"), pairs joined by "&".
    static Upload buildUpload(const std::vector<platform::StatisticsStore::Row>& rows, const std::string& key,
                              double timestamp);

private:
    void scheduleUpload();
    void completeUpload(const platform::HttpResponse& response);

    mutable std::mutex mSettingsMutex;
    std::string mServerURL;
    std::string mHashKey;
    std::shared_ptr<platform::StatisticsStore> mStore;
    // Null: the shared one, when the first upload goes.
    platform::HttpTransport* mTransport;
    // Main loop only, from here on.
    bool mSendingData = false;
    double mSendDelayInterval = mscDelayAfterSuccess;
    platform::RunLoop::TimerId mUploadTimer = 0;
    bool mRequestInFlight = false;
    // The rows the upload under way holds; only these are deleted when it is acknowledged.
    std::vector<std::int64_t> mSentIds;
};
