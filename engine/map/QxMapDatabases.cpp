/*
 * Connects the map database of the loaded configuration with the scene's layers, place colours and
 * clicks. The viewer's notices drive it: a loaded configuration brings in flags, table versions,
 * names and map data, a loaded dataset builds the map layers, and an unloading one clears them.
 * Table readers are made on demand through held, which gives nothing until mMapDataLoaded is set.
 * Clicks enter at handlePick, which looks for the place behind a hit and tells mPlaceCallback.
 * unloadMapData takes the state down again and runs before each load.
 */
#include "map/QxMapDatabases.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "archivemanager/QxArchiveManager.h"
#include "foundation/QxPositionToolbox.h"
#include "layerdata/QxSpatialReferenceContext.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerManagerPrivate.h"
#include "layers/QxLayerRegistry.h"
#include "map/QxBundleDatabase.h"
#include "map/QxMapData.h"
#include "map/QxMapLayerBuilder.h"
#include "map/QxMapModuleImpl.h"
#include "map/QxPlaceCallback.h"
#include "map/QxPlaceColorDescriptor.h"
#include "map/QxPlaceColorManager.h"
#include "mapdata/QxDatasetDAO.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxMapImageDAO.h"
#include "mapdata/QxMapImageDAOV1.h"
#include "mapdata/QxMapImageDAOV2.h"
#include "mapdata/QxMapLabelBBDAO.h"
#include "mapdata/QxMapLabelBBDAOV2.h"
#include "mapdata/QxMapLabelBBDAOV3.h"
#include "mapdata/QxMapLabelBBDAOV4.h"
#include "mapdata/QxMapShapeDAO.h"
#include "mapdata/QxMapShapeDAOV1.h"
#include "mapdata/QxPoiDAO.h"
#include "mapdata/QxPointDAOImpl.h"
#include "mapdata/QxPolygonDAO.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"
#include "mapdata/QxTableVersions.h"
#include "mapdata/QxViewpointDAO.h"
#include "objects/QxQueryContext.h"
#include "picking/QxPickResult.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialTagMap.h"
#include "xml/QxXmlNode.h"

#include <cassert>

namespace {

// The order has to follow the tag constants of QxMapDatabases, because the constructor stores the
// tag of name i in mTags[i].
const char* const mscTagNames[QxMapDatabases::eTagCount] = {"spatialLayout", "spatialReference", "qxlayer",
                                                            "query", "notifypoiselectedonclick"};

bool isOn(const std::string& value)
{
    // The match is exact and case-sensitive, so "On" or "TRUE" counts as off.
    return value == "on" || value == "1" || value == "true";
}

// The value's index among the names; `current` when it is none of them.
int choice(const std::string& value, std::initializer_list<const char*> names, int current)
{
    // For the names {"eFaceUpOrDown", "e2DCameraFacing", "eCameraFacing"}, "eCameraFacing" gives
    // 2; a misspelt value leaves the setting as it was.
    int index = 0;
    for (const char* name : names) {
        if (value == name)
            return index;
        ++index;
    }
    return current;
}

// The "ID" attribute of the node's query context: true and the value when it has one.
bool queriedID(const QxSpatial& node, const QxSpatialTag& queryTag, std::string& id)
{
    const QxSpatialContext* context = node.getContext(queryTag);
    const QxQueryContext* query = context ? context->asQueryContext() : nullptr;
    if (!query)
        return false;
    auto found = query->getAttributes().find("ID");
    if (found == query->getAttributes().end())
        return false;
    // An attribute that is present but empty still answers true, so the callers test the string as
    // well.
    id = found->second;
    return true;
}

} // namespace

QxMapDatabases::QxMapDatabases(QxApplication::QxApplicationImpl* application)
    : mApplication(application), mBundleDatabase(application->getBundleDatabase()),
      mMapData(std::make_unique<QxMapData>()), mLayerBuilder(std::make_unique<QxMapLayerBuilder>(*this)),
      mGroundMaxAltitude(QxPlaceColorManager::mscDefaultGroundAltitude)
{
    assert(application);
    // The tags are looked up once here, so that a pick can use them without a search by name.
    QxSpatialTagMap* tagMap = application->getEngineContext()->getViewer()->getTagMap();
    for (int tag = 0; tag < eTagCount; ++tag)
        mTags[tag] = tagMap->getOrCreateTag(mscTagNames[tag]);
}

QxMapDatabases::~QxMapDatabases()
{
    // Run explicitly, so that the readers and statements go in the order unloadMapData keeps and
    // not in the order of the members.
    unloadMapData();
}

// Expects the configuration's notice before the dataset's, since building layers needs the
// database that loadMapData sets.
void QxMapDatabases::notify(unsigned code, QxEngine::QxSceneHost* viewer)
{
    switch (code) {
    case QxEngine::QxSceneHost::eConfigurationLoaded:
        loadMapData(viewer);
        break;
    case QxEngine::QxSceneHost::eDatasetLoaded:
        // Without a database no layers are built, and the map module is not told that a map has
        // loaded.
        if (!mDatabase)
            break;
        if (mPlaceColorManager && viewer)
            mPlaceColorManager->listenTo(viewer->getArchiveManager());
        mLayerBuilder->buildMapLayers();
        // Told last, so that the listeners find the map layers already built.
        notifyMapModuleLoaded();
        break;
    case QxEngine::QxSceneHost::eDatasetUnloading:
        // The colour manager stops listening before the layers are cleared, so the clearing does
        // not reach it as archive events.
        if (mPlaceColorManager)
            mPlaceColorManager->listenTo(nullptr);
        mLayerBuilder->clearMapLayers();
        break;
    default:
        break;
    }
}

void QxMapDatabases::notifyMapModuleLoaded()
{
    // The application's map module tells its place listeners; a stand-in module of another kind has none.
    if (auto* module = dynamic_cast<QxMapModule::QxMapModuleImpl*>(mApplication->getMapModule()))
        module->notifyMapDatabaseLoaded();
}

// Runs on each loaded configuration, also when it names no database; the earlier map is then
// dropped and nothing takes its place.
void QxMapDatabases::loadMapData(QxEngine::QxSceneHost* viewer)
{
    unloadMapData();
    // The bundle database is made anew with every configuration.
    mBundleDatabase = mApplication->getBundleDatabase();
    const QxConfig* config = viewer ? viewer->getConfig() : nullptr;
    // The flags come before the database, because useDatabase passes mGroundMaxAltitude to the
    // colour manager and readPlaceNames looks at the debug label flag.
    readFlags(config ? config->getRootNode() : nullptr);
    useDatabase(mBundleDatabase ? mBundleDatabase->getDatabase() : nullptr);
}

void QxMapDatabases::readFlags(const QxXmlNode* root)
{
    // Set back before the null check, so that an altitude from an earlier configuration does not
    // carry over.
    mGroundMaxAltitude = QxPlaceColorManager::mscDefaultGroundAltitude;
    if (!root)
        return;
    QxMapLayerBuilder::Flags& flags = mLayerBuilder->getFlags();
    QxXmlNode nodes = root->select("./flags/flag");
    // Goes through the flags in document order, so the last of several with the same name decides;
    // names not listed here are passed over.
    while (nodes.hasNext()) {
        nodes.next();
        std::string name;
        std::string value;
        nodes.getString("@name", name, "");
        nodes.getString("@value", value, "");
        if (name == "mapDebugLabels")
            flags.mDebugLabels = isOn(value);
        else if (name == "mapDebugLabelBBoxes")
            flags.mDebugLabelBBoxes = isOn(value);
        else if (name == "mapOutlineFont")
            flags.mOutlineFont = isOn(value);
        else if (name == "mapLabelOrientation")
            flags.mLabelOrientation =
                choice(value, {"eFaceUpOrDown", "e2DCameraFacing", "eCameraFacing"}, flags.mLabelOrientation);
        else if (name == "mapLabelSizePolicy")
            flags.mLabelSizePolicy = choice(
                value, {"eConstantScale", "eFitRectangle", "eRectangleMultiline", "eFixedRectangleMultiline"},
                flags.mLabelSizePolicy);
        else if (name == "mapGroundMaxAltitude")
            nodes.getFloat("@value", mGroundMaxAltitude, QxPlaceColorManager::mscDefaultGroundAltitude);
    }
}

void QxMapDatabases::useDatabase(QxSQLiteDatabase* database)
{
    unloadMapData();
    // Assigned after unloadMapData, which sets mDatabase to null itself.
    mDatabase = database;
    if (!mDatabase)
        return;
    // The versions have to be known before prepareStatements and before any create method, as both
    // choose by them.
    readTableVersions();
    mLayerBuilder->prepareStatements(*mDatabase, tableVersion("floors"), tableVersion("ranges"));
    mPlaceColorManager =
        std::make_unique<QxPlaceColorManager>(this, mApplication->getEngineContext()->getViewer());
    mPlaceColorManager->setGroundAltitude(mGroundMaxAltitude);
    // Names are read before the check on the pois table, so they do not depend on mMapDataLoaded.
    readPlaceNames();
    // This flag opens the readers: held and getFloorDAO give null while it is false, so it has to
    // be set before readMapData.
    mMapDataLoaded = poisTableAnswers();
    if (mMapDataLoaded)
        readMapData();
}

void QxMapDatabases::readPlaceNames()
{
    // A null statement, as for a database without these columns, leaves the names empty and is not
    // treated as an error.
    std::unique_ptr<QxStatement> rows(mDatabase->prepare("SELECT poiID,name FROM pois"));
    if (!rows)
        return;
    const int poiIDColumn = rows->getColumnIndex("poiID");
    const int nameColumn = rows->getColumnIndex("name");
    std::unordered_map<std::string, std::string>& names = mLayerBuilder->getNames();
    const bool debugLabels = mLayerBuilder->getFlags().mDebugLabels;
    while (rows->step()) {
        std::string poiID;
        std::string name;
        rows->getText(poiIDColumn, poiID, "");
        rows->getText(nameColumn, name, "");
        // With debug labels on, a place without a name shows its ID, so a place "A12" with an
        // empty name is labelled "A12".
        if (debugLabels && name.empty())
            name = poiID;
        // If a poiID occurs in more than one row, the last row read gives the name.
        names[poiID] = name;
    }
}

// Each table is read on its own: a reader that is null because of its table's version leaves its
// map empty, and the others are still filled.
void QxMapDatabases::readMapData()
{
    QxEngine::QxPositionToolbox* toolbox = mApplication->getEngineContext()->getPositionToolbox();
    // Polygons and points are read with the scene's reference system, which is null when the
    // engine has no position toolbox.
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> sceneSRS =
        toolbox ? toolbox->getSceneSRS() : QxEngine::QxConstRefPtr<QxEngine::QxSRS>();
    if (QxFloorDAO* floors = getFloorDAO())
        floors->readFloors(mMapData->mFloors);
    if (QxPolygonDAO* polygons = createPolygonDAO())
        polygons->readPolygons(mMapData->mPolygons, sceneSRS);
    if (QxPointDAO* points = createPointDAO())
        points->getPoints(mMapData->mPoints, sceneSRS);
    if (QxPoiDAO* pois = createPoiDAO())
        pois->getPois(mMapData->mPois);
    mMapData->mPointsByPlace.clear();
    // The source map is ordered by ID, so each place's list comes out ascending without a sort:
    // points 7 and 3 of one place give {3, 7}.
    for (const auto& [id, point] : mMapData->mPoints)
        mMapData->mPointsByPlace[point.mPoiID].push_back(id);
    mMapData->mPolygonsByPlace.clear();
    // Built the same way as the points, after the polygons have been read, because the lists hold
    // nothing but their IDs.
    for (const auto& [id, polygon] : mMapData->mPolygons)
        mMapData->mPolygonsByPlace[polygon.mPoiID].push_back(id);
}

// Asks whether the table can be queried, not whether it has rows: count(*) gives one row even for
// an empty table, so an empty pois table passes.
bool QxMapDatabases::poisTableAnswers() const
{
    std::unique_ptr<QxStatement> count(mDatabase->prepare("SELECT count(*) FROM pois"));
    if (!count || !count->step())
        return false;
    // Ends the first statement before the next is prepared; the second one is prepared as a test
    // and not stepped.
    count.reset();
    std::unique_ptr<QxStatement> rows(mDatabase->prepare("SELECT * FROM pois"));
    return rows != nullptr;
}

void QxMapDatabases::readTableVersions()
{
    // Reads once per database; unloadMapData clears the flag, so the next database gets its own
    // versions.
    if (mVersionsRead || !mDatabase)
        return;
    mVersionsRead = true;
    mTableVersions = qxReadTableVersions(*mDatabase);
}

void QxMapDatabases::getTableVersion(const std::string& tableName, unsigned& version) const
{
    version = tableVersion(tableName);
}

// A table without an entry counts as version 0. Some create methods take 0 as a layout they can
// read and others refuse it, so a missing entry does not always mean a missing reader.
unsigned QxMapDatabases::tableVersion(const std::string& tableName) const
{
    auto found = mTableVersions.find(tableName);
    return found == mTableVersions.end() ? 0u : found->second;
}

QxFloorDAO* QxMapDatabases::getFloorDAO()
{
    // The reader belongs to the bundle database and is shared with its other users, which is why a
    // plain pointer is kept here and unloadMapData sets it to null without deleting it.
    if (mMapDataLoaded && !mFloorDAO && mBundleDatabase)
        mFloorDAO = mBundleDatabase->getFloorDAO();
    return mFloorDAO;
}

// Keeps one reader per slot and makes it on first demand. If make returns null for an unsupported
// version, the slot stays empty and the next call asks again, with the same answer until another
// database is used. The pointer is borrowed and ends with unloadMapData.
template <typename Reader, typename Make> Reader* QxMapDatabases::held(std::unique_ptr<Reader>& slot, Make make)
{
    if (!mMapDataLoaded)
        return nullptr;
    if (!slot)
        slot.reset(make(mDatabase));
    return slot.get();
}

QxPolygonDAO* QxMapDatabases::createPolygonDAO()
{
    return held(mPolygonDAO, [this](QxSQLiteDatabase* database) -> QxPolygonDAO* {
        // Version 1 alone is supported, so a polygons table without a version entry gives no
        // reader; the floors version is passed along because the reader takes both.
        const unsigned version = tableVersion("polygons");
        return version == 1 ? new QxPolygonDAO(database, tableVersion("floors"), version) : nullptr;
    });
}

QxPointDAO* QxMapDatabases::createPointDAO()
{
    return held(mPointDAO, [this](QxSQLiteDatabase* database) -> QxPointDAO* {
        // Here a missing version entry does have a reader, the one for version 0, unlike for
        // polygons and pois.
        switch (tableVersion("points")) {
        case 0:
            return new QxPointDAOImpl<0u>(database);
        case 1:
            return new QxPointDAOImpl<1u>(database);
        default:
            return nullptr;
        }
    });
}

QxPoiDAO* QxMapDatabases::createPoiDAO()
{
    return held(mPoiDAO, [this](QxSQLiteDatabase* database) {
        // Picks on map shapes depend on this reader too, so with another pois version pickMapShape
        // reports nothing.
        return tableVersion("pois") == 2 ? new QxPoiDAO(database) : nullptr;
    });
}

QxMapImageDAO* QxMapDatabases::createMapImageDAO()
{
    return held(mMapImageDAO, [this](QxSQLiteDatabase* database) -> QxMapImageDAO* {
        // Versions 2 and 3 share one reader; a version above 3 gives none, so an unknown layout is
        // not read with an older reader.
        switch (tableVersion("mapImages")) {
        case 0:
            return new QxMapImageDAO(database);
        case 1:
            return new QxMapImageDAOV1(database);
        case 2:
        case 3:
            return new QxMapImageDAOV2(database);
        default:
            return nullptr;
        }
    });
}

QxViewpointDAO* QxMapDatabases::createViewpointDAO()
{
    return held(mViewpointDAO, [this](QxSQLiteDatabase* database) {
        // Versions 0 and 1 are read by the same class.
        return tableVersion("viewpoints") <= 1 ? new QxViewpointDAO(database) : nullptr;
    });
}

QxMapLabelBBDAO* QxMapDatabases::createMapLabelBBDAO()
{
    return held(mMapLabelBBDAO, [this](QxSQLiteDatabase* database) -> QxMapLabelBBDAO* {
        // Five versions and the missing entry map to four readers: 0 and 1 share the first, 4 and
        // 5 the last.
        switch (tableVersion("mapLabelBBs")) {
        case 0:
        case 1:
            return new QxMapLabelBBDAO(database);
        case 2:
            return new QxMapLabelBBDAOV2(database);
        case 3:
            return new QxMapLabelBBDAOV3(database);
        case 4:
        case 5:
            return new QxMapLabelBBDAOV4(database);
        default:
            return nullptr;
        }
    });
}

QxMapShapeDAO* QxMapDatabases::createMapShapeDAO()
{
    return held(mMapShapeDAO, [this](QxSQLiteDatabase* database) -> QxMapShapeDAO* {
        // The reader of version 0 also serves a database whose versions do not mention mapShapes.
        switch (tableVersion("mapShapes")) {
        case 0:
            return new QxMapShapeDAO(database);
        case 1:
            return new QxMapShapeDAOV1(database);
        default:
            return nullptr;
        }
    });
}

QxDatasetDAO* QxMapDatabases::createDatasetDAO()
{
    return held(mDatasetDAO, [this](QxSQLiteDatabase* database) {
        return tableVersion("dataset") <= 1 ? new QxDatasetDAO(database) : nullptr;
    });
}

void QxMapDatabases::setPlaceColor(const std::string& placeID,
                                   const QxMapModule::QxPlaceColorDescriptor& descriptor)
{
    // The colour manager exists while a database is in use, so a colour set before that is dropped
    // and not kept for later.
    if (mPlaceColorManager)
        mPlaceColorManager->setPlaceColor(placeID, descriptor);
}

void QxMapDatabases::setPlaceColor(const std::vector<std::string>& placeIDs,
                                   const QxMapModule::QxPlaceColorDescriptor& descriptor)
{
    if (mPlaceColorManager)
        mPlaceColorManager->setPlaceColor(placeIDs, descriptor);
}

void QxMapDatabases::setPlaceColor(const std::map<std::string, QxMapModule::QxPlaceColorDescriptor>& colors)
{
    if (mPlaceColorManager)
        mPlaceColorManager->setPlaceColor(colors);
}

void QxMapDatabases::resetPlaceColor(const std::string& placeID)
{
    if (mPlaceColorManager)
        mPlaceColorManager->resetPlaceColor(placeID);
}

void QxMapDatabases::resetPlaceColor(const std::vector<std::string>& placeIDs)
{
    if (mPlaceColorManager)
        mPlaceColorManager->resetPlaceColor(placeIDs);
}

// Can be called at any time and repeatedly: the constructor creates mMapData and mLayerBuilder,
// and resetting an empty reader does nothing. loadMapData relies on this, as useDatabase calls it
// a second time.
void QxMapDatabases::unloadMapData()
{
    // The colour manager was made with a pointer to this object, so it goes first, while the data
    // and layers here still exist.
    mPlaceColorManager.reset();
    // The readers hold statements of the database: they go before it is forgotten.
    mMapImageDAO.reset();
    mMapLabelBBDAO.reset();
    mPoiDAO.reset();
    mMapShapeDAO.reset();
    mViewpointDAO.reset();
    mDatasetDAO.reset();
    mPolygonDAO.reset();
    mPointDAO.reset();
    mFloorDAO = nullptr;
    mTableVersions.clear();
    mVersionsRead = false;
    mMapDataLoaded = false;
    // A map that follows must show nothing of this one.
    mMapData->clear();
    mLayerBuilder->getNames().clear();
    mLayerBuilder->clearIcons();
    mLayerBuilder->clearMapLayers();
    // These statements were prepared on mDatabase by useDatabase, so they are released before the
    // pointer is cleared.
    mLayerBuilder->releaseStatements();
    mDatabase = nullptr;
}

bool QxMapDatabases::isMapLayersBuilt() const
{
    return mLayerBuilder->isMapLayersBuilt();
}

void QxMapDatabases::setPlaceName(const std::string& placeID, const std::string& name)
{
    mLayerBuilder->setPlaceName(placeID, name);
}

void QxMapDatabases::setPlaceIcon(const std::string& placeID, const QxMapModule::QxPlaceIconDescriptor& icon)
{
    mLayerBuilder->setPlaceIcon(placeID, icon);
}

bool QxMapDatabases::getPlaceName(const std::string& placeID, std::string& name) const
{
    return mLayerBuilder->getPlaceName(placeID, name);
}

// Chooses between two ways to find the place. A node with a spatial reference context is a map
// shape, looked up in the database; any other node is searched, with its parents, for a queried
// ID.
void QxMapDatabases::handlePick(const QxEngine::QxPickHit& hit)
{
    if (!mPlaceCallback || !hit.mNode)
        return;
    QxEngine::QxPositionToolbox* toolbox = mApplication->getEngineContext()->getPositionToolbox();
    // The hit point starts out in the scene's reference system; both ways convert it to the
    // layer's system when they find the layer.
    QxEngine::QxPosition position(hit.mPoint[0], hit.mPoint[1], hit.mPoint[2],
                                  toolbox ? toolbox->getSceneSRS() : QxEngine::QxConstRefPtr<QxEngine::QxSRS>());
    const QxSpatialContext* context = hit.mNode->getContext(mTags[eSpatialReferenceTag]);
    if (const QxSpatialReferenceContext* reference = context ? context->asSpatialReferenceContext() : nullptr)
        pickMapShape(hit, reference->getLayerTag(), reference->getPartId(), reference->getIndex(), position);
    else
        pickQueriedObject(hit, position);
}

// Rebuilds the text key by which the database knows a shape, asks the pois reader for its place
// and tells the callback. A step without a result ends quietly, since a click on a shape without a
// place is normal.
void QxMapDatabases::pickMapShape(const QxEngine::QxPickHit& hit, uint32_t layerTag, uint32_t partId,
                                  uint32_t index, QxEngine::QxPosition& position)
{
    QxPoiDAO* pois = createPoiDAO();
    QxEngine::QxViewer* viewer = mApplication->getEngineContext()->getViewer();
    QxArchiveManager* archiveManager = viewer ? viewer->getArchiveManager() : nullptr;
    QxLayerRegistry* registry = archiveManager ? archiveManager->getLayerRegistry() : nullptr;
    if (!pois || !registry)
        return;
    // The node carries just the layer's tag number, while the key needs the name, so the registry
    // is searched for the layer with that number.
    const std::string* layerName = nullptr;
    for (const QxRefPtr<QxLayer>& layer : registry->getLayers()) {
        if (layer && layer->getLayerNameTag().getValue() == layerTag) {
            layerName = &layer->getName();
            break;
        }
    }
    if (!layerName)
        return;
    // The drawable's element number: the first element of its load plus the hit batch's position.
    const long long element = static_cast<long long>(index) + hit.mGeometryIndex;
    // For layer "ground", part 2, index 10 and geometry index 5 the key is "ground/2/15"; a
    // primitive index of 3 makes it "ground/2/15/3", and a negative one adds nothing.
    std::string key = *layerName + "/" + std::to_string(partId) + "/" + std::to_string(element);
    if (hit.mPrimitiveIndex >= 0)
        key += "/" + std::to_string(hit.mPrimitiveIndex);
    QxPoiDAO::Poi poi;
    if (!pois->getPoiForSpatialReference(key, poi) || poi.mPoiID.empty())
        return;
    QxEngine::QxEngineImpl* engine = mApplication->getEngineImpl();
    QxEngine::QxLayerManager* layers = engine ? engine->getLayerManager() : nullptr;
    if (layers && layers->getPrivate()) {
        // If the layer or the toolbox is not found, the place is still reported, with its position
        // in the scene's system.
        QxEngine::QxRefPtr<QxEngine::QxLayer> layer = layers->getPrivate()->findLayerByTag(QxSpatialTag(layerTag));
        QxEngine::QxPositionToolbox* toolbox = mApplication->getEngineContext()->getPositionToolbox();
        if (layer && toolbox)
            toolbox->convert(position, layer->getSRS());
    }
    mPlaceCallback->onPlaceSelected(poi.mPoiID, position);
}

// Looks at the hit node first and then climbs its parents. The climb has two aims, the nearest
// non-empty ID and the layer whose system the position needs, so it goes on after the ID is found.
void QxMapDatabases::pickQueriedObject(const QxEngine::QxPickHit& hit, QxEngine::QxPosition& position)
{
    const QxSpatialTag& queryTag = mTags[eQueryTag];
    const QxSpatialTag& notifyTag = mTags[eNotifyPoiSelectedOnClickTag];
    std::string placeID;
    bool found = false;
    bool notify = false;
    if (queriedID(*hit.mNode, queryTag, placeID)) {
        found = !placeID.empty();
        notify = hit.mNode->hasTag(notifyTag);
    }
    QxEngine::QxPositionToolbox* toolbox = mApplication->getEngineContext()->getPositionToolbox();
    for (const QxSpatial* node = hit.mNode->getParent(); node; node = node->getParent()) {
        std::string id;
        // Once an ID is found, the parents' IDs and notify tags no longer count, so the innermost
        // object decides.
        if (!found && queriedID(*node, queryTag, id)) {
            placeID = id;
            found = !id.empty();
            // A notify tag on a node with an empty ID is kept and applies to the ID found further
            // up.
            notify = notify || node->hasTag(notifyTag);
        }
        // Tested after the ID, so a layer's own node can still supply the place.
        if (!node->hasTag(mTags[eLayerTag]))
            continue;
        const auto* hosted = dynamic_cast<const QxEngine::QxHostedLayerPrivate*>(node->getPrivate());
        if (hosted && hosted->getOwnerLayer()) {
            if (toolbox)
                toolbox->convert(position, hosted->getOwnerLayer()->getSRS());
            // The climb ends at the first layer node with an owner layer, so an ID above that
            // layer is not used. A tagged node without an owner is passed by.
            break;
        }
    }
    // Both are needed: an object with an ID but without the notify tag stays silent when clicked.
    if (found && notify)
        mPlaceCallback->onPlaceSelected(placeID, position);
}
