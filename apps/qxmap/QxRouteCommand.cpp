#include "QxRouteCommand.h"

#include "application/QxApplicationImpl.h"
#include "application/QxIEngine.h"
#include "map/QxIDatabase.h"
#include "map/QxMapData.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapModuleImpl.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationModule.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingSolver.h"
#include "routing/QxRoute.h"

#include <cctype>
#include <cmath>
#include <iomanip>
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

} // namespace

const std::vector<std::string>& QxRouteCommand::accessibleExclusions()
{
    static const std::vector<std::string> msNames = {"stairs", "escalator"};
    return msNames;
}

bool QxRouteCommand::Arguments::parse(const std::vector<std::string>& arguments, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--fastest") {
            mFastest = true;
            continue;
        }
        if (option == "--accessible") {
            mAccessible = true;
            continue;
        }
        if (option != "--from" && option != "--to" && option != "--bundle") {
            error = "unknown argument '" + option + "'";
            return false;
        }
        if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
            error = option + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (option == "--from")
            mFrom = value;
        else if (option == "--to")
            mTo.push_back(value);
        else
            mBundle = value;
    }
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

    auto* map = dynamic_cast<QxMapModule::QxMapModuleImpl*>(application->getMapModule());
    QxIRoutingModule* routing = application->getRoutingModule();
    QxIRoutingSolver* solver = routing ? routing->getRoutingSolver() : nullptr;
    if (!map || !solver)
        return fail("the bundle has no map database to route on");
    const QxMapData& data = map->getMapDatabases().getMapData();
    const auto nameOf = [&data](const std::string& placeID) {
        const auto found = data.mPois.find(placeID);
        return found != data.mPois.end() && !found->second.mName.empty() ? found->second.mName : placeID;
    };
    // A place by its ID, else by its exact name; several places of one name are refused.
    const auto resolve = [&](const std::string& place, std::string& problem) {
        std::string id = data.mPois.count(place) ? place : std::string();
        if (id.empty()) {
            for (const auto& [placeID, poi] : data.mPois) {
                if (poi.mName != place)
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
    request.mRequestType = mArguments.mFastest ? QxRoutingModule::QxIRouteRequestParameters::eFastest
                                               : QxRoutingModule::QxIRouteRequestParameters::eShortest;
    if (mArguments.mAccessible)
        request.mExcludedAttributes.insert(accessibleExclusions().begin(), accessibleExclusions().end());
    std::string problem;
    request.mOrigin = resolve(mArguments.mFrom, problem);
    if (!request.mOrigin)
        return fail(problem);
    for (const std::string& place : mArguments.mTo) {
        request.mDestinations.push_back(resolve(place, problem));
        if (!request.mDestinations.back())
            return fail(problem);
    }

    const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> found = solver->computeRoute(request);
    const auto* route = dynamic_cast<const QxRoutingModule::QxRoute*>(found.get());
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
        const std::vector<QxNavigationModule::QxNearPlace> near = step->getNearPlaces();
        if (!near.empty())
            out << " near " << nameOf(near.front().mPlaceID);
        out << "\n";
    }
    return 0;
}
