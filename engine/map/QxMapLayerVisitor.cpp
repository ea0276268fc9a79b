#include "map/QxMapLayerVisitor.h"

#include "application/QxApplicationImpl.h"
#include "application/QxViewer.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapImageDAO.h"
#include "map/QxMapImageRecord.h"
#include "map/QxMapModuleImpl.h"
#include "map/QxMapShapeDAO.h"
#include "scene/QxGradientLayer.h"

#include <map>
#include <string>
#include <vector>

namespace QxMapModule {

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
            spots.push_back({record.mPoiID, QxVec2f(record.mCenterX, record.mCenterY),
                             static_cast<int32_t>(record.mAltitude)});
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
