#pragma once
#include "sdk/location/ZQRLocationUpdateAcceptanceStrategy.h"

#include <chrono>
#include <optional>

// Passes at most one update a second: an update more than mscMinimumInterval after the last accepted one. The
// interval is measured on the run loop's clock (monotonic; virtual in tests), never on the wall clock: a wall
// clock set back would otherwise block every update until it caught up again. The first update always passes.
class ZQRLocationUpdateAcceptanceFrequency : public ZQRLocationUpdateAcceptanceStrategy
{
public:
    // Exclusive: updates exactly this far apart are refused.
    static constexpr std::chrono::steady_clock::duration mscMinimumInterval = std::chrono::seconds(1);

    bool accept(const ZQRLocation& location) override;

private:
    // The run loop's time (platform::RunLoop::now) of the last accepted update; none before the first.
    std::optional<std::chrono::steady_clock::time_point> mAcceptedLocationUpdateTime;
};
