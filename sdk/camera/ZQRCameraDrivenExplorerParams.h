#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>

// The "cameraDrivenExplorer" section of the application parameters: "enabled" (true by default) and
// "distanceThreshold" in metres (0 by default; a number is truncated, a text gives its leading integer,
// anything else 0). Shared, not copied.
class ZQRCameraDrivenExplorerParams
{
public:
    // `data` is the section; anything but an object reads as an empty one.
    explicit ZQRCameraDrivenExplorerParams(const nlohmann::json& data);

    bool getMEnabled() const { return mEnabled; }
    void setMEnabled(bool enabled) { mEnabled = enabled; }
    int32_t getMDistanceThreshold() const { return mDistanceThreshold; }
    void setMDistanceThreshold(int32_t threshold) { mDistanceThreshold = threshold; }

private:
    bool mEnabled;
    int32_t mDistanceThreshold;
};
