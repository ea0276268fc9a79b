#pragma once

#include "foundation/QxPosition.h"
#include "map/QxIMapModule.h"
#include "map/QxMapLayerVisitor.h"
#include "mapdata/QxPolygonDAO.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QxMapDatabases;
class QxMapModeHandler;
class QxStatement;

namespace QxApplication {
class QxApplicationImpl;
}

class QxSQLiteDatabase;

namespace QxEngine {
class QxEngineContextImpl;
class QxViewer;
} // namespace QxEngine

namespace QxMapModule {

class QxPlaceCallback;

// The engine's map module. It owns the map databases (the map database, its readers and what is built from
// them) and wires them into the engine: they hear the viewer's configuration and dataset notifications and
// the engine's taps, and report picked places through the module's place callback. It owns the map mode,
// registered as "mapMode" and made current when the module is made, and tells its place listeners of
// picked places and of the map database being in the scene.
//
// The application makes it when a configuration has loaded and deletes it when the configuration unloads.
// Main thread only, no lock; notifications run over a copy of the listener list.
class QxMapModuleImpl : public QxIMapModule
{
public:
    // The application (borrowed, not null, with its engine context and viewer) outlives the module.
    explicit QxMapModuleImpl(QxApplication::QxApplicationImpl* application);
    QxMapModuleImpl(const QxMapModuleImpl&) = delete;
    QxMapModuleImpl& operator=(const QxMapModuleImpl&) = delete;
    // Undoes the construction's registrations, then deletes the map databases (which unload).
    ~QxMapModuleImpl() override;

    const std::string& getName() const override;
    void addPlaceListener(const QxEngine::QxRefPtr<QxIPlaceListener>& listener) override;
    void removePlaceListener(const QxEngine::QxRefPtr<QxIPlaceListener>& listener) override;
    void setPlaceName(const std::string& placeID, const std::string& name) override;
    void setPlaceIcon(const std::string& placeID, const QxPlaceIconDescriptor& icon) override;
    bool getPlaceName(const std::string& placeID, std::string& name) override;
    bool getViewPoint(const std::string& placeID, QxPlaceViewPoint& viewPoint) override;
    bool getPOIDescriptor(const std::string& placeID, QxPOIDescriptor& descriptor) override;
    void getPlaceIDs(std::vector<std::string>& placeIDs) override;
    void getPOINames(std::map<std::string, std::string>& names) override;
    bool getLevelNameForPosition(const QxEngine::QxPosition& position, std::string& name) override;
    bool getHeightRange(const std::string& levelName, float& zmin, float& zmax) override;
    void setPlaceColor(const std::string& placeID, const QxPlaceColorDescriptor& color) override;
    void setPlaceColor(const std::vector<std::string>& placeIDs, const QxPlaceColorDescriptor& color) override;
    void setPlaceColor(const std::map<std::string, QxPlaceColorDescriptor>& colors) override;
    void resetPlaceColor(const std::string& placeID) override;
    void resetPlaceColor(const std::vector<std::string>& placeIDs) override;
    bool getGeofencePlaceIDs(std::vector<std::string>& placeIDs) override;
    bool getGeofencePlaceIDs(std::set<std::string>& placeIDs) override;
    bool getGeofencePlacesForPosition(const QxEngine::QxPosition& position,
                                      std::vector<std::string>& places) override;
    bool getGeofencePlacesForPosition(const QxEngine::QxPosition& position, const std::string& floorName,
                                      std::vector<std::string>& places) override;
    void attachLayer(QxEngine::QxLayer* layer) override;
    bool getHeightRange(int32_t floorID, float& zmin, float& zmax) override;
    bool getFloorName(int32_t floorID, std::string& name) override;

    // A tapped place, from the place callback: every place listener is told, in the order they were added.
    void notifyPlaceSelected(const std::string& placeID, const QxEngine::QxPosition& position);
    // The map databases built the map's layers: every place listener is told.
    void notifyMapDatabaseLoaded();
    QxMapDatabases& getMapDatabases() { return *mMapDatabases; }
    QxPlaceCallback& getPlaceCallback() { return *mPlaceCallback; }

private:
    // `allowViewpoint`: a place the map data does not describe may be described around its viewpoint (not
    // when the viewpoint itself asks for the description).
    bool describePlace(const std::string& placeID, QxPOIDescriptor& descriptor, bool allowViewpoint);
    // A geofence of a floor as the position queries test it: its place, its outline in the scene's system
    // and that outline's box.
    struct FloorGeofence
    {
        std::string mPoiID;
        std::vector<QxEngine::QxPosition> mPoints;
        double mMinX = 0.0, mMinY = 0.0, mMaxX = 0.0, mMaxY = 0.0;
    };

    // The geofences of one floor that contain the position, appended to `places` unless there already.
    bool findGeofencesOnFloor(const QxEngine::QxPosition& position, int32_t floorID,
                              std::vector<std::string>& places);
    // The floor's geofences, ascending by polygon ID, gathered for every floor at the first query and kept: a
    // fix is placed by asking up to every floor, and reading the outlines from SQLite for each query took a
    // third of a second on a venue of 300 floors. Null when the polygons cannot be read.
    const std::vector<FloorGeofence>* floorGeofences(int32_t floorID);
    // Every floor's geofences from the map data; false when it holds no polygons or places (then each floor's
    // are read from the database when asked for).
    bool readFloorGeofencesFromMapData();
    void addFloorGeofence(QxPolygonDAO::Polygon polygon, std::vector<FloorGeofence>& geofences);
    // Made by the first getViewPoint, whether or not it prepares.
    void prepareViewpointStatement(unsigned floorsVersion);
    unsigned tableVersion(const char* table) const;

    // The columns of the viewpoint statement.
    enum ViewpointColumn
    {
        eX = 0,
        eY,
        eZ,
        ePitch,
        eHeading,
        eIsForMap,
        eFloorName,
        eDatasetName,
        eViewpointColumnCount
    };

    QxApplication::QxApplicationImpl* mApplication;
    // The application's engine context and viewer when the module was made: the ones the module registers
    // with, reached again while they are being destroyed (the application no longer gives them then).
    QxEngine::QxEngineContextImpl* mContext;
    QxEngine::QxViewer* mViewer;
    std::unique_ptr<QxMapDatabases> mMapDatabases;
    std::unique_ptr<QxMapModeHandler> mMapMode;
    bool mMapModeRegistered = false;
    std::unique_ptr<QxPlaceCallback> mPlaceCallback;
    std::vector<QxEngine::QxRefPtr<QxIPlaceListener>> mPlaceListeners;
    QxMapLayerVisitor mLayerVisitor;
    std::map<int32_t, std::vector<FloorGeofence>> mFloorGeofences;
    // The connection the kept geofences were read from: another map database in the module's life empties them.
    QxSQLiteDatabase* mFloorGeofencesDatabase = nullptr;
    bool mFloorGeofencesRead = false;
    bool mFloorGeofencesFromMapData = false;
    std::unique_ptr<QxStatement> mViewpointStatement;
    bool mViewpointStatementMade = false;
    // The connection the statement was prepared on.
    QxSQLiteDatabase* mViewpointDatabase = nullptr;
    unsigned mViewpointsVersion = 0;
    int mViewpointColumns[eViewpointColumnCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

} // namespace QxMapModule
