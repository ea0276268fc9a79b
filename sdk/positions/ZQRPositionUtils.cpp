/*
 * Converts positions between the host's form, which carries a scene, and the engine's, which
 * carries a reference system, and answers geometric questions about them. The scene and the engine
 * layer are matched through the venue layout, which is held weakly and locked for each use, so
 * conversions fail once it is gone. isPositionValid gates the conversions in both directions.
 * Engine positions are brought to geographic coordinates by converting them to a null reference
 * system, after which x is the longitude and y the latitude.
 */
#include "sdk/positions/ZQRPositionUtils.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxManipulatorFactory.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRPosition.h"
#include "manipulators/QxManipulator.h"
#include "map/QxIDatabase.h"
#include "map/QxIMapModule.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "scene/QxLayerManager.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/utilities/ZQRMath.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The building and floor of the position's scene; a position without a scene resolves as one without ids.
bool retrieveScene(const ZQRVenueLayout& venueLayout, const ZQRPosition& position,
                   std::shared_ptr<ZQRBuilding>& building, std::shared_ptr<ZQRFloor>& floor)
{
    std::optional<std::string> buildingID, floorID;
    if (const std::shared_ptr<const ZQRSceneContext>& scene = position.getScene()) {
        buildingID = scene->getBuildingID();
        floorID = scene->getFloorID();
    }
    // With both identifiers empty this asks for the outside, which succeeds when the venue has a
    // global layer.
    return venueLayout.retrieveBuildingAndFloor(buildingID, floorID, building, floor);
}

// A geographic engine position: no reference system, x the longitude, y the latitude.
QxEngine::QxPosition geographic(double longitude, double latitude, double altitude)
{
    return QxEngine::QxPosition(longitude, latitude, altitude);
}

} // namespace

ZQRPositionUtils::ZQRPositionUtils(QxApplication::QxIApplication* application,
                                   const std::shared_ptr<ZQRVenueLayout>& venueLayout)
{
    // Without an application or a layout the weak layout stays empty, and isPositionValid then
    // refuses each position.
    if (!application || !venueLayout)
        return;
    mQxApplication = application;
    QxEngine::QxIEngine* engine = application->getEngine();
    // The engine and the manipulator factory may be missing; what comes from them is then null,
    // which the methods using the database or the 2D manipulator test for.
    mQxDatabase = engine ? engine->getDatabase() : nullptr;
    mQxMapModule = application->getMapModule();
    mVenueLayout = venueLayout;
    mQxPositionToolbox = engine ? engine->getPositionToolbox() : nullptr;
    QxManipulatorFactory* manipulators = application->getManipulatorFactory();
    m2DManipulator = manipulators ? manipulators->getManipulator(std::string("2D")) : nullptr;
}

ZQRPositionUtils::~ZQRPositionUtils()
{
    mQxDatabase = nullptr;
    mQxPositionToolbox = nullptr;
}

bool ZQRPositionUtils::isPositionValid(const ZQRPosition& position) const
{
    // Without a database or a selected dataset the limits are not tested, and the scene alone
    // decides. The limits are inclusive: a latitude equal to the maximum passes.
    if (mQxDatabase) {
        if (const QxEngine::QxIDatabaseDatasetDescriptor* dataset = mQxDatabase->getSelectedDataset()) {
            // As stored: the limits are geographic already.
            const QxEngine::QxPosition& min = dataset->mMinLimit;
            const QxEngine::QxPosition& max = dataset->mMaxLimit;
            if (position.getLatitude() > max.mYOrLatitude || position.getLatitude() < min.mYOrLatitude ||
                position.getLongitude() > max.mXOrLongitude || position.getLongitude() < min.mXOrLongitude)
                return false;
        }
    }
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout)
        return false;
    // Needed as out-parameters; here it matters just whether the scene resolves.
    std::shared_ptr<ZQRBuilding> building;
    std::shared_ptr<ZQRFloor> floor;
    return retrieveScene(*venueLayout, position, building, floor);
}

bool ZQRPositionUtils::convertZQRPosition(const ZQRPosition& position, QxEngine::QxPosition& result) const
{
    // A refused position leaves the result untouched.
    if (!isPositionValid(position))
        return false;
    // The scene has no place in an engine position, so a caller who needs the layer must keep it
    // separately.
    result = geographic(position.getLongitude(), position.getLatitude(), position.getAltitude());
    return true;
}

bool ZQRPositionUtils::convertQxPosition(const QxEngine::QxPosition& position, const std::string& layerName,
                                         ZQRPosition& result) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout || !mQxPositionToolbox)
        return false;
    const QxEngine::QxPosition converted = geoConvertToWGS84(position);
    // Written before the validity check, so the result may have changed even when the answer is
    // false. An unknown layer gives a null scene, which the ZQRPosition constructor turns into the
    // outside.
    result = ZQRPosition(converted.mYOrLatitude, converted.mXOrLongitude, converted.mZOrAltitude,
                         venueLayout->getSceneForLayerName(layerName));
    return isPositionValid(result);
}

bool ZQRPositionUtils::absolutePositionForPosition(const ZQRPosition& position, QxEngine::QxPosition& result) const
{
    if (!isPositionValid(position))
        return false;
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout)
        return false;
    std::shared_ptr<ZQRBuilding> building;
    std::shared_ptr<ZQRFloor> floor;
    // Resolved a second time because isPositionValid answers yes or no and does not hand out the
    // floor.
    if (!retrieveScene(*venueLayout, position, building, floor))
        return false;
    std::string layerName;
    // After a successful lookup a null floor means the outside, since a request naming a building
    // or floor succeeds only with a floor. A floor without a layer leaves the name empty and fails
    // below.
    if (floor)
        layerName = floor->getMLayer().value_or(std::string());
    else if (venueLayout->isGlobalModeAvailable())
        layerName = venueLayout->getMGlobalLayerName();
    if (layerName.empty() || !mQxMapModule)
        return false;
    float lower = 0.0f, upper = 0.0f;
    if (!mQxMapModule->getHeightRange(layerName, lower, upper))
        return false;
    // The position's own altitude is replaced by the middle of the layer's height range: a range
    // from 3 to 6 gives 4.5.
    const float middle = (lower + upper) * 0.5f;
    result = geographic(position.getLongitude(), position.getLatitude(), middle);
    return true;
}

bool ZQRPositionUtils::pickGeographicPointWithX(const double& x, const double& y,
                                                QxEngine::QxPosition& position) const
{
    if (!mQxApplication)
        return false;
    QxEngine::QxIEngine* engine = mQxApplication->getEngine();
    if (!engine)
        return false;
    QxEngine::QxICamera* camera = engine->getLayoutManager();
    if (!camera)
        return false;
    // The engine's layout manager serves as the camera here, and its answer tells whether the
    // screen point could be turned into a position.
    return camera->screenToWorld(x, y, position);
}

bool ZQRPositionUtils::isPositionWithinMapLimits(const QxEngine::QxPosition& position) const
{
    if (!mQxDatabase || !mQxPositionToolbox)
        return false;
    const QxEngine::QxIDatabaseDatasetDescriptor* dataset = mQxDatabase->getSelectedDataset();
    if (!dataset)
        return false;
    // Copies, because boundingPositionsFromMinPos converts its arguments in place and the
    // dataset's own limits must not change.
    QxEngine::QxPosition min = dataset->mMinLimit;
    QxEngine::QxPosition max = dataset->mMaxLimit;
    return mQxPositionToolbox->isInside2D(position, boundingPositionsFromMinPos(min, max));
}

bool ZQRPositionUtils::isPositionWithinCameraBoundaries(const QxEngine::QxPosition& position) const
{
    if (!m2DManipulator || !mQxPositionToolbox)
        return false;
    QxEngine::QxPosition min, max;
    // Without a bounding box from the 2D manipulator there is nothing to test against, and the
    // position counts as outside.
    if (!m2DManipulator->getBoundingBox(min, max))
        return false;
    return mQxPositionToolbox->isInside2D(position, boundingPositionsFromMinPos(min, max));
}

std::vector<QxEngine::QxPosition> ZQRPositionUtils::boundingPositionsFromMinPos(QxEngine::QxPosition& minPos,
                                                                                QxEngine::QxPosition& maxPos) const
{
    // Converts the caller's positions in place. The toolbox is used unchecked, so callers test it
    // first, as both limit checks above do.
    mQxPositionToolbox->geoConvert(minPos, QxEngine::QxConstRefPtr<QxEngine::QxSRS>());
    mQxPositionToolbox->geoConvert(maxPos, QxEngine::QxConstRefPtr<QxEngine::QxSRS>());
    const double west = minPos.mXOrLongitude, east = maxPos.mXOrLongitude;
    const double south = minPos.mYOrLatitude, north = maxPos.mYOrLatitude;
    // The corners run clockwise from the north-west, and the first is repeated to close the ring.
    // A minimum of longitude 10, latitude 48 and a maximum of 11, 49 give (10, 49), (11, 49), (11,
    // 48), (10, 48), (10, 49).
    return {geographic(west, north, 0.0), geographic(east, north, 0.0), geographic(east, south, 0.0),
            geographic(west, south, 0.0), geographic(west, north, 0.0)};
}

double ZQRPositionUtils::focusDistance(const QxEngine::QxIViewPoint& viewPoint)
{
    // The line of sight is the hypotenuse of a right triangle whose upright side is the altitude,
    // with the ground taken at altitude zero. An altitude of 100 and a sine of 0.5 give a distance
    // of 200.
    return viewPoint.mPosition.mZOrAltitude / ZQRMath::groundSightSine(viewPoint.mPitch);
}

QxEngine::QxPosition ZQRPositionUtils::focusPositionFromViewPoint(const QxEngine::QxIViewPoint& viewPoint) const
{
    // Moves from the viewpoint along its heading and pitch by the focus distance. The toolbox must
    // exist, as in the other methods here that use it without a test.
    return mQxPositionToolbox->offsetPosition(viewPoint.mPosition, viewPoint.mHeading, viewPoint.mPitch,
                                              focusDistance(viewPoint));
}

QxEngine::QxPosition ZQRPositionUtils::geoConvertToWGS84(const QxEngine::QxPosition& position) const
{
    // Works on a copy, so the caller's position keeps its reference system.
    QxEngine::QxPosition converted = position;
    mQxPositionToolbox->geoConvert(converted, QxEngine::QxConstRefPtr<QxEngine::QxSRS>());
    return converted;
}

QxEngine::QxPosition ZQRPositionUtils::newPositionInSceneLon(double lon, double lat, double alt) const
{
    // The numbers must already be in the scene's reference system: it is attached to them, and
    // nothing is converted.
    return QxEngine::QxPosition(lon, lat, alt, mQxPositionToolbox->getSceneSRS());
}

QxEngine::QxPosition ZQRPositionUtils::getConvertToLayer(const QxEngine::QxPosition& position,
                                                         const std::string& layerName) const
{
    QxEngine::QxPosition converted = position;
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    QxEngine::QxLayerManager* layers = engine ? engine->getLayerManager() : nullptr;
    // When there is no layer manager or toolbox, or no such layer, the position comes back as it
    // was given.
    if (!layers || !mQxPositionToolbox)
        return converted;
    if (QxEngine::QxRefPtr<QxEngine::QxLayer> layer = layers->editLayer(layerName))
        mQxPositionToolbox->geoConvert(converted, layer->getSRS());
    return converted;
}

double ZQRPositionUtils::computeDistanceFromA(const QxEngine::QxPosition& a, const QxEngine::QxPosition& b) const
{
    // The absolute value keeps the distance from being negative, so getVectorLength can add up its
    // legs.
    return std::fabs(mQxPositionToolbox->computeDistance(a, b));
}

float ZQRPositionUtils::computeHeadingAngleFromA(const QxEngine::QxPosition& a,
                                                 const QxEngine::QxPosition& b) const
{
    // A helper point one unit from a at heading 0 gives the reference direction; the angle is
    // taken at a, between that point and b. Swapping a and b therefore gives a different heading.
    const QxEngine::QxPosition north = mQxPositionToolbox->offsetPosition(a, 0.0, 0.0, 1.0);
    return float(mQxPositionToolbox->computeHeadingAngle(a, north, b));
}

bool ZQRPositionUtils::isInside2D(const QxEngine::QxPosition& position,
                                  const std::vector<QxEngine::QxPosition>& vector) const
{
    std::vector<QxEngine::QxPosition> polygon;
    // The points may hold several rings one after another: A B C A D E F D is tested as two
    // polygons, and lying in either one is enough. A ring inside another cuts no hole. Points
    // after the last closed ring are ignored, so A B C alone contains nothing.
    for (const QxEngine::QxPosition& point : vector) {
        polygon.push_back(point);
        // Exact comparison on purpose: a ring closes only on a true repeat of its first point.
        if (polygon.size() >= 3 && point.mXOrLongitude == polygon.front().mXOrLongitude &&
            point.mYOrLatitude == polygon.front().mYOrLatitude) {
            if (mQxPositionToolbox->isInside2D(position, polygon))
                return true;
            // The next point starts a new ring and becomes the one that must be repeated to close
            // it.
            polygon.clear();
        }
    }
    return false;
}

double ZQRPositionUtils::getVectorLength(const std::vector<QxEngine::QxPosition>& vector) const
{
    double length = 0.0;
    // Starts at the second point, so an empty or single-point path has length 0. Legs of 3 and 4
    // give 7; no leg is added from the last point back to the first.
    for (size_t i = 1; i < vector.size(); ++i)
        length += computeDistanceFromA(vector[i - 1], vector[i]);
    return length;
}
