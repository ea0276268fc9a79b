#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {
struct Notification;
}

// What a map view announced while it loads, for a host that watches the map view's notifications in the
// platform's default centre: "State" (the user interface entered a state: its number and name, and the
// state it left) and "Error" (a loading step failed: the user-facing text). States are numbered 0
// updateBundle, 1 loadMap, 2 loadParameters, 3 loadPlaceData, 4 selectDataset, 5 map ... 10 error.
struct ZQRLoadReport
{
    static constexpr int64_t mscMapState = 5;
    static constexpr int64_t mscErrorState = 10;

    std::string mEvent;
    int64_t mOldState = 0;
    int64_t mNewState = 0;
    // The name of the new state.
    std::string mStateName;
    // The text of an "Error".
    std::string mErrorText;

    // The report of a state or error notification; none for any other notification. Main thread.
    static std::optional<ZQRLoadReport> fromNotification(const platform::Notification& notification);
};
