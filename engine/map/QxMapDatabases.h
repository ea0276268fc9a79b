#pragma once

#include "hosts/QxIViewerListener.h"
#include "picking/QxPickListener.h"
#include "scene/QxSpatialTag.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QxBundleDatabase;
class QxDatasetDAO;
class QxFloorDAO;
class QxMapImageDAO;
class QxMapLabelBBDAO;
class QxMapLayerBuilder;
class QxMapShapeDAO;
class QxPlaceColorManager;
class QxPoiDAO;
class QxPointDAO;
class QxPolygonDAO;
class QxSQLiteDatabase;
class QxViewpointDAO;
class QxXmlNode;
struct QxMapData;

namespace QxApplication {
class QxApplicationImpl;
}

namespace QxEngine {
class QxPosition;
}

namespace QxMapModule {
class QxPlaceCallback;
class QxPlaceColorDescriptor;
class QxPlaceIconDescriptor;
} // namespace QxMapModule

// The map module's data side: the map database of the current bundle (borrowed from the bundle database),
// its table versions, and one reader per table, chosen by the table's version and made on first demand.
// A table that `tableVersions` does not list counts as version 0, and so does every table of a database
// without `tableVersions`.
//
// The map data counts as loaded once a database is in use whose pois table can be queried; until then,
// and after unloadMapData, every reader factory answers null and makes nothing. A version that has no
// reader gives null too, and nothing is kept, so the next call looks again. A reader, once made, is kept
// until unloadMapData whatever later calls ask; the caller borrows it. Main thread only.
//
// The map module registers the object with the viewer for the notifications 5 (configuration loaded: the
// map data is loaded), 11 (dataset loaded: the map layers are built) and 12 (dataset unloading: they are
// cleared), and with the engine context's pick handler, whose taps it turns into places for the map
// module's place callback.
class QxMapDatabases : public QxEngine::QxIViewerListener, public QxEngine::QxIPickListener
{
public:
    // The tags resolved through the viewer's tag map when the object is made.
    enum Tag
    {
        eSpatialLayoutTag = 0,
        eSpatialReferenceTag = 1,
        eLayerTag = 2,
        eQueryTag = 3,
        eNotifyPoiSelectedOnClickTag = 4,
        eTagCount = 5
    };

    // The application (not owned, not null) outlives the object; its viewer gives the tags and its bundle
    // database, as it is now, is the one this object uses.
    explicit QxMapDatabases(QxApplication::QxApplicationImpl* application);
    QxMapDatabases(const QxMapDatabases&) = delete;
    QxMapDatabases& operator=(const QxMapDatabases&) = delete;
    // Unloads first.
    ~QxMapDatabases() override;

    // 5: loadMapData. 11, only while a database is in use: the place colour manager hears of the units the
    // archive manager attaches, the map layers are built and the map module is told. 12: the colour
    // manager stops listening and the map layers are cleared. Other codes: nothing.
    void notify(unsigned code, QxEngine::QxSceneHost* viewer) override;

    // Unloads, reads the map's flags from the viewer's configuration ("./flags/flag" under its root; flags
    // not named keep their values, except the ground altitude, 0.01 unless named), then uses the bundle
    // database's map database as useDatabase does. Without a bundle database only the flags are read.
    void loadMapData(QxEngine::QxSceneHost* viewer);

    // A tap on a map shape (a drawable with a spatial-reference context) gives the place whose shape has
    // the reference "<layer>/<part>/<first element + drawable index>[/<triangle>]", at the hit point in
    // the layer's system. A tap on anything else gives the nearest "ID" of a query context from the hit
    // node up, told only when that node (or the ancestor that gave the ID) is tagged to notify, at the hit
    // point in the system of the first layer node above it (the scene's without one). The place callback
    // hears at most one place per tap; nothing without a callback.
    void handlePick(const QxEngine::QxPickHit& hit) override;

    QxApplication::QxApplicationImpl* getApplication() const { return mApplication; }
    QxBundleDatabase* getBundleDatabase() const { return mBundleDatabase; }
    const QxSpatialTag& getTag(Tag tag) const { return mTags[tag]; }

    // Unloads, then takes `database` (borrowed; null leaves the object unloaded) as the map database, reads
    // its table versions, has the layer builder prepare its queries, makes a place colour manager (which
    // reads the shape table at once) with the ground altitude of the last flags, reads the place names,
    // and counts the map data as loaded when "SELECT count(*) FROM pois" gives a row and "SELECT * FROM
    // pois" prepares. Loaded map data is then read: floors, polygons and points (in the scene's system),
    // pois, and the points and polygons of each place. The database must outlive its use here, until the
    // next call or unloadMapData; every reader made from it goes at those times.
    void useDatabase(QxSQLiteDatabase* database);
    // The map database, null while none is in use.
    QxSQLiteDatabase* getDatabase() const { return mDatabase; }
    bool isMapDataLoaded() const { return mMapDataLoaded; }

    // Reads `tableVersions` once per database: each row's "version" under its "tableName" (a later row of a
    // name replaces an earlier one). Without the table every table counts as version 0.
    void readTableVersions();
    // The version of the named table (the exact name), 0 when it is not listed.
    void getTableVersion(const std::string& tableName, unsigned& version) const;

    // The bundle database's floors reader, asked for once the map data is loaded and kept (not owned) until
    // unload; null without a bundle database or when it has no floors reader.
    QxFloorDAO* getFloorDAO();

    // The reader of each table by its version (the table's name in `tableVersions` first); any version not
    // named has no reader.
    // "polygons" 1: QxPolygonDAO (which reads only when "floors" is at 1 too).
    QxPolygonDAO* createPolygonDAO();
    // "points" 0: QxPointDAOImpl<0u>; 1: QxPointDAOImpl<1u>.
    QxPointDAO* createPointDAO();
    // "pois" 2: QxPoiDAO.
    QxPoiDAO* createPoiDAO();
    // "mapImages" 0: QxMapImageDAO; 1: QxMapImageDAOV1; 2 and 3: QxMapImageDAOV2.
    QxMapImageDAO* createMapImageDAO();
    // "viewpoints" 0 and 1: QxViewpointDAO.
    QxViewpointDAO* createViewpointDAO();
    // "mapLabelBBs" 0 and 1: QxMapLabelBBDAO; 2: QxMapLabelBBDAOV2; 3: QxMapLabelBBDAOV3; 4 and 5:
    // QxMapLabelBBDAOV4.
    QxMapLabelBBDAO* createMapLabelBBDAO();
    // "mapShapes" 0: QxMapShapeDAO; 1: QxMapShapeDAOV1.
    QxMapShapeDAO* createMapShapeDAO();
    // "dataset" (not "datasets") 0 and 1: QxDatasetDAO.
    QxDatasetDAO* createDatasetDAO();

    // From the flag "mapGroundMaxAltitude" of the last configuration loaded; 0.01 without it.
    float getGroundMaxAltitude() const { return mGroundMaxAltitude; }

    // The place colour manager, from useDatabase with a database until unloadMapData; null otherwise.
    QxPlaceColorManager* getPlaceColorManager() const { return mPlaceColorManager.get(); }
    // Handed unchanged to the place colour manager (see QxPlaceColorManager); nothing without one.
    void setPlaceColor(const std::string& placeID, const QxMapModule::QxPlaceColorDescriptor& descriptor);
    void setPlaceColor(const std::vector<std::string>& placeIDs,
                       const QxMapModule::QxPlaceColorDescriptor& descriptor);
    void setPlaceColor(const std::map<std::string, QxMapModule::QxPlaceColorDescriptor>& colors);
    void resetPlaceColor(const std::string& placeID);
    void resetPlaceColor(const std::vector<std::string>& placeIDs);

    // The map data read at the last configuration load.
    QxMapData& getMapData() { return *mMapData; }
    QxMapLayerBuilder& getLayerBuilder() { return *mLayerBuilder; }
    bool isMapLayersBuilt() const;

    // The map module's callback (borrowed, may be null) that hears picked places.
    void setPlaceCallback(QxMapModule::QxPlaceCallback* callback) { mPlaceCallback = callback; }
    QxMapModule::QxPlaceCallback* getPlaceCallback() const { return mPlaceCallback; }

    // Handed to the layer builder.
    void setPlaceName(const std::string& placeID, const std::string& name);
    void setPlaceIcon(const std::string& placeID, const QxMapModule::QxPlaceIconDescriptor& icon);
    bool getPlaceName(const std::string& placeID, std::string& name) const;

    // Back to the unloaded state: the place colour manager is deleted (the scene keeps its colours), the
    // readers are deleted (the floors reader only forgotten), the table versions and the loaded flag
    // cleared; the map data, the place names and icons are forgotten, the map layers cleared, the layer
    // builder's queries released and the database forgotten. The map's flags stay.
    void unloadMapData();

private:
    // The flags of the configuration under `root` (null: none named).
    void readFlags(const QxXmlNode* root);
    void readPlaceNames();
    void readMapData();
    // Tells the map module that the map layers of a loaded dataset are built.
    void notifyMapModuleLoaded();
    void pickMapShape(const QxEngine::QxPickHit& hit, uint32_t layerTag, uint32_t partId, uint32_t index,
                      QxEngine::QxPosition& position);
    void pickQueriedObject(const QxEngine::QxPickHit& hit, QxEngine::QxPosition& position);

    unsigned tableVersion(const std::string& tableName) const;
    // The reader in `slot`, made when there is none yet and the map data is loaded: `make` answers null for
    // a version without reader.
    template <typename Reader, typename Make> Reader* held(std::unique_ptr<Reader>& slot, Make make);
    bool poisTableAnswers() const;

    QxApplication::QxApplicationImpl* mApplication;
    QxBundleDatabase* mBundleDatabase;
    QxSQLiteDatabase* mDatabase = nullptr;
    bool mMapDataLoaded = false;
    QxSpatialTag mTags[eTagCount];

    bool mVersionsRead = false;
    std::map<std::string, uint32_t> mTableVersions;

    std::unique_ptr<QxMapImageDAO> mMapImageDAO;
    std::unique_ptr<QxMapLabelBBDAO> mMapLabelBBDAO;
    std::unique_ptr<QxPoiDAO> mPoiDAO;
    std::unique_ptr<QxMapShapeDAO> mMapShapeDAO;
    std::unique_ptr<QxViewpointDAO> mViewpointDAO;
    std::unique_ptr<QxDatasetDAO> mDatasetDAO;
    std::unique_ptr<QxPolygonDAO> mPolygonDAO;
    std::unique_ptr<QxPointDAO> mPointDAO;
    // The bundle database's.
    QxFloorDAO* mFloorDAO = nullptr;
    std::unique_ptr<QxMapData> mMapData;
    std::unique_ptr<QxMapLayerBuilder> mLayerBuilder;
    QxMapModule::QxPlaceCallback* mPlaceCallback = nullptr;
    float mGroundMaxAltitude;
    // Holds statements of the database while it reads; goes first at unload.
    std::unique_ptr<QxPlaceColorManager> mPlaceColorManager;
};
