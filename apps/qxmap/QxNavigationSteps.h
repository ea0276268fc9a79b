#pragma once
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Window;
}

// The session's steps on the SDK's navigation view, driven as a user drives it: through the views it names
// ("zqr.navigation...."), with synthetic taps. `instruction N` taps row N of the pulled-down list when it is in
// sight, or else the back or forward button until instruction N shows; `next` and `back` tap those buttons once;
// `list open|close` taps the drag bar when the list is not already so; `navigation` only reads what the view
// shows, the instruction and its text. `options` taps the route header's options button, which opens the route
// set-up view on the route shown. `advance` moves the session's clock on
// (the controller's answers and the slides run on it).
class QxNavigationSteps
{
public:
    // Seconds a page move or a slide of the list is given to end.
    static constexpr double mscSettleSeconds = 1.0;

    static bool isStep(const std::string& name);
    // The reason the arguments are wrong; empty when right.
    static std::string check(const std::string& name, const std::vector<std::string>& arguments);
    // Runs the step and says what it shows now ("instruction 3 of 12", "list open"); the reason it cannot be
    // done (no navigation view on screen, still preparing the route, no such instruction, the button hidden
    // at that end) in `error`.
    static std::string run(platform::Window& window, const std::string& name,
                           const std::vector<std::string>& arguments,
                           const std::function<void(double seconds)>& advance, std::string& error);
};
