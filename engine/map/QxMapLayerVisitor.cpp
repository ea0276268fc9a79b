#include "map/QxMapLayerVisitor.h"

#include "application/QxApplicationImpl.h"
#include "application/QxViewer.h"
#include "layers/QxGradientLayer.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapModuleImpl.h"
#include "mapdata/QxMapImageDAO.h"
#include "mapdata/QxMapImageRecord.h"
#include "mapdata/QxMapShapeDAO.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QxMapModule {

namespace {

// The altitude as the spot's whole number; what the database gives beyond that range (or not a number)
// gives 0 rather than an undefined conversion.
int32_t wholeAltitude(float altitude)
{
    if (!std::isfinite(altitude) || altitude <= float(INT32_MIN) || altitude >= float(INT32_MAX))
        return 0;
    return static_cast<int32_t>(altitude);
}

} // namespace

void QxMapLayerVisitor::visitLayer(QxLayer&) {}

void QxMapLayerVisitor::visitGradientLayer(QxGradientLayer& layer)
{
    QxMapDatabases& databases = mModule.getMapDatabases();
    std::vector<QxGradientLayer::SpotItem> spots;
    unsigned version = 0;
    databases.getTableVersion("mapImages", version);
    QxMapImageDAO* images = version <= 3 ? databases.createMapImageDAO() : nullptr;
    if (images) {
        // Every layout of the table has the shared columns the spots need.
        std::vector<QxMapImageRecord> records;
        images->getImagesByPlaceIDPrefix(layer.getSpotPrefix(), records);
        for (const QxMapImageRecord& record : records)
            spots.push_back(
                {record.mPoiID, QxVec2f(record.mCenterX, record.mCenterY), wholeAltitude(record.mAltitude)});
    }

    std::map<std::string, std::string> placeIDs;
    databases.getTableVersion("mapShapes", version);
    QxMapShapeDAO* shapes = version <= 1 ? databases.createMapShapeDAO() : nullptr;
    if (shapes)
        shapes->getPlaceIDsBySpatialReference(placeIDs);

    QxEngine::QxViewer* viewer = databases.getApplication()->getEngineContext()->getViewer();
    if (viewer)
        layer.addSpots(spots, placeIDs, *viewer->getTagMap());
}

} // namespace QxMapModule
