#pragma once
#include <nlohmann/json_fwd.hpp>

// The "locationParams" section of the application parameters, whether the location tracker button is offered:
// "buttonAvailable" (false), each a bool (a number, or a text read as one) or its default. Shared, not copied.
class ZQRLocationParams
{
public:
    // `data` is the section; anything but an object reads as an empty one.
    explicit ZQRLocationParams(const nlohmann::json& data);

    bool getMButtonAvailable() const { return mButtonAvailable; }
    void setMButtonAvailable(bool value) { mButtonAvailable = value; }

private:
    bool mButtonAvailable;
};
