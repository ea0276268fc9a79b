#pragma once
#include <cstdint>
#include <optional>
#include <vector>

// The location tracking mode (ZQRLocationTrackingMode: 0 none, 1 custom, 2 follow) as the host sets it
// through the map view. Main thread only.
class ZQRLocationTrackingModeInterface
{
public:
    virtual ~ZQRLocationTrackingModeInterface() = default;

    virtual void setLocationTrackingMode(int64_t mode) = 0;
    // The modes the tracking button cycles through, in order.
    virtual void setLocationTrackingButtonToggleModes(const std::vector<int64_t>& modes) = 0;
    virtual int64_t getLocationTrackingMode() = 0;
    virtual std::optional<std::vector<int64_t>> getLocationTrackingButtonToggleModes() = 0;
};
