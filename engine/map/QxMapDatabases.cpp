#include "map/QxMapDatabases.h"

#include "application/QxApplicationImpl.h"
#include "application/QxViewer.h"
#include "map/QxBundleDatabase.h"
#include "map/QxDatasetDAO.h"
#include "map/QxMapData.h"
#include "map/QxMapImageDAO.h"
#include "map/QxMapImageDAOV1.h"
#include "map/QxMapImageDAOV2.h"
#include "map/QxMapLabelBBDAO.h"
#include "map/QxMapLabelBBDAOV2.h"
#include "map/QxMapLabelBBDAOV3.h"
#include "map/QxMapLabelBBDAOV4.h"
#include "map/QxMapLayerBuilder.h"
#include "map/QxMapShapeDAO.h"
#include "map/QxMapShapeDAOV1.h"
#include "map/QxPlaceColorDescriptor.h"
#include "map/QxPlaceColorManager.h"
#include "map/QxPoiDAO.h"
#include "map/QxPointDAOImpl.h"
#include "map/QxPolygonDAO.h"
#include "map/QxSQLiteDatabase.h"
#include "map/QxStatement.h"
#include "map/QxTableVersions.h"
#include "map/QxViewpointDAO.h"
#include "scene/QxSpatialTagMap.h"

#include <cassert>

namespace {

const char* const mscTagNames[QxMapDatabases::eTagCount] = {"spatialLayout", "spatialReference", "qxlayer",
                                                            "query", "notifypoiselectedonclick"};

} // namespace

QxMapDatabases::QxMapDatabases(QxApplication::QxApplicationImpl* application)
    : mApplication(application), mBundleDatabase(application->getBundleDatabase()),
      mMapData(std::make_unique<QxMapData>()), mLayerBuilder(std::make_unique<QxMapLayerBuilder>(*this))
{
    assert(application);
    QxSpatialTagMap* tagMap = application->getEngineContext()->getViewer()->getTagMap();
    for (int tag = 0; tag < eTagCount; ++tag)
        mTags[tag] = tagMap->getOrCreateTag(mscTagNames[tag]);
}

QxMapDatabases::~QxMapDatabases()
{
    unloadMapData();
}

void QxMapDatabases::useDatabase(QxSQLiteDatabase* database)
{
    unloadMapData();
    mDatabase = database;
    if (!mDatabase)
        return;
    readTableVersions();
    mPlaceColorManager =
        std::make_unique<QxPlaceColorManager>(this, mApplication->getEngineContext()->getViewer());
    mMapDataLoaded = poisTableAnswers();
}

bool QxMapDatabases::poisTableAnswers() const
{
    std::unique_ptr<QxStatement> count(mDatabase->prepare("SELECT count(*) FROM pois"));
    if (!count || !count->step())
        return false;
    count.reset();
    std::unique_ptr<QxStatement> rows(mDatabase->prepare("SELECT * FROM pois"));
    return rows != nullptr;
}

void QxMapDatabases::readTableVersions()
{
    if (mVersionsRead || !mDatabase)
        return;
    mVersionsRead = true;
    mTableVersions = qxReadTableVersions(*mDatabase);
}

void QxMapDatabases::getTableVersion(const std::string& tableName, unsigned& version) const
{
    version = tableVersion(tableName);
}

unsigned QxMapDatabases::tableVersion(const std::string& tableName) const
{
    auto found = mTableVersions.find(tableName);
    return found == mTableVersions.end() ? 0u : found->second;
}

QxFloorDAO* QxMapDatabases::getFloorDAO()
{
    if (mMapDataLoaded && !mFloorDAO && mBundleDatabase)
        mFloorDAO = mBundleDatabase->getFloorDAO();
    return mFloorDAO;
}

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
        const unsigned version = tableVersion("polygons");
        return version == 1 ? new QxPolygonDAO(database, tableVersion("floors"), version) : nullptr;
    });
}

QxPointDAO* QxMapDatabases::createPointDAO()
{
    return held(mPointDAO, [this](QxSQLiteDatabase* database) -> QxPointDAO* {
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
        return tableVersion("pois") == 2 ? new QxPoiDAO(database) : nullptr;
    });
}

QxMapImageDAO* QxMapDatabases::createMapImageDAO()
{
    return held(mMapImageDAO, [this](QxSQLiteDatabase* database) -> QxMapImageDAO* {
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
        return tableVersion("viewpoints") <= 1 ? new QxViewpointDAO(database) : nullptr;
    });
}

QxMapLabelBBDAO* QxMapDatabases::createMapLabelBBDAO()
{
    return held(mMapLabelBBDAO, [this](QxSQLiteDatabase* database) -> QxMapLabelBBDAO* {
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

void QxMapDatabases::unloadMapData()
{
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
