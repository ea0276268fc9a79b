/*
 * Keeps the map's place labels in step with the place data, driven by signals. The map-loaded
 * signal supplies the map module and application pointers that the later handlers depend on; until
 * then they do nothing. Loaded and updated place data both end in setPlaceOverlay or
 * resetPlaceOverlay, which are the two places that write to the map module. Dataset selection is
 * separate: it works on the engine's points and not on the labels.
 */
#include "sdk/placedata/ZQRPlaceOverlay.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "framework/ZQRPlace.h"
#include "map/QxIMapModule.h"
#include "map/QxPlaceIconDescriptor.h"
#include "objects/QxPoint.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxQuery.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQRDatasetSelectedSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/placedata/ZQRPlaceDataUpdatedSignal.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"

namespace {

// The class tag every engine point carries.
constexpr const char* mscPointClass = "Qx3DModule::QxPoint";

} // namespace

ZQRPlaceOverlay::ZQRPlaceOverlay(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQRPlaceOverlay::~ZQRPlaceOverlay()
{
    mQxMapModule = nullptr;
    mQxApplication = nullptr;
}

void ZQRPlaceOverlay::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRPlaceOverlay>()
        .handles(&ZQRPlaceOverlay::handleMapLoaded)
        .handles(&ZQRPlaceOverlay::handlePlaceDataLoaded)
        .handles(&ZQRPlaceOverlay::handlePlaceDataUpdated)
        .handles(&ZQRPlaceOverlay::handleDatasetSelected);
}

void ZQRPlaceOverlay::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxMapModule = signal.getMQxMapModule();
    mQxApplication = signal.getMQxApplication();
}

void ZQRPlaceOverlay::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    const std::shared_ptr<ZQRPlaceDao>& places = signal.getMPlaceDao();
    if (!mQxMapModule || !places)
        return;
    // An active ID may have no place behind it, so each lookup is checked before use.
    for (const std::string& placeID : places->getActiveIDs())
        if (const std::shared_ptr<ZQRPlace> place = places->get(placeID))
            setPlaceOverlay(*place);
}

// With an icon but no name, setPlaceOverlay returns at its name check and the label is left as it
// was. Only a place with neither name nor icon is reset.
void ZQRPlaceOverlay::handlePlaceDataUpdated(const ZQRPlaceDataUpdatedSignal& signal)
{
    const std::shared_ptr<ZQRPlace>& place = signal.getMPlace();
    if (!place)
        return;
    // New data with only an icon keeps the label's text: the name written again is the same one.
    if (!place->getName().empty() || !place->getIcon().empty())
        setPlaceOverlay(*place);
    else
        resetPlaceOverlay(*place);
}

void ZQRPlaceOverlay::handleDatasetSelected(const ZQRDatasetSelectedSignal&)
{
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    if (!engine)
        return;
    // The query picks objects by class tag, and asPoint then gives the typed pointer; entries that
    // are null or not points are skipped. No record of earlier runs is kept, so a repeated signal
    // sets the same value again.
    QxEngine::QxQuery query;
    query.where("class", QxEngine::QxQuery::eEqual, mscPointClass);
    for (const QxEngine::QxRefPtr<QxEngine::QxSpatial>& spatial : engine->query(query))
        if (Qx3DModule::QxPoint* point = spatial ? spatial->asPoint() : nullptr)
            point->setDrawOnTop(false);
}

void ZQRPlaceOverlay::setPlaceOverlay(const ZQRPlace& place)
{
    if (!mQxMapModule || place.getName().empty())
        return;
    mQxMapModule->setPlaceName(place.getID(), place.getName());
}

void ZQRPlaceOverlay::resetPlaceOverlay(const ZQRPlace& place)
{
    if (!mQxMapModule)
        return;
    // Text and icon are separate settings in the map module, so clearing a label takes both calls.
    mQxMapModule->setPlaceName(place.getID(), std::string());
    // Scale 1 and no texture: no icon of the host's on the label any more.
    mQxMapModule->setPlaceIcon(place.getID(), QxMapModule::QxPlaceIconDescriptor());
}
