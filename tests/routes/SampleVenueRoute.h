#pragma once
// The sample venue loaded with a route from the Fresh Market on the ground floor to the Pizzeria Napoli on
// the second, and the engine navigation made of it with the route computer's settings.
#include "support/SampleVenueMap.h"

#include "application/QxIApplication.h"
#include "map/QxIMapModule.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationModule.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxIRoute.h"
#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingSolver.h"
#include "sdk/loading/ZQRMapLoader.h"

#include <map>
#include <string>

// Null when the map or the route cannot be made.
inline QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> sampleVenueNavigation(SampleVenueMap& map)
{
    const auto loader = map.component<ZQRMapLoader>();
    QxApplication::QxIApplication* application = loader ? loader->getMQxApplication() : nullptr;
    if (!application)
        return {};
    std::map<std::string, std::string> names;
    application->getMapModule()->getPOINames(names);
    const auto node = [&](const std::string& name) {
        for (const auto& [placeID, placeName] : names)
            if (placeName == name)
                return application->getRoutingModule()->getRoutingSolver()->getRoutingNodeForPlaceID(placeID);
        return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>();
    };
    QxRoutingModule::QxIRouteRequestParameters routeRequest;
    routeRequest.mOrigin = node("Fresh Market");
    routeRequest.mDestinations.push_back(node("Pizzeria Napoli"));
    if (!routeRequest.mOrigin || !routeRequest.mDestinations.front())
        return {};
    QxNavigationModule::QxINavigationRequestParameters navigationRequest;
    navigationRequest.mRoute = application->getRoutingModule()->getRoutingSolver()->computeRoute(routeRequest);
    navigationRequest.mSkipTransitionInstructions = true;
    navigationRequest.mTurnsAtLegStarts = true;
    if (!navigationRequest.mRoute)
        return {};
    return application->getNavigationModule()->computeNavigation(navigationRequest);
}
