#pragma once
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Window;
}

// The session's `setup` steps on the SDK's route editor, driven as a user drives it: through the views it
// names ("zqr.routeSetup...."), with synthetic taps.
//   setup                    taps the shown place card's route button (the map view has no other way into the
//                            editor); with a location fed the route is computed from it at once and the editor
//                            opens only when that fails
//   setup add ROW TEXT       taps ROW (a row without a stop: the empty start or the add row), types TEXT into
//                            the search screen and picks the first place it lists
//   setup replace ROW TEXT   the same on a row that holds a stop
//   setup remove ROW         taps the row's remove button
//   setup optimise|accessible|start|back   taps that button
// `advance` moves the session's clock on: the searches, the route computations and the slides run on it.
class QxSetupSteps
{
public:
    // Seconds a tap is given for what it starts (a screen change, a computation, the rows' slides).
    static constexpr double mscSettleSeconds = 1.0;

    // The reason the arguments are wrong; empty when right.
    static std::string check(const std::vector<std::string>& arguments);
    // Runs the step and says what the editor shows now ("Kiosk > Cafe, Shoes | 3 min (120 m)"), or "closed"
    // once it has gone; the reason it cannot be done in `error`.
    static std::string run(platform::Window& window, const std::vector<std::string>& arguments,
                           const std::function<void(double seconds)>& advance, std::string& error);
};
