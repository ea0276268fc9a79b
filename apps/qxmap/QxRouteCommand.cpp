/*
 * Asks the engine's own routing solver for a route and turns its geometry into engine objects in
 * the map's layers. drawRoute is the way in: it has computeRoute resolve the places and solve,
 * converts the route into stretches, each tied to a layer by name, and hands the objects made from
 * them to the caller. It needs an application whose map is already loaded. describeLoadFailures
 * stands apart: it loads the bundle afresh in an application of its own to say what goes wrong.
 */
#include "QxRouteCommand.h"

#include "QxLoadFailureSummary.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "archive/QxInstanceFactory.h"
#include "map/QxIDatabase.h"
#include "map/QxIMapModule.h"
#include "objects/QxLine.h"
#include "objects/QxLineDescriptor.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationModule.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxIRoute.h"
#include "routing/QxIRouteConverter.h"
#include "routing/QxIRouteGeometryDescriptor.h"
#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingSolver.h"
#include "routing/QxRouteConverterFactory.h"
#include "routing/QxRouteLeg.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

namespace {

// The route between the places (IDs or exact names) on the loaded map, or null with the reason in `problem`
// when a place cannot be used; a route that does not exist leaves `problem` empty. `nameOf` then gives a
// place's name from its ID.
QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>
computeRoute(QxApplication::QxIApplication& application, const std::string& from,
             const std::vector<std::string>& to, bool fastest, bool accessible,
             std::function<std::string(const std::string&)>& nameOf, std::string& problem)
{
    QxIMapModule* map = application.getMapModule();
    QxIRoutingModule* routing = application.getRoutingModule();
    QxIRoutingSolver* solver = routing ? routing->getRoutingSolver() : nullptr;
    if (!map || !solver) {
        problem = "the bundle has no map database to route on";
        return nullptr;
    }
    // Shared because `nameOf` outlives this call: the function given to the caller holds its own
    // reference to the table. A place with an empty name, or one not in the table, is shown by its
    // ID.
    auto names = std::make_shared<std::map<std::string, std::string>>();
    map->getPOINames(*names);
    nameOf = [names](const std::string& placeID) {
        const auto found = names->find(placeID);
        return found != names->end() && !found->second.empty() ? found->second : placeID;
    };
    // A place by its ID, else by its exact name; several places of one name are refused.
    const auto resolve = [&](const std::string& place) {
        // An ID wins over a name: if one place has the ID "12" and another is named "12", the
        // first is taken.
        std::string id = names->count(place) ? place : std::string();
        if (id.empty()) {
            // The loop goes on after a match, since only a second match shows that the name is
            // ambiguous. Two places named "Cafe" are refused, not settled by their order in the
            // table.
            for (const auto& [placeID, name] : *names) {
                if (name != place)
                    continue;
                if (!id.empty()) {
                    problem = "more than one place is named '" + place + "': give its ID";
                    return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>();
                }
                id = placeID;
            }
        }
        if (id.empty()) {
            problem = "no place '" + place + "' in the map";
            return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>();
        }
        // A place can be in the name table and still have no routing node, which gets its own
        // message.
        QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> node = solver->getRoutingNodeForPlaceID(id);
        if (!node)
            problem = "'" + place + "' is not linked to the map's footpaths";
        return node;
    };

    // The destinations are visited in the order given, not rearranged for a shorter tour.
    QxRoutingModule::QxIRouteRequestParameters request;
    request.mDestinationsOrder = QxRoutingModule::QxIRouteRequestParameters::eInOrder;
    request.mRequestType = fastest ? QxRoutingModule::QxIRouteRequestParameters::eFastest
                                   : QxRoutingModule::QxIRouteRequestParameters::eShortest;
    // Both calls return the same static vector, so begin and end form a valid range.
    if (accessible)
        request.mExcludedAttributes.insert(QxRouteCommand::accessibleExclusions().begin(),
                                           QxRouteCommand::accessibleExclusions().end());
    request.mOrigin = resolve(from);
    if (!request.mOrigin)
        return nullptr;
    // Each destination is checked as soon as it is added. The first one that fails ends the work,
    // with the reason already in `problem`.
    for (const std::string& place : to) {
        request.mDestinations.push_back(resolve(place));
        if (!request.mDestinations.back())
            return nullptr;
    }
    return solver->computeRoute(request);
}

} // namespace

const std::vector<std::string>& QxRouteCommand::accessibleExclusions()
{
    // A function-local static, so the returned reference stays valid for later calls.
    static const std::vector<std::string> msNames = {"stairway", "escalator"};
    return msNames;
}

std::string QxRouteCommand::describeLoadFailures(const std::string& bundle)
{
    // This application belongs to the call alone and is destroyed on return, so the engine pointer
    // below must not be kept. The maps of other applications are not touched.
    std::unique_ptr<QxApplication::QxIApplication> application(
        QxApplication::QxIApplication::createApplicationNOHEAD());
    QxEngine::QxIEngine* engine = application ? application->getEngine() : nullptr;
    if (!engine)
        return "the engine could not be started";
    const std::string config = bundle + "/qx_config.xml";
    // The first dataset is selected only once the configuration has been read. When either step
    // fails, the engine's last error gives the text after the file's path.
    if (!engine->getDatabase()->loadConfiguration(config, 0, "") || !engine->getDatabase()->selectDataset(0u))
        return config + ": " + engine->getErrorString(engine->getLastError());
    // The routing graph loads with its solver.
    if (QxIRoutingModule* routing = application->getRoutingModule())
        routing->getRoutingSolver();
    // Asked last, after the solver has been fetched, so that a refused routing graph is counted
    // too.
    const std::string missing = QxLoadFailureSummary::describe(*engine);
    return missing.empty() ? std::string() : "part of the map did not load: " + missing;
}

bool QxRouteCommand::drawRoute(QxApplication::QxIApplication& application, const std::string& from,
                               const std::string& to,
                               std::vector<QxEngine::QxRefPtr<QxEngine::QxReferenced>>& drawn, std::string& error)
{
    // computeRoute writes the reason for an unusable place straight into `error`; the two false
    // arguments ask for the shortest route with no attributes excluded.
    std::function<std::string(const std::string&)> nameOf;
    const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route =
        computeRoute(application, from, {to}, false, false, nameOf, error);
    if (!route) {
        // An `error` that is still empty means both places were found but no route joins them. The
        // caller must therefore pass it in empty, or old text would stand in for this message.
        if (error.empty())
            error = "no route from '" + from + "' to '" + to + "'";
        return false;
    }
    // Needs no null check: computeRoute returns a route only when the application has a routing
    // module with a solver.
    QxIRoutingModule* routing = application.getRoutingModule();
    QxEngine::QxIEngine* engine = application.getEngine();
    std::unique_ptr<QxIRouteConverter> converter =
        routing->getRouteConverterFactory()->create(QxRouteConverterFactory::e2D);
    std::vector<QxRoutingModule::QxIRouteGeometryDescriptor> stretches;
    converter->convert(route, stretches);
    QxEngine::QxInstanceFactory* factory = engine->getInstanceFactory();
    for (const QxRoutingModule::QxIRouteGeometryDescriptor& stretch : stretches) {
        // A stretch whose layer is not found is passed over, and the rest of the route is still
        // drawn.
        QxEngine::QxRefPtr<QxEngine::QxLayer> layer = engine->getLayerManager()->editLayer(stretch.mLayerName);
        if (!layer)
            continue;
        for (const auto& line : stretch.mLines) {
            QxEngine::QxRefPtr<Qx3DModule::QxLine> made = factory->instantiate(line);
            if (made) {
                // The object is put in its floor's layer first and then kept in `drawn`. That
                // reference is what holds it once `made` goes out of scope at the end of the pass.
                made->setLayer(layer, false);
                drawn.push_back(made);
            }
        }
        for (const auto& point : stretch.mPoints) {
            // The converter's end markers come without a look of their own, which is the host's to give;
            // this program draws the ribbons alone.
            if (point->mMarkers.empty())
                continue;
            QxEngine::QxRefPtr<Qx3DModule::QxPoint> made = factory->instantiate(point);
            if (made) {
                made->setLayer(layer, false);
                drawn.push_back(made);
            }
        }
    }
    // This looks at the whole vector, so it detects a route with nothing to show only if `drawn`
    // was empty on entry.
    if (drawn.empty()) {
        error = "the route from '" + from + "' to '" + to + "' has nothing to draw";
        return false;
    }
    return true;
}
