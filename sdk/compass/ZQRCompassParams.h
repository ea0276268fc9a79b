#pragma once
#include <nlohmann/json_fwd.hpp>

// The "compassParams" section of the application parameters, whether the compass is shown: "enabled" (false), each
// a bool (a number, or a text read as one) or its default. Shared, not copied.
class ZQRCompassParams
{
public:
    // `data` is the section; anything but an object reads as an empty one.
    explicit ZQRCompassParams(const nlohmann::json& data);

    bool getMEnabled() const { return mEnabled; }
    void setMEnabled(bool value) { mEnabled = value; }

private:
    bool mEnabled;
};
