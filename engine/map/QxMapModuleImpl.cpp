/*
 * Ties the map databases to a running application and answers questions about places, levels,
 * geofences and viewpoints from them. Construction hooks the databases up to the viewer and the
 * pick handler and makes the map mode current; destruction undoes the hooks before freeing what
 * they point to. Level queries choose between floors and datasets by the version of the floors
 * table. Geofences are kept per floor and the viewpoint query is kept prepared, both tied to the
 * database they came from, so a change of database renews them.
 */
#include "map/QxMapModuleImpl.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "foundation/QxPositionToolbox.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxLayer.h"
#include "map/QxIPlaceListener.h"
#include "map/QxMapData.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapModeHandler.h"
#include "map/QxPOIDescriptor.h"
#include "map/QxPlaceCallback.h"
#include "map/QxPlaceViewPoint.h"
#include "mapdata/QxDatasetDAO.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxPolygonDAO.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"
#include "modes/QxModeManager.h"
#include "objects/QxIGeometry.h"
#include "picking/QxPickHandler.h"
#include "picking/QxPickListener.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxQuery.h"

#include <algorithm>
#include <cassert>

namespace QxMapModule {

namespace {

const char* const mscMapModeName = "mapMode";

// Radians to degrees as the viewpoint tables of version 0 were written: a single-precision constant.
constexpr float mscDegreesPerRadian = 57.29578f;

// What the map databases hear from the viewer: configuration loaded, dataset loaded, dataset unloading.
constexpr unsigned mscViewerCodes[] = {QxEngine::QxViewer::eConfigurationLoaded,
                                       QxEngine::QxViewer::eDatasetLoaded, QxEngine::QxViewer::eDatasetUnloading};

} // namespace

QxMapModuleImpl::QxMapModuleImpl(QxApplication::QxApplicationImpl* application)
    : mApplication(application), mContext(application->getEngineContext()), mViewer(mContext->getViewer()),
      mLayerVisitor(*this)
{
    assert(application && mContext);
    mMapDatabases = std::make_unique<QxMapDatabases>(application);
    mPlaceCallback = std::make_unique<QxPlaceCallback>(this);
    // Set before the viewer listeners are added below: adding them can load a configuration at
    // once, and what the databases report during that load must find the callback in place.
    mMapDatabases->setPlaceCallback(mPlaceCallback.get());
    mContext->getPickHandler().addPickListener(mMapDatabases.get());
    // Each told at once when its state already holds: a module made after a configuration (and a dataset)
    // was loaded loads (and builds) at once.
    if (mViewer) {
        for (unsigned code : mscViewerCodes)
            mViewer->addListener(code, mMapDatabases.get(), true);
    }
    mMapMode = std::make_unique<QxMapModeHandler>(mContext);
    QxEngine::QxModeManager* modes = mContext->getModeManager();
    // The result is kept because the destructor may take the name out again only if this
    // registration succeeded.
    mMapModeRegistered = modes->registerMode(mscMapModeName, mMapMode.get(), true);
    modes->setMode(mscMapModeName, nullptr);
}

QxMapModuleImpl::~QxMapModuleImpl()
{
    // The application's context may be on its way out (its viewer unloading the configuration): what was
    // registered is reached through the pointers taken at construction.
    QxEngine::QxModeManager* modes = mContext->getModeManager();
    // The name may have passed to another handler since, so it is unregistered only while it still
    // leads to this module's own.
    if (mMapModeRegistered && modes->getMode(mscMapModeName) == mMapMode.get())
        modes->unregisterMode(mscMapModeName);
    // Freed only after the mode manager has let go of it, as the manager was given a bare pointer.
    mMapMode.reset();
    if (mViewer) {
        for (unsigned code : mscViewerCodes)
            mViewer->removeListener(code, mMapDatabases.get());
    }
    mContext->getPickHandler().removePickListener(mMapDatabases.get());
    // The databases hold the callback as a bare pointer, so the link is cut before the callback is
    // freed and while the databases still exist.
    mMapDatabases->setPlaceCallback(nullptr);
    mPlaceCallback.reset();
    // A prepared statement has to be finalized before its connection closes, so it goes ahead of
    // the databases.
    mViewpointStatement.reset();
    mMapDatabases.reset();
}

const std::string& QxMapModuleImpl::getName() const
{
    // A static, so the returned reference stays valid after the call and does not depend on the
    // module's life.
    static const std::string name("Map");
    return name;
}

// Null is ignored, and so is a listener already held, compared by pointer; each listener therefore
// hears an event once however often it was added.
void QxMapModuleImpl::addPlaceListener(const QxEngine::QxRefPtr<QxIPlaceListener>& listener)
{
    if (!listener)
        return;
    for (const QxEngine::QxRefPtr<QxIPlaceListener>& held : mPlaceListeners) {
        if (held.get() == listener.get())
            return;
    }
    mPlaceListeners.push_back(listener);
    // A listener that comes after the map layers were built has missed the general notification,
    // so it alone is told here, before this call returns.
    if (mMapDatabases->isMapLayersBuilt())
        listener->notifyMapDatabaseLoaded(*mApplication);
}

void QxMapModuleImpl::removePlaceListener(const QxEngine::QxRefPtr<QxIPlaceListener>& listener)
{
    if (!listener)
        return;
    // Removing the first match is enough, since adding never lets the same listener in twice.
    auto found = std::find_if(mPlaceListeners.begin(), mPlaceListeners.end(),
                              [&](const QxEngine::QxRefPtr<QxIPlaceListener>& held) { return held == listener; });
    if (found != mPlaceListeners.end())
        mPlaceListeners.erase(found);
}

void QxMapModuleImpl::notifyPlaceSelected(const std::string& placeID, const QxEngine::QxPosition& position)
{
    // The copy holds every listener, so one that leaves (or is removed) during the call stays alive and
    // this notification reaches exactly the listeners there were when it started.
    const std::vector<QxEngine::QxRefPtr<QxIPlaceListener>> listeners = mPlaceListeners;
    for (const QxEngine::QxRefPtr<QxIPlaceListener>& listener : listeners)
        listener->notifyPlaceSelected(*mApplication, placeID, position);
}

void QxMapModuleImpl::notifyMapDatabaseLoaded()
{
    // Listeners may add or remove others while being told, which would invalidate iterators into
    // the member vector; the loop runs over a copy that also keeps them alive.
    const std::vector<QxEngine::QxRefPtr<QxIPlaceListener>> listeners = mPlaceListeners;
    for (const QxEngine::QxRefPtr<QxIPlaceListener>& listener : listeners) {
        const QxEngine::QxRefPtr<QxIPlaceListener> held = listener;
        held->notifyMapDatabaseLoaded(*mApplication);
    }
}

// Without an open database the name is dropped, not kept for a later one. The icon setter follows
// the same rule.
void QxMapModuleImpl::setPlaceName(const std::string& placeID, const std::string& name)
{
    if (mMapDatabases->getDatabase())
        mMapDatabases->setPlaceName(placeID, name);
}

void QxMapModuleImpl::setPlaceIcon(const std::string& placeID, const QxPlaceIconDescriptor& icon)
{
    if (mMapDatabases->getDatabase())
        mMapDatabases->setPlaceIcon(placeID, icon);
}

bool QxMapModuleImpl::getPlaceName(const std::string& placeID, std::string& name)
{
    // The database check comes first, so without one the answer is false and the caller's string
    // is left as it was.
    return mMapDatabases->getDatabase() && mMapDatabases->getPlaceName(placeID, name);
}

// Reads the IDs from the table itself, not from the map data in memory. The list is emptied first,
// so without a database, or when the query cannot be prepared, the caller gets an empty list and
// no old entries.
void QxMapModuleImpl::getPlaceIDs(std::vector<std::string>& placeIDs)
{
    placeIDs.clear();
    QxSQLiteDatabase* database = mMapDatabases->getDatabase();
    if (!database)
        return;
    std::unique_ptr<QxStatement> statement(database->prepare("SELECT poiID FROM pois;"));
    if (!statement)
        return;
    const int column = statement->getColumnIndex("poiID");
    std::string placeID;
    while (statement->step()) {
        // A row whose ID cannot be read as text is passed over and the reading goes on with the
        // next.
        if (statement->getText(column, placeID, ""))
            placeIDs.push_back(placeID);
    }
}

// Answers from the map data in memory without a query, replacing what the caller's map held. A
// place whose name is empty still gets its entry.
void QxMapModuleImpl::getPOINames(std::map<std::string, std::string>& names)
{
    names.clear();
    // A row without an ID names no place.
    for (const auto& [placeID, poi] : mMapDatabases->getMapData().mPois)
        if (!placeID.empty())
            names.emplace(placeID, poi.mName);
}

unsigned QxMapModuleImpl::tableVersion(const char* table) const
{
    // Starts at 0 and the lookup's own result is not looked at, so a version the lookup does not
    // supply counts as 0. For the floors table that sends the callers to the datasets or makes
    // them answer false.
    unsigned version = 0;
    mMapDatabases->getTableVersion(table, version);
    return version;
}

// With a floors table the height alone decides and x and y play no part; without one the dataset
// is looked up by the whole position. The two are not mixed: a height that matches no floor gives
// false and does not go on to the datasets. The name is written only on success.
bool QxMapModuleImpl::getLevelNameForPosition(const QxEngine::QxPosition& position, std::string& name)
{
    if (tableVersion("floors") != 0) {
        QxFloorDAO* floors = mMapDatabases->getFloorDAO();
        QxFloorDAO::Floor floor;
        if (!floors || !floors->getFloorForHeight(position.mZOrAltitude, floor))
            return false;
        name = floor.mName;
        return true;
    }
    QxDatasetDAO* datasets = mMapDatabases->createDatasetDAO();
    QxDatasetDAO::Dataset dataset;
    if (!datasets || !datasets->getDatasetForPosition(position, dataset))
        return false;
    name = dataset.mName;
    return true;
}

// Uses the same choice as the level name lookup, so a name obtained there is looked up here in the
// same table.
bool QxMapModuleImpl::getHeightRange(const std::string& levelName, float& zmin, float& zmax)
{
    if (tableVersion("floors") != 0) {
        QxFloorDAO* floors = mMapDatabases->getFloorDAO();
        return floors && floors->getHeightRangeByName(levelName, zmin, zmax);
    }
    QxDatasetDAO* datasets = mMapDatabases->createDatasetDAO();
    return datasets && datasets->getHeightRange(levelName, zmin, zmax);
}

// Floor IDs exist only with a floors table, so there is no dataset to fall back on and version 0
// gives false.
bool QxMapModuleImpl::getHeightRange(int32_t floorID, float& zmin, float& zmax)
{
    QxFloorDAO* floors = tableVersion("floors") != 0 ? mMapDatabases->getFloorDAO() : nullptr;
    return floors && floors->getHeightRangeByID(floorID, zmin, zmax);
}

bool QxMapModuleImpl::getFloorName(int32_t floorID, std::string& name)
{
    QxFloorDAO* floors = tableVersion("floors") != 0 ? mMapDatabases->getFloorDAO() : nullptr;
    return floors && floors->getFloorName(floorID, name);
}

// Unlike names and icons, colors are passed on without asking whether a database is open; the same
// goes for the other color setters and the resets below.
void QxMapModuleImpl::setPlaceColor(const std::string& placeID, const QxPlaceColorDescriptor& color)
{
    mMapDatabases->setPlaceColor(placeID, color);
}

void QxMapModuleImpl::setPlaceColor(const std::vector<std::string>& placeIDs, const QxPlaceColorDescriptor& color)
{
    mMapDatabases->setPlaceColor(placeIDs, color);
}

void QxMapModuleImpl::setPlaceColor(const std::map<std::string, QxPlaceColorDescriptor>& colors)
{
    mMapDatabases->setPlaceColor(colors);
}

void QxMapModuleImpl::resetPlaceColor(const std::string& placeID)
{
    mMapDatabases->resetPlaceColor(placeID);
}

void QxMapModuleImpl::resetPlaceColor(const std::vector<std::string>& placeIDs)
{
    mMapDatabases->resetPlaceColor(placeIDs);
}

// The layer's own accept picks the visitor method, so a gradient layer is filled with its spots
// and links without any cast here. A null layer, or one with no hosted layer behind it, is left
// alone.
void QxMapModuleImpl::attachLayer(QxEngine::QxLayer* layer)
{
    QxEngine::QxHostedLayerPrivate* hosted = layer ? layer->getHostedPrivate() : nullptr;
    ::QxLayer* internal = hosted ? hosted->getLayer() : nullptr;
    if (internal)
        internal->accept(mLayerVisitor);
}

// Appends to the list and keeps what the caller had. The set makes the new IDs unique and sorted
// among themselves but not against earlier entries: a list holding "a" that receives "a" and "b"
// ends as "a", "a", "b".
bool QxMapModuleImpl::getGeofencePlaceIDs(std::vector<std::string>& placeIDs)
{
    QxPolygonDAO* polygons = mMapDatabases->createPolygonDAO();
    if (!polygons)
        return false;
    std::set<std::string> found;
    const bool answer = polygons->getGeofencePlaceIDs(found);
    // Done whatever the answer was, so IDs collected before a failure reach the caller as well.
    placeIDs.insert(placeIDs.end(), found.begin(), found.end());
    return answer;
}

// Writes straight into the caller's set, which merges duplicates with what was there already.
bool QxMapModuleImpl::getGeofencePlaceIDs(std::set<std::string>& placeIDs)
{
    QxPolygonDAO* polygons = mMapDatabases->createPolygonDAO();
    return polygons && polygons->getGeofencePlaceIDs(placeIDs);
}

// One height can belong to several floors, and each of them is searched. The answer is true only
// if at least one place was newly added, so it is false when the places found were all in the list
// already.
bool QxMapModuleImpl::getGeofencePlacesForPosition(const QxEngine::QxPosition& position,
                                                   std::vector<std::string>& places)
{
    QxFloorDAO* floors = mMapDatabases->getFloorDAO();
    std::set<int32_t> floorIDs;
    if (!floors || !floors->getFloorIDsForHeight(position.mZOrAltitude, floorIDs) || floorIDs.empty())
        return false;
    bool found = false;
    // There is no early exit after a hit, because every matching floor may add places of its own.
    for (int32_t floorID : floorIDs) {
        if (findGeofencesOnFloor(position, floorID, places))
            found = true;
    }
    return found;
}

// The named floor replaces the search by height, so the position's altitude has no say in which
// geofences are tried.
bool QxMapModuleImpl::getGeofencePlacesForPosition(const QxEngine::QxPosition& position,
                                                   const std::string& floorName, std::vector<std::string>& places)
{
    QxFloorDAO* floors = mMapDatabases->getFloorDAO();
    QxFloorDAO::Floor floor;
    if (!floors || !floors->getFloorByName(floorName, floor))
        return false;
    return findGeofencesOnFloor(position, floor.mID, places);
}

// Shared end of both position queries. It appends the places whose outline holds the point and
// tells whether it appended something; null from the lookup means the geofences could not be read,
// which also gives false.
bool QxMapModuleImpl::findGeofencesOnFloor(const QxEngine::QxPosition& position, int32_t floorID,
                                           std::vector<std::string>& places)
{
    QxEngine::QxPositionToolbox* toolbox = mApplication->getEngine()->getPositionToolbox();
    const std::vector<FloorGeofence>* geofences = toolbox ? floorGeofences(floorID) : nullptr;
    if (!geofences)
        return false;
    // Into the scene's system once; the outlines are there already, so the containment test converts nothing.
    QxEngine::QxPosition point = position;
    toolbox->geoConvert(point, toolbox->getSceneSRS());
    bool appended = false;
    for (const FloorGeofence& geofence : *geofences) {
        // Outside the box is outside the outline: the crossing test counts no edge for such a point.
        if (point.mXOrLongitude < geofence.mMinX || point.mXOrLongitude > geofence.mMaxX ||
            point.mYOrLatitude < geofence.mMinY || point.mYOrLatitude > geofence.mMaxY ||
            !toolbox->isInside2D(point, geofence.mPoints))
            continue;
        // What the caller put there before counts too: a place is listed once.
        if (std::find(places.begin(), places.end(), geofence.mPoiID) != places.end())
            continue;
        places.push_back(geofence.mPoiID);
        appended = true;
    }
    return appended;
}

// Gives the floor's geofences from the cache, filling it when needed. The pointer leads into the
// cache and holds until the cache is cleared for another database; adding further floors does not
// move it, since a std::map keeps its elements in place. An empty list means the floor has none,
// null that they could not be read.
const std::vector<QxMapModuleImpl::FloorGeofence>* QxMapModuleImpl::floorGeofences(int32_t floorID)
{
    QxSQLiteDatabase* database = mMapDatabases->getDatabase();
    // The flag is needed beside the pointer, because a null database could equal the remembered
    // pointer before anything was read.
    if (database != mFloorGeofencesDatabase || !mFloorGeofencesRead) {
        mFloorGeofences.clear();
        mFloorGeofencesDatabase = database;
        mFloorGeofencesRead = true;
        mFloorGeofencesFromMapData = readFloorGeofencesFromMapData();
    }
    if (const auto kept = mFloorGeofences.find(floorID); kept != mFloorGeofences.end())
        return &kept->second;
    // The single pass over the map data covered all floors, so one without an entry has no
    // geofences and the database need not be asked.
    if (mFloorGeofencesFromMapData) {
        static const std::vector<FloorGeofence> scNone;
        return &scNone;
    }
    // No map data to read them from: the floor's own from the database, each vertex converted.
    QxPolygonDAO* polygons = mMapDatabases->createPolygonDAO();
    QxEngine::QxPositionToolbox* toolbox = mApplication->getEngine()->getPositionToolbox();
    std::vector<int32_t> polygonIDs;
    // Leaves before an entry is made, so a failed read is not remembered and the next call tries
    // again.
    if (!polygons || !toolbox || !polygons->getGeofenceIDsOnFloor(floorID, polygonIDs))
        return nullptr;
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = toolbox->getSceneSRS();
    // The entry is made even if no polygon follows, so a floor without geofences is queried once
    // and then answered from the cache.
    std::vector<FloorGeofence>& geofences = mFloorGeofences[floorID];
    for (int32_t polygonID : polygonIDs) {
        QxPolygonDAO::Polygon polygon;
        if (polygons->getPolygon(static_cast<uint32_t>(polygonID), scene, polygon))
            addFloorGeofence(std::move(polygon), geofences);
    }
    return &geofences;
}

bool QxMapModuleImpl::readFloorGeofencesFromMapData()
{
    // The outlines and places the map data read with the configuration, the outlines in the scene's system:
    // one pass for every floor, where asking the database for each floor's geofences scans the polygons and
    // places again (seven seconds for the 300 floors of a large venue).
    const QxMapData& data = mMapDatabases->getMapData();
    // False here sends the lookup to the database floor by floor. Past this point the answer is
    // true even if no polygon is a geofence.
    if (data.mPolygons.empty() || data.mPois.empty())
        return false;
    for (const auto& [id, polygon] : data.mPolygons) {
        if (!polygon.mIsGeofence)
            continue;
        // A polygon does not bring its floor here; that comes from its place. One whose place is
        // unknown cannot be put on a floor and is left out.
        const auto poi = data.mPois.find(polygon.mPoiID);
        if (poi != data.mPois.end())
            addFloorGeofence(polygon, mFloorGeofences[static_cast<int32_t>(poi->second.mFloorID)]);
    }
    return true;
}

// Takes the polygon by value because it converts and then empties it: the map data's polygons are
// copied in and stay untouched, while one just read from the database is moved in.
void QxMapModuleImpl::addFloorGeofence(QxPolygonDAO::Polygon polygon, std::vector<FloorGeofence>& geofences)
{
    QxEngine::QxPositionToolbox* toolbox = mApplication->getEngine()->getPositionToolbox();
    // An outline without vertices encloses nothing, and the box below needs a first vertex to
    // start from.
    if (polygon.mPoints.empty() || !toolbox)
        return;
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = toolbox->getSceneSRS();
    // The containment test converts nothing only when the outline is in this very system.
    for (QxEngine::QxPosition& vertex : polygon.mPoints)
        if (vertex.mSRS.get() != scene.get())
            toolbox->geoConvert(vertex, scene);
    FloorGeofence geofence;
    geofence.mPoiID = std::move(polygon.mPoiID);
    // The box starts at the first vertex, not at zero, which would stretch it to the origin.
    // Vertices (10, 5), (14, 9) and (12, 3) give x from 10 to 14 and y from 3 to 9.
    geofence.mMinX = geofence.mMaxX = polygon.mPoints.front().mXOrLongitude;
    geofence.mMinY = geofence.mMaxY = polygon.mPoints.front().mYOrLatitude;
    for (const QxEngine::QxPosition& vertex : polygon.mPoints) {
        geofence.mMinX = std::min(geofence.mMinX, vertex.mXOrLongitude);
        geofence.mMaxX = std::max(geofence.mMaxX, vertex.mXOrLongitude);
        geofence.mMinY = std::min(geofence.mMinY, vertex.mYOrLatitude);
        geofence.mMaxY = std::max(geofence.mMaxY, vertex.mYOrLatitude);
    }
    // Moved only now, since the box was computed from these points.
    geofence.mPoints = std::move(polygon.mPoints);
    geofences.push_back(std::move(geofence));
}

bool QxMapModuleImpl::getPOIDescriptor(const std::string& placeID, QxPOIDescriptor& descriptor)
{
    return describePlace(placeID, descriptor, true);
}

// Tries the map data, then the viewpoint, then the scene, each only if those before found neither
// point nor outline. The descriptor is not cleared: outlines are appended to what it holds, and it
// may be partly filled when the answer is false. The flag stops endless recursion, as the
// viewpoint lookup itself falls back on this method.
bool QxMapModuleImpl::describePlace(const std::string& placeID, QxPOIDescriptor& descriptor, bool allowViewpoint)
{
    if (!mMapDatabases->getDatabase())
        return false;
    QxPolygonDAO* polygons = mMapDatabases->createPolygonDAO();
    const bool outlinesUsable = polygons && polygons->isValid();
    bool pointFound = false;
    bool outlineFound = false;

    const QxMapData& data = mMapDatabases->getMapData();
    auto poi = data.mPois.find(placeID);
    if (poi != data.mPois.end()) {
        auto pointIDs = data.mPointsByPlace.find(placeID);
        if (pointIDs != data.mPointsByPlace.end() && !pointIDs->second.empty()) {
            // Only the place's first point counts; further ones are ignored.
            auto point = data.mPoints.find(pointIDs->second.front());
            if (point != data.mPoints.end()) {
                const QxEngine::QxPosition& at = point->second.mPosition;
                descriptor.mCenter =
                    QxEngine::QxPosition(at.mXOrLongitude, at.mYOrLatitude, at.mZOrAltitude, at.mSRS);
                descriptor.mHeight = at.mZOrAltitude;
                descriptor.mHeading = point->second.mHeadingInDegrees;
                pointFound = true;
            }
        }
        // Looked up apart from the point, so a place without one can still get its layer name.
        auto floor = data.mFloors.find(poi->second.mFloorID);
        if (floor != data.mFloors.end())
            descriptor.mLayerName = floor->second.mName;
        auto polygonIDs = data.mPolygonsByPlace.find(placeID);
        if (polygonIDs != data.mPolygonsByPlace.end()) {
            for (uint32_t polygonID : polygonIDs->second) {
                auto polygon = data.mPolygons.find(polygonID);
                if (polygon == data.mPolygons.end())
                    continue;
                // All outlines of the place are joined into one list with no mark between them:
                // polygons of 4 and 6 vertices give 10 positions.
                descriptor.mBoundingPositions.insert(descriptor.mBoundingPositions.end(),
                                                     polygon->second.mPoints.begin(),
                                                     polygon->second.mPoints.end());
                outlineFound = true;
            }
        }
    }

    // Without outlines in the map database, a place's viewpoint shows where it is: a square around the
    // point below the camera, sized by the camera's height.
    QxEngine::QxPositionToolbox* toolbox = mApplication->getEngine()->getPositionToolbox();
    if (!pointFound && !outlineFound && !outlinesUsable && allowViewpoint && toolbox) {
        QxPlaceViewPoint viewPoint;
        if (getViewPoint(placeID, viewPoint)) {
            const QxEngine::QxPosition& camera = viewPoint.mViewPoint.mPosition;
            descriptor.mLayerName = viewPoint.mFloorName;
            descriptor.mHeight = 0.0;
            descriptor.mHeading = viewPoint.mViewPoint.mHeading;
            descriptor.mCenter = QxEngine::QxPosition(camera.mXOrLongitude, camera.mYOrLatitude, 0.0, camera.mSRS);
            // A camera at height 100 gives 100 * 0.25 * 1.42 = 35.5 from the center to each
            // corner, a square about 50 wide. The angles are added to the heading, so the square
            // turns with it: heading 30 puts the corners at 75, 165, 255 and 345.
            const double distance = camera.mZOrAltitude * 0.25 * 1.42;
            for (double angle : {45.0, 135.0, 225.0, 315.0})
                descriptor.mBoundingPositions.push_back(
                    toolbox->offsetPosition(descriptor.mCenter, descriptor.mHeading + angle, 0.0, distance));
            pointFound = true;
            outlineFound = true;
        }
    }

    // Last, the scene: an object that carries the place ID in its query attributes.
    bool sceneAnswer = false;
    if (!pointFound && !outlineFound && !placeID.empty()) {
        QxEngine::QxQuery query;
        query.where("ID", QxEngine::QxQuery::eEqual, placeID);
        const std::list<QxEngine::QxRefPtr<QxEngine::QxSpatial>> found = mApplication->getEngine()->query(query);
        // The first object found decides: it must be a geometry, and it supplies center, heading
        // and layer. The others only add their bounding positions.
        Qx3DModule::QxIGeometry* first = found.empty() || !found.front() ? nullptr : found.front()->asGeometry();
        if (first) {
            descriptor.mCenter = first->getPosition();
            descriptor.mHeight = descriptor.mCenter.mZOrAltitude;
            descriptor.mHeading = double(first->getOrientation().mFirst);
            if (QxEngine::QxRefPtr<QxEngine::QxLayer> layer = first->getLayer())
                descriptor.mLayerName = layer->getName();
            first->getBoundingPositions(descriptor.mBoundingPositions);
            for (auto spatial = std::next(found.begin()); spatial != found.end(); ++spatial) {
                if (Qx3DModule::QxIGeometry* geometry = *spatial ? (*spatial)->asGeometry() : nullptr)
                    geometry->getBoundingPositions(descriptor.mBoundingPositions);
            }
            sceneAnswer = true;
        }
    }

    // A place known only by its point gets that point as its whole outline, so a successful answer
    // from a point comes with at least one bounding position.
    if (pointFound && !outlineFound) {
        descriptor.mBoundingPositions.push_back(descriptor.mCenter);
        outlineFound = true;
    }
    return (pointFound && outlineFound) || sceneAnswer;
}

// Builds the query for the tables at hand. The joins need a row for the viewpoint, its place and
// the place's floor or dataset; if one is lacking, the query yields nothing for that place.
void QxMapModuleImpl::prepareViewpointStatement(unsigned floorsVersion)
{
    // Set before the attempt, so a query that cannot be prepared is not tried again on each call
    // for the same database.
    mViewpointStatementMade = true;
    mViewpointDatabase = mMapDatabases->getDatabase();
    mViewpointsVersion = tableVersion("viewpoints");
    const char* pitch = mViewpointsVersion == 0 ? "pitch" : "pitchInDegrees";
    const char* heading = mViewpointsVersion == 0 ? "heading" : "headingInDegrees";
    std::string sql = std::string("SELECT x, y, z, ") + pitch + ", " + heading;
    if (floorsVersion != 0)
        sql += ", isForMap, floors.name AS floorName FROM viewpoints, floors, pois WHERE pois.poiID = "
               "viewpoints.poiID AND pois.floorID = floors.ID AND viewpoints.poiID=?;";
    else
        sql += ", isForMap, datasets.name AS datasetName FROM viewpoints, datasets, pois WHERE pois.poiID = "
               "viewpoints.poiID AND pois.datasetID = datasets.ID AND viewpoints.poiID=?;";
    mViewpointStatement.reset(mViewpointDatabase->prepare(sql));
    if (!mViewpointStatement)
        return;
    // The names must stand in the order of the column enumeration, whose values index the result.
    // Only one of the last two is in the query, and the reader asks for just that one.
    const char* const names[eViewpointColumnCount] = {"x",     "y",        "z",         pitch,
                                                      heading, "isForMap", "floorName", "datasetName"};
    for (int column = 0; column < eViewpointColumnCount; ++column)
        mViewpointColumns[column] = mViewpointStatement->getColumnIndex(names[column]);
}

// A stored viewpoint wins over one derived from the place. If its row is not meant for the map the
// answer is false, with the viewpoint filled in and no derived one tried; the derived kind is used
// only when there is no row.
bool QxMapModuleImpl::getViewPoint(const std::string& placeID, QxPlaceViewPoint& viewPoint)
{
    QxSQLiteDatabase* database = mMapDatabases->getDatabase();
    if (!database)
        return false;
    // A statement belongs to its connection: another map database in the module's life makes it again.
    if (mViewpointStatementMade && mViewpointDatabase != database) {
        mViewpointStatement.reset();
        mViewpointStatementMade = false;
    }
    const unsigned floorsVersion = tableVersion("floors");
    if (!mViewpointStatementMade)
        prepareViewpointStatement(floorsVersion);

    QxEngine::QxPositionToolbox* toolbox = mApplication->getEngine()->getPositionToolbox();
    if (QxStatement* statement = mViewpointStatement.get()) {
        // SQLite accepts a new binding only on a statement that has been reset.
        statement->reset();
        statement->bindText(1, placeID);
        if (statement->step()) {
            double x = 0.0;
            double y = 0.0;
            double z = 0.0;
            double heading = 0.0;
            double pitch = 0.0;
            statement->getDouble(mViewpointColumns[eX], x, 0.0);
            statement->getDouble(mViewpointColumns[eY], y, 0.0);
            statement->getDouble(mViewpointColumns[eZ], z, 0.0);
            statement->getDouble(mViewpointColumns[eHeading], heading, 0.0);
            statement->getDouble(mViewpointColumns[ePitch], pitch, 0.0);
            // Version 0 stores radians, later ones degrees: a stored pitch of -1.5708 becomes
            // about -90.
            if (mViewpointsVersion == 0) {
                heading *= double(mscDegreesPerRadian);
                pitch *= double(mscDegreesPerRadian);
            }
            viewPoint.mViewPoint.mHeading = heading;
            viewPoint.mViewPoint.mPitch = pitch;
            uint32_t isForMap = 0;
            statement->getUInt(mViewpointColumns[eIsForMap], isForMap, 0);
            if (floorsVersion != 0)
                statement->getText(mViewpointColumns[eFloorName], viewPoint.mFloorName, "");
            else
                statement->getText(mViewpointColumns[eDatasetName], viewPoint.mDatasetName, "");
            // The stored coordinates are taken as they are, as being in the scene's system;
            // nothing is converted.
            viewPoint.mViewPoint.mPosition = QxEngine::QxPosition(
                x, y, z, toolbox ? toolbox->getSceneSRS() : QxEngine::QxConstRefPtr<QxEngine::QxSRS>());
            // Reset straight after the one row, so the kept statement does not hold its read open
            // between calls.
            statement->reset();
            return isForMap != 0;
        }
        statement->reset();
    }

    QxPOIDescriptor descriptor;
    // False keeps the two methods from calling each other without end for a place that has neither
    // point nor outline.
    if (!describePlace(placeID, descriptor, false))
        return false;
    viewPoint.mFloorName = descriptor.mLayerName;
    // The derived camera looks straight down on the place's center from altitude 100, whatever the
    // place's own: one at 12.5 is also seen from 100.
    viewPoint.mViewPoint.mPitch = -90.0;
    viewPoint.mViewPoint.mHeading = descriptor.mHeading;
    viewPoint.mViewPoint.mPosition = QxEngine::QxPosition(
        descriptor.mCenter.mXOrLongitude, descriptor.mCenter.mYOrLatitude, 100.0, descriptor.mCenter.mSRS);
    return true;
}

} // namespace QxMapModule
