#pragma once

#include "QxMapSource.h"

#include <iosfwd>
#include <string>
#include <vector>

// `qxmap session [--bundle DIR | --map-hash H --server URL] [--data-root DIR] [--size WxH] [--scale S]
// [--safe-area T,L,B,R] [--out-dir DIR] (STEP... | --script FILE)`: one public map view in a window of the
// given size, scale and safe area, loaded at once and driven through the steps in order, as a user and an
// application would. It prints every state the view enters ("state N NAME"), every loading error
// ("error: TEXT") and every call of the host's listeners ("listener NAME [ARGUMENTS]"). Steps:
//   wait                       runs until the map or the error state (of the latest load)
//   screenshot NAME            writes what the window shows to OUT-DIR/NAME.png
//   tap X Y                    a finger down and up at the point of the window (in points)
//   appearance light|dark      switches the system's appearance
//   unload, load               unloads the map; loads it again
// Sees only the public map view and the platform layer. Main thread only.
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
        std::vector<Step> mSteps;

        // Reads the arguments that follow the command's name; false with the reason for an unknown option or
        // step, a step without its arguments, a bad number, an unreadable script or an incomplete map source.
        // Without a map source the bundle given beforehand (the default) stays.
        bool parse(const std::vector<std::string>& arguments, std::string& error);
    };

    // Steps from words in order (the command line, or a script's words); false with the reason.
    static bool parseSteps(const std::vector<std::string>& words, std::vector<Step>& steps, std::string& error);
    // A script: the words of every line, a "#" starting a comment to the end of its line.
    static bool parseScript(const std::string& text, std::vector<Step>& steps, std::string& error);

    // How long a wait may take, a download included.
    static constexpr int mscTimeoutSeconds = 120;

    explicit QxSessionCommand(const Arguments& arguments) : mArguments(arguments) {}

    // 0 when every step succeeded; 1 at the first that failed (a wait that ended in the error state or timed
    // out, a screenshot that could not be written, a tap that no view took), its reason to `err`.
    int run(std::ostream& out, std::ostream& err);

private:
    Arguments mArguments;
};
