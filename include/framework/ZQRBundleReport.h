#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {
struct Notification;
}

// What a map view's bundle selection announced, for a host that watches the map view's notifications in
// the platform's default centre: "BundleReady" (the chosen copy is ready), "LoadCustomData" (the chosen copy
// carries custom data, which is loaded before it is ready) and "Error" (no copy can be shown; the user-facing
// text). The access code is left out: it is never shown.
struct ZQRBundleReport
{
    std::string mEvent;
    // The map hash, or the map path of a shipped map.
    std::string mBundleID;
    // The folder of the bundle.
    std::string mBundlePath;
    // The chosen copy's descriptor: its fields as a JSON object ("name", "timestamp", "sdk_type",
    // "sdk_version", "sdk_min_version", "zip_file", "customData_hash"), and its timestamp.
    std::string mDescriptor;
    int64_t mTimestamp = 0;
    // The text of an "Error".
    std::string mErrorText;

    // The report of one of the three notifications; none for any other notification. Main thread.
    static std::optional<ZQRBundleReport> fromNotification(const platform::Notification& notification);
    // The map's copy in the SDK's cache as the next selection would find it (event "", the map hash, the
    // cache folder, its valid descriptor); none when no valid copy is cached. Changes nothing. Any thread.
    static std::optional<ZQRBundleReport> cachedCopy(const std::string& mapHash);
};
