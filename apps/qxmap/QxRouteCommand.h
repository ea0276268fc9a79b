#pragma once

#include "foundation/QxReferenced.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace QxApplication {
class QxIApplication;
}

// The engine's own route between two places of a loaded bundle, drawn by `qxmap render --route` (the route
// command asks the public map view instead: QxRouteQuery). A place is named by its ID or its exact name.
// Main thread only.
class QxRouteCommand
{
public:
    // The attributes an accessible route leaves out.
    static const std::vector<std::string>& accessibleExclusions();

    // Why the bundle's map (the folder of its qx_config.xml) does not load whole in a bare engine: its
    // configuration, or the parts that were refused (a map database, its routing graph); empty when it does.
    // A route that fails is explained by it before its own failure text.
    static std::string describeLoadFailures(const std::string& bundle);

    // Draws the shortest route between two places on the map of an application whose bundle is loaded:
    // the route converter's ribbons and end markers, in the floors' layers. The map shows them while
    // `drawn` holds them. False with the reason in `error`.
    static bool drawRoute(QxApplication::QxIApplication& application, const std::string& from,
                          const std::string& to, std::vector<QxEngine::QxRefPtr<QxEngine::QxReferenced>>& drawn,
                          std::string& error);
};
