#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// `qxmap bundle (--map-hash H --server URL | --map-path DIR) [--data-root DIR] [--accept-download |
// --refuse-download]`: runs a public map view through its bundle selection and prints the copy chosen
// ("cache", "asset" or "server"), its folder and its descriptor, or the selection's error text. The download
// prompt is answered by the options (refused when neither is given, as the platform's default does); the
// data root holds the SDK's caches, application support and user defaults (the user's folders without it).
// Sees only the public map view and the platform layer. Main thread only.
class QxBundleCommand
{
public:
    struct Arguments
    {
        std::string mMapHash;
        std::string mServer;
        std::string mMapPath;
        std::string mDataRoot;
        bool mAccept = false;
        bool mRefuse = false;

        // Reads the arguments that follow the command's name; false with the reason for an unknown option,
        // an option without its value, or a map source missing, incomplete or given both ways.
        bool parse(const std::vector<std::string>& arguments, std::string& error);
    };

    // How long a selection may take, downloads included.
    static constexpr int mscTimeoutSeconds = 120;

    explicit QxBundleCommand(const Arguments& arguments) : mArguments(arguments) {}

    // 0 a copy was chosen (printed to `out`), 1 the selection ended in its error (the text to `err`) or did
    // not end in time.
    int run(std::ostream& out, std::ostream& err);

private:
    Arguments mArguments;
};
