#pragma once
#include <nlohmann/json_fwd.hpp>

// The "locatePlaceParams" section of the application parameters, whether the locate-place (search) button is
// offered: "buttonAvailable" (true), each a bool (a number, or a text read as one) or its default. Shared, not
// copied.
class ZQRLocatePlaceParams
{
public:
    // `data` is the section; anything but an object reads as an empty one.
    explicit ZQRLocatePlaceParams(const nlohmann::json& data);

    bool getMButtonAvailable() const { return mButtonAvailable; }
    void setMButtonAvailable(bool value) { mButtonAvailable = value; }

private:
    bool mButtonAvailable;
};
