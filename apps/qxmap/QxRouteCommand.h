#pragma once

#include "foundation/QxReferenced.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace QxApplication {
class QxIApplication;
}

// `qxmap route --from PLACE --to PLACE [--to PLACE ...] [--fastest] [--accessible] [--bundle DIR]`: computes
// the route between places of a map bundle, visiting the destinations in the given order, and prints its
// legs and the navigation instructions along it. A place is named by its ID or its exact name. The
// shortest route is the default; accessible routes avoid stairs and escalators. No drawing: the engine
// runs without a display. Main thread only.
class QxRouteCommand
{
public:
    struct Arguments
    {
        std::string mFrom;
        std::vector<std::string> mTo;
        bool mFastest = false;
        bool mAccessible = false;
        std::string mBundle;

        // Reads the arguments that follow the command's name; false with the reason for an unknown option,
        // an option without its value, or no --from or --to.
        bool parse(const std::vector<std::string>& arguments, std::string& error);
    };

    // The attributes an accessible route leaves out.
    static const std::vector<std::string>& accessibleExclusions();

    explicit QxRouteCommand(const Arguments& arguments) : mArguments(arguments) {}

    // 0 printed, 1 no route (the reason goes to `err`).
    int run(std::ostream& out, std::ostream& err);

    // Draws the shortest route between two places on the map of an application whose bundle is loaded:
    // the route converter's ribbons and end markers, in the floors' layers. The map shows them while
    // `drawn` holds them. False with the reason in `error`.
    static bool drawRoute(QxApplication::QxIApplication& application, const std::string& from,
                          const std::string& to, std::vector<QxEngine::QxRefPtr<QxEngine::QxReferenced>>& drawn,
                          std::string& error);

private:
    Arguments mArguments;
};
