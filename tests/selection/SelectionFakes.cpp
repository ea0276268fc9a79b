/*
 * Answers the place data handshake for tests in the place of the real data source. A
 * PlaceDataSourceStandIn puts a factory and two signal handlers into the shared registry, so it
 * has to exist before the map view is made. Entering the place data state posts the map-ready
 * signal, and the reply to it posts the loaded signal with the table's POI access. Factory,
 * handlers and lookups share one PlaceTable, so entries added after construction are still found.
 */
#include "SelectionFakes.h"

#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/placedata/ZQRCategoryDaoNull.h"
#include "sdk/placedata/ZQRMapReadyForPlaceUpdateReplySignal.h"
#include "sdk/placedata/ZQRMapReadyForPlaceUpdateSignal.h"
#include "sdk/placedata/ZQRPlaceDaoNull.h"
#include "sdk/placedata/ZQRPlaceDataSource.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"

#include <nlohmann/json.hpp>

namespace {

// The handlers the stand-in answers the place data handshake with, as the real source does.
void handleState(StandInPlaceDataSource& source, const ZQRStateSignal& signal)
{
    // Both signals are addressed to a map view, so a source without one stays silent; other states
    // are ignored.
    if (signal.getNewState() == ZQRStateClass::eLoadPlaceData && source.getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapReadyForPlaceUpdateSignal>(),
                                                               source.getMapView());
}

} // namespace

StandInPlaceDataSource::StandInPlaceDataSource(ZQRMapView* mapView, const nlohmann::json& element,
                                               std::shared_ptr<PlaceTable> table)
    : ZQRComponent(mapView, element), mTable(std::move(table))
{}

std::shared_ptr<ZQRPlace> StandInPlaceDataSource::getPlace(const std::string& placeID)
{
    // find leaves the shared table as it is, where operator[] would add an empty entry for each
    // unknown id.
    const auto found = mTable->mPlaces.find(placeID);
    return found == mTable->mPlaces.end() ? nullptr : found->second;
}

std::shared_ptr<ZQRPosition> StandInPlaceDataSource::getPlacePosition(const std::string& placeID)
{
    const auto found = mTable->mPositions.find(placeID);
    // The caller gets a fresh copy of the position, while getPlace hands out the table's own
    // object.
    return found == mTable->mPositions.end() ? nullptr : std::make_shared<ZQRPosition>(found->second);
}

PlaceDataSourceStandIn::PlaceDataSourceStandIn(std::shared_ptr<PlaceTable> table)
{
    ZQRComponentRegistry& registry = ZQRComponentRegistry::shared();
    // The lambdas hold the table by shared_ptr, so it lives as long as the registry keeps them.
    registry
        .add(std::string(StandInPlaceDataSource::mscClassName),
             [table](ZQRMapView* mapView, const nlohmann::json& element) {
                 return std::shared_ptr<ZQRComponent>(
                     std::make_shared<StandInPlaceDataSource>(mapView, element, table));
             })
        .handles("State",
                 [](ZQRComponent& component, const ZQRSignal& signal) {
                     auto* source = dynamic_cast<StandInPlaceDataSource*>(&component);
                     const auto* state = dynamic_cast<const ZQRStateSignal*>(&signal);
                     if (source && state)
                         handleState(*source, *state);
                 })
        .handles("MapReadyForPlaceUpdateReply", [table](ZQRComponent& component, const ZQRSignal&) {
            // mPoiDao is read when the reply arrives, so it may be set after registration, as
            // SelectionVenue does.
            if (component.getMapView())
                ZQRNotificationCenter::postAsyncNotificationWithSignal(
                    std::make_shared<ZQRPlaceDataLoadedSignal>(std::make_shared<ZQRPlaceDaoNull>(),
                                                               std::make_shared<ZQRCategoryDaoNull>(),
                                                               table->mPoiDao),
                    component.getMapView());
        });
}

PlaceDataSourceStandIn::~PlaceDataSourceStandIn()
{
    ZQRPlaceDataSource::registerClass(ZQRComponentRegistry::shared());
}

std::shared_ptr<ZQRPlace> makePlace(const std::string& id, const std::string& name)
{
    return std::make_shared<ZQRPlace>(id, name, "", std::nullopt, "");
}
