#pragma once

#include "QxMapSource.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// `qxmap session [--bundle DIR | --map-hash H --server URL] [--data-root DIR] [--size WxH] [--scale S]
// [--safe-area T,L,B,R] [--out-dir DIR] [--clock virtual|real] [--renderer gles2|vulkan]
// (STEP... | --script FILE)`: one public map view in a window of the given size, scale and safe area, loaded
// at once and driven through the steps in order, as a user and an application would. It prints every state
// the view enters ("state N NAME"), every loading error ("error: TEXT") and every call of the host's
// listeners ("listener NAME [ARGUMENTS]"). Steps:
//   wait                       runs until the map or the error state (of the latest load)
//   advance SECONDS            moves the clock on, running every frame, timer and animation due on the way
//   screenshot NAME            writes what the window shows now to OUT-DIR/NAME.png
//   tap X Y                    a finger down and up at the point of the window (in points)
//   drag X1 Y1 X2 Y2 [SECONDS] a finger down at the first point, moved a frame at a time in a straight line
//                              and lifted at the second, over that time (default mscDefaultDragSeconds)
//   appearance light|dark      switches the system's appearance
//   direction ltr|rtl          the application's layout direction; the views lay out again at once, leading
//                              and trailing edges on their new sides
//   explore BUILDING [FLOOR]   the map interface's scene update to the floor view of that building (of that
//                              floor when given)
//   global                     the scene update to the global view
//   camera [heading=DEGREES] [pitch=DEGREES] [target=PLACE]... [animated]
//                              a camera update through the map interface, animated or at once
//   select PLACE               the place's information (showPlaceInfo)
//   orientation N              the device turned to orientation N (0 unknown, 1 portrait, 2 upside down,
//                              3 landscape left, 4 landscape right, 5 face up, 6 face down)
//   heading DEGREES [magnetic] the device's compass reads that heading (from true north; from magnetic north
//                              alone with "magnetic", the true heading unknown)
//   authorize N                the user's location authorisation becomes N (0 not determined, 1 restricted,
//                              2 denied, 3 always, 4 when in use); a request for it prints "compass
//                              authorization requested"
//   unload, load               unloads the map; loads it again
//   card long|short|close      flicks the place card's title up or down (printing "card long" or "card short"
//                              for where it settles), or taps its close button
//   route-here                 taps the place card's route button
//   route FROM TO... [OPTIONS] a route through the compute-route interface, printed as `qxmap route` prints
//                              it (QxRouteQuery), or "route: " and the failure text
//
// Time: by default the run loop's virtual clock, which moves only as the steps move it: a wait advances it a
// frame (1/60 s) at a time whenever the loop has nothing to do, only as fast as the loading threads finish
// their work, and a screenshot after the same steps shows the same picture on any machine. --clock real
// runs on wall time instead. The renderer is the engine's back end for every engine view the map view makes
// (Vulkan draws offscreen, so that it can be read back). Sees only the public map view and the platform
// layer. Main thread only.
class QxSessionCommand
{
public:
    struct Step
    {
        std::string mName;
        std::vector<std::string> mArguments;
        bool operator==(const Step&) const = default;
    };

    struct Arguments
    {
        QxMapSource mSource;
        std::string mDataRoot;
        double mWidth = 390.0;
        double mHeight = 844.0;
        double mScale = 1.0;
        // Top, left, bottom, right, in points.
        double mSafeArea[4] = {0.0, 0.0, 0.0, 0.0};
        std::string mOutDir = ".";
        bool mVirtualClock = true;
        bool mVulkan = false;
        // Where usage statistics go, and the key of their hash (ZQRStatisticsEndpoint); empty: the defaults.
        std::string mStatisticsURL;
        std::string mStatisticsKey;
        std::vector<Step> mSteps;
        // The longest script read; a longer file is refused, as is anything but a regular file.
        std::uint64_t mMaxScriptBytes = mscDefaultMaxScriptBytes;

        // Reads the arguments that follow the command's name; false with the reason for an unknown option or
        // step, a step without its arguments, a bad number, an unreadable script or an incomplete map source.
        // Without a map source the bundle given beforehand (the default) stays.
        bool parse(const std::vector<std::string>& arguments, std::string& error);
    };

    // Steps from words in order (the command line, or a script's words); false with the reason.
    static bool parseSteps(const std::vector<std::string>& words, std::vector<Step>& steps, std::string& error);
    // A script: the words of every line, a "#" starting a comment to the end of its line.
    static bool parseScript(const std::string& text, std::vector<Step>& steps, std::string& error);

    // Far above any script of steps (a long one takes kilobytes).
    static constexpr std::uint64_t mscDefaultMaxScriptBytes = 4ull * 1024 * 1024;
    // How long a wait may take, a download included (wall time, whatever the clock).
    static constexpr int mscTimeoutSeconds = 120;
    static constexpr double mscDefaultDragSeconds = 0.5;
    // The error of a fed heading, degrees.
    static constexpr double mscHeadingAccuracy = 5.0;
    // A frame of the display link: the step by which a wait moves virtual time, and a drag its finger.
    static constexpr std::chrono::microseconds mscFrame{16667};
    // What a screenshot lets pass first on wall time, seconds: the display link draws the engine at a size
    // just given.
    static constexpr double mscScreenshotSettle = 0.2;
    // How far a card step flicks the card's title, points, and how long the card then takes to settle.
    static constexpr double mscCardDragPoints = 120.0;
    static constexpr double mscCardSettleSeconds = 0.5;
    // The longest advance or drag, seconds.
    static constexpr double mscLongestStep = 3600.0;

    explicit QxSessionCommand(const Arguments& arguments) : mArguments(arguments) {}

    // 0 when every step succeeded; 1 at the first that failed (a wait that ended in the error state or timed
    // out, a screenshot that could not be written, a tap or drag that no view took), or before loading when
    // the output folder cannot be made (with its parents) or written in, or without the chosen back end's
    // device, its reason to `err`.
    int run(std::ostream& out, std::ostream& err);

private:
    Arguments mArguments;
};
