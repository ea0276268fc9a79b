#pragma once

#include "QxMapSource.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// `qxmap places [--near PLACE [--radius METRES] [--same-floor]] [--bundle DIR]`: loads a map through a public
// map view and lists its places through the view's place interface. Without --near: every place that has
// place data, in the map's order, as "ID<tab>NAME<tab>CATEGORIES" (categories comma-separated). With --near:
// the places reached from that place by a route shorter than the radius (any length without one), by
// increasing route length (queryPlacesWithFilter), as "LENGTH m<tab>ID<tab>NAME"; --same-floor keeps those on
// the place's floor only. Sees only the public map view and the platform layer. Main thread only.
class QxPlacesCommand
{
public:
    struct Arguments
    {
        QxMapSource mSource;
        std::optional<std::string> mNear;
        std::optional<double> mRadius;
        bool mSameFloor = false;

        // Reads the arguments that follow the command's name; false with the reason for an unknown option, an
        // option without its value, a radius that is not a number of metres of at least 0, or --radius or
        // --same-floor without --near.
        bool parse(const std::vector<std::string>& arguments, std::string& error);
    };

    // How long loading the map, and then the query, may take.
    static constexpr int mscTimeoutSeconds = 120;

    explicit QxPlacesCommand(const Arguments& arguments) : mArguments(arguments) {}

    // 0 listed, 1 the map did not load, the place is unknown or no answer came (the reason to `err`).
    int run(std::ostream& out, std::ostream& err);

private:
    Arguments mArguments;
};
