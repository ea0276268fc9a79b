#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The states of the map view's user interface, their numbers and their names in the state machine's
// description. Names are matched exactly (case-sensitive). eUnknown stands before the start, for a name that
// is not a state and for "no transition"; the name "unknown" maps to it like any other name.
class ZQRStateClass
{
public:
    enum State : int64_t
    {
        eUpdateBundle = 0,
        eLoadMap = 1,
        eLoadParameters = 2,
        eLoadPlaceData = 3,
        eSelectDataset = 4,
        eMap = 5,
        ePlaceInfo = 6,
        eLocatePlace = 7,
        eRouteSetup = 8,
        eRoute = 9,
        eError = 10,
        eUnknown = 11
    };

    ZQRStateClass() = delete;

    // State number (0 to 11) -> name.
    static const std::map<int64_t, std::string>& stateDisplayNames();
    // The state's name; none for a number outside 0 to 11.
    static std::optional<std::string> toStringForState(int64_t state);
    // The number of the state with exactly that name; eUnknown when none has it.
    static int64_t toStateForString(std::string_view name);
};
