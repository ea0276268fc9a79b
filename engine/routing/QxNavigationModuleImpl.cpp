/*
 * Creates navigations for route requests and answers near-place queries around a free position.
 * computeNavigation first makes sure the attribute scan has run, then builds a QxNavigation with
 * its result and a weak copy of mAlive, and reports it through the request's callback before
 * returning. getNearPlaces works without a navigation: it converts the position, chooses the
 * floors, collects places from the routing module and turns their offsets into angles relative to
 * the heading.
 */
#include "routing/QxNavigationModuleImpl.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "foundation/QxPositionToolbox.h"
#include "map/QxBundleDatabase.h"
#include "mapdata/QxFloorDAO.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxNavigation.h"
#include "routing/QxNearPlacesOrder.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <set>

namespace QxNavigationModule {

namespace {

constexpr double mscDegreesPerRadian = 57.29577951308232;

QxIRoutingModule* routingModuleOf(QxApplication::QxIApplication* application)
{
    QxApplication::QxIModuleProvider* provider = application ? application->getModuleProvider() : nullptr;
    // The cast is unchecked: the name alone decides the type.
    return provider ? static_cast<QxIRoutingModule*>(provider->getModule("Routing")) : nullptr;
}

} // namespace

QxNavigationModuleImpl::QxNavigationModuleImpl(QxApplication::QxIApplication* application,
                                               QxBundleDatabase* bundleDatabase)
    : mApplication(application), mBundleDatabase(bundleDatabase), mAlive(std::make_shared<const int>(0))
{
    // Looked up only here for getNearPlaces, so the routing module must already be available from
    // the provider; if it is null, that query stays empty.
    mRoutingModule = routingModuleOf(application);
    QxEngine::QxIEngine* engine = application ? application->getEngine() : nullptr;
    mPositionToolbox = engine ? engine->getPositionToolbox() : nullptr;
}

QxNavigationModuleImpl::~QxNavigationModuleImpl() = default;

const std::string& QxNavigationModuleImpl::getName() const
{
    static const std::string name("Navigation");
    return name;
}

void QxNavigationModuleImpl::initialise()
{
    if (mInitialised)
        return;
    if (QxIRoutingModule* routing = routingModuleOf(mApplication)) {
        std::list<std::string> names;
        routing->getAttributes(names);
        for (const std::string& name : names)
            mIntersections = mIntersections || name == "intersection";
    }
    // Set even without a routing module, after which intersections stay off for this module's
    // lifetime.
    mInitialised = true;
}

QxEngine::QxRefPtr<QxINavigation>
QxNavigationModuleImpl::computeNavigation(const QxINavigationRequestParameters& request)
{
    if (!request.mRoute)
        return nullptr;
    initialise();
    QxEngine::QxRefPtr<QxINavigation> navigation(
        new QxNavigation(mApplication, request, mIntersections, std::weak_ptr<const void>(mAlive)));
    navigation->notifyComputed(request);
    return navigation;
}

bool QxNavigationModuleImpl::computeNavigation(const QxINavigationRequestParameters* request)
{
    // The returned reference is dropped, so the navigation reaches the caller only through the
    // callback, which must keep its own reference. The result is false in either case.
    if (request && request->mRoute)
        computeNavigation(*request);
    return false;
}

std::vector<QxNearPlace> QxNavigationModuleImpl::getNearPlaces(const QxEngine::QxPosition& position,
                                                               const QxNearPlacesParameters& parameters)
{
    std::vector<QxNearPlace> result;
    if (!mRoutingModule || !mPositionToolbox || !mBundleDatabase)
        return result;
    QxEngine::QxPosition scene = position;
    mPositionToolbox->convert(scene, mPositionToolbox->getSceneSRS());
    QxFloorDAO* floors = mBundleDatabase->getFloorDAO();
    if (!floors)
        return result;
    std::set<int32_t> floorIDs;
    // A named layer replaces the choice by height, and an unknown name gives no places; otherwise
    // the height may select several floors.
    if (!parameters.mLayerName.empty()) {
        QxFloorDAO::Floor floor;
        if (!floors->getFloorByName(parameters.mLayerName, floor))
            return result;
        floorIDs.insert(floor.mID);
    } else if (!floors->getFloorIDsForHeight(scene.mZOrAltitude, floorIDs) || floorIDs.empty()) {
        return result;
    }

    const float x = float(scene.mXOrLongitude), y = float(scene.mYOrLatitude), z = float(scene.mZOrAltitude);
    std::vector<QxPlaceNearPosition> found;
    // All floors share one vector, so this relies on each call adding to it.
    for (int32_t floorID : floorIDs)
        mRoutingModule->getPlacesNearPosition(x, y, z, floorID, parameters.mRadius, found);
    for (const QxPlaceNearPosition& entry : found) {
        const float dx = entry.mX - x, dy = entry.mY - y;
        double angle = 0.0;
        // A place at the position itself has no direction: it is straight ahead.
        if (dx != 0.0f || dy != 0.0f) {
            const float length = std::sqrt(dx * dx + dy * dy);
            const float ux = dx / length, uy = dy / length;
            // acos gives 0 to 180 degrees from north, and the sign of ux supplies the side. The
            // clamp keeps rounding from producing NaN. A place due west has bearing -90; with a
            // heading of 180 that is -270, which the loop below brings to 90, on the right.
            const double bearing = std::acos(std::clamp(double(uy), -1.0, 1.0)) * mscDegreesPerRadian;
            angle = (ux > 0.0f ? bearing : -bearing) - parameters.mHeading;
            while (angle < -180.0)
                angle += 360.0;
            while (angle > 180.0)
                angle -= 360.0;
        }
        result.push_back(QxNearPlace{entry.mPlaceID, entry.mDistance, angle});
    }
    sortNearPlacesByDistance(result);
    return result;
}

} // namespace QxNavigationModule
