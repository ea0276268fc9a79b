#pragma once

#include "QxMapSource.h"

#include <iosfwd>
#include <string>
#include <vector>

// `qxmap load [--bundle DIR | --map-hash H --server URL] [--data-root DIR]`: loads a map through a public map
// view as an application does (the map source set on the view, loadMap, the main loop run until the map or
// the error state) and prints every state the view enters and the text of every loading error. A map from
// the server is downloaded without asking. The data root holds the SDK's caches, application support and
// user defaults (the user's folders without it). Sees only the public map view and the platform layer. Main
// thread only.
class QxLoadCommand
{
public:
    struct Arguments
    {
        QxMapSource mSource;
        std::string mDataRoot;

        // Reads the arguments that follow the command's name; false with the reason for an unknown option, an
        // option without its value, or a map source incomplete or given both ways. Without a map source the
        // bundle given beforehand (the default) stays.
        bool parse(const std::vector<std::string>& arguments, std::string& error);
    };

    // How long a load may take, a download included.
    static constexpr int mscTimeoutSeconds = 120;

    explicit QxLoadCommand(const Arguments& arguments) : mArguments(arguments) {}

    // 0 the map state was reached, 1 the error state was reached (the last error's text to `err`) or neither
    // was within the timeout. States and errors are printed to `out` as they come: "state N NAME",
    // "error: TEXT".
    int run(std::ostream& out, std::ostream& err);

private:
    Arguments mArguments;
};
