#pragma once
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Window;
}

// The session's selector steps, driving the SDK's building and floor selector as a user does: through the views
// it names ("zqr.selector...."), with synthetic taps and the platform's own calls. `advance` moves the session's
// clock on (the transitions and page moves run on it).
class QxSelectorSteps
{
public:
    // Seconds a transition or a page move is given to end.
    static constexpr double mscSettleSeconds = 0.5;

    // The reason the arguments are wrong (open|close, page N, floor BUILDING FLOOR); empty when right.
    static std::string check(const std::vector<std::string>& arguments);
    // Runs the step; the reason it cannot be done (the selector not on screen, not open, no such page or
    // floor), empty when done.
    static std::string run(platform::Window& window, const std::vector<std::string>& arguments,
                           const std::function<void(double seconds)>& advance);
};
