#pragma once
#include <nlohmann/json_fwd.hpp>

// The "exploreParams" section of the application parameters: "pitch", the pitch in degrees of the
// default-pitch kind (-55 when absent or not a number or numeric text). Shared, not copied.
class ZQRExploreParams
{
public:
    static constexpr double mscDefaultPitch = -55.0;

    // `data` is the section; anything but an object reads as an empty one.
    explicit ZQRExploreParams(const nlohmann::json& data);

    double getMPitch() const { return mPitch; }
    void setMPitch(double pitch) { mPitch = pitch; }

private:
    double mPitch;
};
