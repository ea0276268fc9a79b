// The place data source's colour operations: shapes through the map module, icons through the engine points
// that carry the place's id.
//
// Every operation, single or batch, set or reset, acts before it returns: one ordered path, the caller's own
// order, so the last call wins. Deferring some of the work (a single set's shape request queued while its icon
// tint and the batches act at once) would let a set followed by a reset in the same turn end with the set's
// shape and a white icon, and a single set undo a batch called after it. Deferring bought nothing either:
// every call comes on the main thread, where the deferred work would run too.
#include "sdk/placedata/ZQRPlaceDataSource.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "foundation/QxColor.h"
#include "framework/ZQRPlaceDynamic.h"
#include "map/QxIMapModule.h"
#include "map/QxPlaceColorDescriptor.h"
#include "objects/QxIconMarker.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "platform/drawing/Color.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxQuery.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/utilities/ZQRColor.h"

#include <cmath>

namespace {

constexpr const char* mscIdTag = "ID";
constexpr platform::Color mscResetIconColor{1.0, 1.0, 1.0, 1.0};

// A colour whose components are all numbers; any other has no components to colour with.
bool hasComponents(const platform::Color& color)
{
    return std::isfinite(color.red) && std::isfinite(color.green) && std::isfinite(color.blue) &&
           std::isfinite(color.alpha);
}

QxEngine::QxColor engineColor(const platform::Color& color, bool opaque)
{
    return QxEngine::QxColor{static_cast<float>(color.red), static_cast<float>(color.green),
                             static_cast<float>(color.blue), opaque ? 1.0f : static_cast<float>(color.alpha)};
}

// The shape in the colour and its foot in the darker shade, both opaque: a half-transparent floor would show
// the floor below through it. Without components both stay opaque black.
QxMapModule::QxPlaceColorDescriptor shapeColor(const platform::Color& color)
{
    QxMapModule::QxPlaceColorDescriptor descriptor;
    if (!hasComponents(color))
        return descriptor;
    descriptor.mColor = engineColor(color, true);
    if (const std::optional<platform::Color> darker = ZQRColor::darkerColor(color))
        descriptor.mGroundColor = engineColor(*darker, true);
    return descriptor;
}

} // namespace

bool ZQRPlaceDataSource::hasSurface(const std::string& placeID) const
{
    const std::shared_ptr<ZQRPoi> poi = mPoiDao->get(placeID);
    if (!poi || poi->getBoundingPositions().size() < 2)
        return false;
    // A run-time place's POI is its engine point's outline; it has no shape of the map to recolour.
    return !std::dynamic_pointer_cast<ZQRPlaceDynamic>(mPlaceDao->get(placeID));
}

void ZQRPlaceDataSource::setIconPlaceID(const std::string& placeID, const platform::Color& color)
{
    if (hasSurface(placeID) || !hasComponents(color))
        return;
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    if (!engine)
        return;
    // Run-time places are found again by their tag, not through references kept to them.
    QxEngine::QxQuery query;
    query.where(mscIdTag, QxEngine::QxQuery::eEqual, placeID);
    for (const QxEngine::QxRefPtr<QxEngine::QxSpatial>& spatial : engine->query(query)) {
        Qx3DModule::QxPoint* point = spatial ? spatial->asPoint() : nullptr;
        const QxEngine::QxRefPtr<Qx3DModule::QxMarker> marker = point ? point->editMarker(0) : nullptr;
        if (Qx3DModule::QxIconMarker* icon = marker ? marker->asIconMarker() : nullptr)
            icon->setColor(engineColor(color, false));
    }
}

bool ZQRPlaceDataSource::setPlaceID(const std::string& placeID, const platform::Color& color)
{
    if (!mPoiDao->get(placeID))
        return false;
    setIconPlaceID(placeID, color);
    // Also for a place without a surface: the map module colours nothing of a place that has no shape.
    if (mQxMapModule)
        mQxMapModule->setPlaceColor(placeID, shapeColor(color));
    return true;
}

bool ZQRPlaceDataSource::resetPlaceIDColor(const std::string& placeID)
{
    if (!mPoiDao->get(placeID))
        return false;
    if (mQxMapModule)
        mQxMapModule->resetPlaceColor(placeID);
    setIconPlaceID(placeID, mscResetIconColor);
    return true;
}

bool ZQRPlaceDataSource::setPlaceColor(const std::map<std::string, platform::Color>& colors)
{
    bool result = true;
    std::map<std::string, QxMapModule::QxPlaceColorDescriptor> shapes;
    for (const auto& [placeID, color] : colors) {
        if (!mPoiDao->get(placeID)) {
            result = false;
            continue;
        }
        if (hasSurface(placeID))
            shapes.emplace(placeID, shapeColor(color));
        else
            setIconPlaceID(placeID, color);
    }
    // One call, also when it is empty: the map redraws once for the whole batch.
    if (mQxMapModule)
        mQxMapModule->setPlaceColor(shapes);
    return result;
}

bool ZQRPlaceDataSource::resetPlaceColor(const std::vector<std::string>& placeIDs)
{
    bool result = true;
    std::vector<std::string> shapes;
    for (const std::string& placeID : placeIDs) {
        if (!mPoiDao->get(placeID)) {
            result = false;
            continue;
        }
        if (hasSurface(placeID))
            shapes.push_back(placeID);
        else
            setIconPlaceID(placeID, mscResetIconColor);
    }
    if (mQxMapModule)
        mQxMapModule->resetPlaceColor(shapes);
    return result;
}
