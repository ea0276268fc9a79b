#pragma once
#include <string>

// Where the usage statistics of every map view in the process are uploaded, and the key mixed into each
// upload's "hash" (the endpoint holds the same key; the hash marks the upload's origin and protects
// nothing). Statistics are recorded only when the host switches them on (ZQRStatisticsInterface). Any thread;
// an upload takes the values of the moment it starts.
class ZQRStatisticsEndpoint
{
public:
    static constexpr const char* mscDefaultURL = "https://statistics.qxmap.example/stats/SDKStatLogger.php";
    // 21 characters.
    static constexpr const char* mscDefaultHashKey = "qxmap-statistics-2026";

    ZQRStatisticsEndpoint() = delete;

    // An https address, or an http one on this machine (127.0.0.1, [::1], localhost): the records hold the
    // user's locations and travel encrypted or not at all. Anything else is refused (false) and the address
    // stays as it was.
    static bool setURL(const std::string& url);
    static std::string getURL();
    // Empty is refused.
    static bool setHashKey(const std::string& key);
    static std::string getHashKey();
};
