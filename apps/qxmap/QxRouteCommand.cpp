#include "QxRouteCommand.h"

#include "QxCommandOptions.h"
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

const char* maneuverText(int type)
{
    static const char* const texts[] = {"Continue",
                                        "Go straight",
                                        "Bear right",
                                        "Bear left",
                                        "Turn right",
                                        "Turn left",
                                        "Turn sharp right",
                                        "Turn sharp left",
                                        "Make a U-turn",
                                        "Make a U-turn",
                                        "Start",
                                        "Arrive",
                                        "Go up",
                                        "Go down",
                                        "Change to",
                                        "Change floor",
                                        "Destination reached"};
    return type >= 0 && type < int(std::size(texts)) ? texts[type] : "Continue";
}

std::string metres(double length)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(length < 10.0 ? 1 : 0) << length << " m";
    return text.str();
}

std::string seconds(double duration)
{
    const long total = std::lround(duration);
    std::ostringstream text;
    if (total >= 60)
        text << total / 60 << " min " << total % 60 << " s";
    else
        text << total << " s";
    return text.str();
}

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
    auto names = std::make_shared<std::map<std::string, std::string>>();
    map->getPOINames(*names);
    nameOf = [names](const std::string& placeID) {
        const auto found = names->find(placeID);
        return found != names->end() && !found->second.empty() ? found->second : placeID;
    };
    // A place by its ID, else by its exact name; several places of one name are refused.
    const auto resolve = [&](const std::string& place) {
        std::string id = names->count(place) ? place : std::string();
        if (id.empty()) {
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
        QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> node = solver->getRoutingNodeForPlaceID(id);
        if (!node)
            problem = "'" + place + "' is not linked to the map's footpaths";
        return node;
    };

    QxRoutingModule::QxIRouteRequestParameters request;
    request.mDestinationsOrder = QxRoutingModule::QxIRouteRequestParameters::eInOrder;
    request.mRequestType = fastest ? QxRoutingModule::QxIRouteRequestParameters::eFastest
                                   : QxRoutingModule::QxIRouteRequestParameters::eShortest;
    if (accessible)
        request.mExcludedAttributes.insert(QxRouteCommand::accessibleExclusions().begin(),
                                           QxRouteCommand::accessibleExclusions().end());
    request.mOrigin = resolve(from);
    if (!request.mOrigin)
        return nullptr;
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
    static const std::vector<std::string> msNames = {"stairway", "escalator"};
    return msNames;
}

bool QxRouteCommand::Arguments::parse(const std::vector<std::string>& arguments, std::string& error)
{
    const bool read = QxCommandOptions::read(
        arguments, {"--fastest", "--accessible"}, {"--from", "--to", "--bundle"},
        [&](const std::string& option, const std::string& value) {
            if (option == "--fastest")
                mFastest = true;
            else if (option == "--accessible")
                mAccessible = true;
            else if (option == "--from")
                mFrom = value;
            else if (option == "--to")
                mTo.push_back(value);
            else
                mBundle = value;
        },
        error);
    if (!read)
        return false;
    if (mFrom.empty() || mTo.empty()) {
        error = "--from PLACE and --to PLACE are required";
        return false;
    }
    return true;
}

int QxRouteCommand::run(std::ostream& out, std::ostream& err)
{
    const auto fail = [&err](const std::string& message) {
        err << "qxmap route: " << message << std::endl;
        return 1;
    };
    std::unique_ptr<QxApplication::QxIApplication> application(
        QxApplication::QxIApplication::createApplicationNOHEAD());
    QxEngine::QxIEngine* engine = application ? application->getEngine() : nullptr;
    if (!engine)
        return fail("the engine could not be started");
    const std::string config = mArguments.mBundle + "/qx_config.xml";
    if (!engine->getDatabase()->loadConfiguration(config, 0, "") || !engine->getDatabase()->selectDataset(0u))
        return fail(config + ": " + engine->getErrorString(engine->getLastError()));

    std::string problem;
    std::function<std::string(const std::string&)> nameOf;
    const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> found =
        computeRoute(*application, mArguments.mFrom, mArguments.mTo, mArguments.mFastest, mArguments.mAccessible,
                     nameOf, problem);
    const QxRoutingModule::QxIRoute* route = found.get();
    // A map database that did not load, or routing tables that were refused, are the bundle's fault: said
    // as such rather than as a route that does not exist.
    if (const std::string missing = QxLoadFailureSummary::describe(*engine); !missing.empty())
        return fail("part of the map did not load: " + missing);
    if (!problem.empty())
        return fail(problem);
    if (!route)
        return fail(std::string("no ") + (mArguments.mAccessible ? "accessible " : "") + "route from '" +
                    mArguments.mFrom + "' to the destination");

    out << (mArguments.mFastest ? "Fastest" : "Shortest") << (mArguments.mAccessible ? " accessible" : "")
        << " route: " << metres(route->getLength()) << ", " << seconds(route->getDuration()) << "\n";
    std::vector<std::string> destinations(mArguments.mTo.begin(), mArguments.mTo.end());
    int legNumber = 0;
    for (const QxRoutingModule::QxRouteLeg& leg : route->getLegs()) {
        const std::string& destination =
            leg.mIndex >= 0 && leg.mIndex < int(destinations.size()) ? destinations[leg.mIndex] : "?";
        out << "Leg " << ++legNumber << " to " << destination << ": " << metres(leg.mLength) << ", "
            << seconds(leg.mDuration) << ", " << leg.mSegments.size() << " points\n";
    }

    QxINavigationModule* navigation = application->getNavigationModule();
    if (!navigation)
        return 0;
    QxNavigationModule::QxINavigationRequestParameters asked;
    asked.mRoute = found;
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> made = navigation->computeNavigation(asked);
    if (!made)
        return 0;
    out << "Instructions:\n";
    for (uint32_t i = 0; i < made->getNumberOfInstructions(); ++i) {
        const QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction> step = made->getInstruction(i);
        if (!step)
            continue;
        // Each instruction is a stretch and what ends it: "after 31 m, turn left".
        std::string action = maneuverText(step->getManeuverType());
        if (step->getManeuverType() == eChangeModality) {
            const QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction> next =
                i + 1 < made->getNumberOfInstructions() ? made->getInstruction(i + 1) : nullptr;
            action += " " + (next ? next->getModality() : std::string("?"));
        }
        out << "  " << std::setw(2) << i + 1 << ". ";
        if (step->getLength() >= 0.05) {
            action[0] = char(std::tolower(static_cast<unsigned char>(action[0])));
            out << "After " << metres(step->getLength()) << " (" << step->getModality() << ", "
                << step->getLayerName() << "), ";
        }
        out << action;
        // An arrival names where it arrives: a route ends inside its place, where the nearest landmark may be
        // another place or none.
        const int32_t reached = step->getDestinationIndex();
        const QxManeuverType type = step->getManeuverType();
        const std::vector<QxNavigationModule::QxNearPlace> near = step->getNearPlaces();
        if ((type == eEnd || type == eWaypoint) && reached >= 0 && reached < int32_t(destinations.size()))
            out << " at " << destinations[size_t(reached)];
        else if (!near.empty())
            out << " near " << nameOf(near.front().mPlaceID);
        out << "\n";
    }
    return 0;
}

bool QxRouteCommand::drawRoute(QxApplication::QxIApplication& application, const std::string& from,
                               const std::string& to,
                               std::vector<QxEngine::QxRefPtr<QxEngine::QxReferenced>>& drawn, std::string& error)
{
    std::function<std::string(const std::string&)> nameOf;
    const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route =
        computeRoute(application, from, {to}, false, false, nameOf, error);
    if (!route) {
        if (error.empty())
            error = "no route from '" + from + "' to '" + to + "'";
        return false;
    }
    QxIRoutingModule* routing = application.getRoutingModule();
    QxEngine::QxIEngine* engine = application.getEngine();
    std::unique_ptr<QxIRouteConverter> converter =
        routing->getRouteConverterFactory()->create(QxRouteConverterFactory::e2D);
    std::vector<QxRoutingModule::QxIRouteGeometryDescriptor> stretches;
    converter->convert(route, stretches);
    QxEngine::QxInstanceFactory* factory = engine->getInstanceFactory();
    for (const QxRoutingModule::QxIRouteGeometryDescriptor& stretch : stretches) {
        QxEngine::QxRefPtr<QxEngine::QxLayer> layer = engine->getLayerManager()->editLayer(stretch.mLayerName);
        if (!layer)
            continue;
        for (const auto& line : stretch.mLines) {
            QxEngine::QxRefPtr<Qx3DModule::QxLine> made = factory->instantiate(line);
            if (made) {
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
    if (drawn.empty()) {
        error = "the route from '" + from + "' to '" + to + "' has nothing to draw";
        return false;
    }
    return true;
}
