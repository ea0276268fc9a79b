#pragma once
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// What usage statistics record: the "statisticsParams" section of the application parameters, "enabled"
// (false), "logLocation" (true), "logCamera" (false), "logInterest" (true) and "trackedPlaceIDs" (none), the
// places whose positions are logged. Bools also from numeric or "yes"/"true" texts; the list only from a list,
// keeping its texts. Shared by reference and changed in place by the statistics interface; main thread.
class ZQRStatisticsParams
{
public:
    // Every switch off, no tracked places.
    ZQRStatisticsParams() = default;
    // `data` is the section; anything but an object reads as an empty one, giving the defaults above.
    explicit ZQRStatisticsParams(const nlohmann::json& data);

    bool getMEnabled() const { return mEnabled; }
    void setMEnabled(bool enabled) { mEnabled = enabled; }
    bool getMLogLocation() const { return mLogLocation; }
    void setMLogLocation(bool log) { mLogLocation = log; }
    bool getMLogCamera() const { return mLogCamera; }
    void setMLogCamera(bool log) { mLogCamera = log; }
    bool getMLogInterest() const { return mLogInterest; }
    void setMLogInterest(bool log) { mLogInterest = log; }
    const std::vector<std::string>& getMTrackedPlaceIDs() const { return mTrackedPlaceIDs; }
    void setMTrackedPlaceIDs(std::vector<std::string> placeIDs) { mTrackedPlaceIDs = std::move(placeIDs); }

private:
    bool mEnabled = false;
    bool mLogLocation = false;
    bool mLogCamera = false;
    bool mLogInterest = false;
    std::vector<std::string> mTrackedPlaceIDs;
};
