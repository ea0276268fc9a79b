#pragma once
#include <nlohmann/json_fwd.hpp>

// The "navigationParams" section of the application parameters, whether the navigation view and its options button
// are offered: "navigationViewAvailable" (true), "optionsButtonAvailable" (true), each a bool (a number, or a text
// read as one) or its default. Shared, not copied.
class ZQRNavigationParams
{
public:
    // `data` is the section; anything but an object reads as an empty one.
    explicit ZQRNavigationParams(const nlohmann::json& data);

    bool getMNavigationViewAvailable() const { return mNavigationViewAvailable; }
    void setMNavigationViewAvailable(bool value) { mNavigationViewAvailable = value; }
    bool getMOptionsButtonAvailable() const { return mOptionsButtonAvailable; }
    void setMOptionsButtonAvailable(bool value) { mOptionsButtonAvailable = value; }

private:
    bool mNavigationViewAvailable;
    bool mOptionsButtonAvailable;
};
