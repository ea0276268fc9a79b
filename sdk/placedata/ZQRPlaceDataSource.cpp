/*
 * Takes place data through a chain of signals: the map module and application arrive first, the
 * parameters then replace the null stores, and the state signal starts the reading of raw JSON,
 * which is merged into the stores only when the reply comes back. That order matters, because the
 * place and POI stores take the map module when they are built. Queries, positions and edits go
 * through the three store pointers, which are set from construction on and so are used without a
 * null check. Filtering by route combines the stores with the compute-route bridge and answers
 * through a callback.
 */
#include "sdk/placedata/ZQRPlaceDataSource.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRCategory.h"
#include "framework/ZQRComputeRouteInterface.h"
#include "framework/ZQRPlace.h"
#include "framework/ZQRPlaceFilter.h"
#include "framework/ZQRPosition.h"
#include "platform/runtime/RunLoop.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "routes/ZQRRouteResultCollector.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/placedata/ZQRCategoryDaoCore.h"
#include "sdk/placedata/ZQRCategoryDaoNull.h"
#include "sdk/placedata/ZQRMapReadyForPlaceUpdateReplySignal.h"
#include "sdk/placedata/ZQRMapReadyForPlaceUpdateSignal.h"
#include "sdk/placedata/ZQRPlaceDaoCore.h"
#include "sdk/placedata/ZQRPlaceDaoNull.h"
#include "sdk/placedata/ZQRPlaceData.h"
#include "sdk/placedata/ZQRPlaceDataAddedSignal.h"
#include "sdk/placedata/ZQRPlaceDataUpdatedSignal.h"
#include "sdk/placedata/ZQRPoiDaoCore.h"
#include "sdk/placedata/ZQRPoiDaoFloorDecorator.h"
#include "sdk/placedata/ZQRPoiDaoNull.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/utilities/ZQRAccessors.h"
#include "sdk/utilities/ZQRJson.h"
#include "sdk/utilities/ZQRLocale.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

bool fileExists(const std::string& path)
{
    // With an error code passed in, a missing or unreadable path is reported through it instead of
    // by an exception, and the answer is then false.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

ZQRPlaceDataSource::ZQRPlaceDataSource(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    // The stores have to exist before the first signal or host query, as both call through the
    // pointers unchecked.
    load();
}

// Defined here because the header only forward-declares the JSON type, and destroying the vector
// of raw data needs it complete.
ZQRPlaceDataSource::~ZQRPlaceDataSource() = default;

void ZQRPlaceDataSource::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRPlaceDataSource>()
        .handles(&ZQRPlaceDataSource::handleBundleReady)
        .handles(&ZQRPlaceDataSource::handleMapLoaded)
        .handles(&ZQRPlaceDataSource::handleParametersLoaded)
        .handles(&ZQRPlaceDataSource::handleState)
        .handles(&ZQRPlaceDataSource::handleMapReadyForPlaceUpdateReply)
        .handles(&ZQRPlaceDataSource::handlePositionUtilsReady);
}

void ZQRPlaceDataSource::load()
{
    mRawPlaceAndCategoryData.clear();
    mPlaceDao = std::make_shared<ZQRPlaceDaoNull>();
    mCategoryDao = std::make_shared<ZQRCategoryDaoNull>();
    mPoiDao = std::make_shared<ZQRPoiDaoNull>();
}

void ZQRPlaceDataSource::handleBundleReady(const ZQRBundleReadySignal& signal)
{
    mBundleManifest = signal.getMBundleManifest();
}

void ZQRPlaceDataSource::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    // Has to happen before handleParametersLoaded: the stores built there read the module kept
    // here, and a null module gives a place store without map identifiers.
    mQxMapModule = signal.getMQxMapModule();
    mQxApplication = signal.getMQxApplication();
}

void ZQRPlaceDataSource::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Only a weak reference is kept, so convertPosition and isTargetOnLayerOfPlace lock it on each
    // call and cope with a layout that is gone.
    mVenueLayout = signal.getMVenueLayout();
    // The stores are replaced rather than cleared, so whoever still holds a pointer to an earlier
    // store goes on seeing that one.
    mPlaceDao = std::make_shared<ZQRPlaceDaoCore>(mQxMapModule);
    mCategoryDao = std::make_shared<ZQRCategoryDaoCore>();
    mPoiDao =
        std::make_shared<ZQRPoiDaoFloorDecorator>(std::make_shared<ZQRPoiDaoCore>(mQxMapModule), mVenueLayout);
}

void ZQRPlaceDataSource::handleState(const ZQRStateSignal& signal)
{
    if (signal.getNewState() == ZQRStateClass::eLoadPlaceData)
        loadPlaceData();
}

void ZQRPlaceDataSource::handleMapReadyForPlaceUpdateReply(const ZQRMapReadyForPlaceUpdateReplySignal&)
{
    // Filling comes first because the signal carries the stores themselves, and its receivers
    // expect the data in them. Without a map view the stores are still filled, but nothing is
    // announced.
    populate();
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRPlaceDataLoadedSignal>(mPlaceDao, mCategoryDao, mPoiDao), mapView);
}

void ZQRPlaceDataSource::loadPlaceData()
{
    // A base entry with both keys, so that the merged data has "places" and "categories" even when
    // the bundle supplies no texts.
    mRawPlaceAndCategoryData.push_back(
        {{"places", nlohmann::json::object()}, {"categories", nlohmann::json::object()}});
    const std::string resourcePath =
        mBundleManifest ? mBundleManifest->getMResourcePath().value_or(std::string()) : std::string();
    if (!resourcePath.empty()) {
        // Later entries win in the merge, so the default texts go in first. A place called "Exit"
        // there and "Ausgang" in the language's file ends up as "Ausgang", while a place found
        // only in the default file keeps its default text.
        appendLocaleTexts(resourcePath + "/default/" + mscLocalizedFile, "default");
        const std::string language = ZQRLocale::preferredMapLanguage(resourcePath);
        if (!language.empty())
            appendLocaleTexts(resourcePath + "/" + language + "/" + mscLocalizedFile, language);
    }
    // Posted even when no texts were found: the reply to this signal is what leads to populate, so
    // without it the stores would stay unfilled and loading would not go on.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapReadyForPlaceUpdateSignal>(),
                                                               mapView);
}

void ZQRPlaceDataSource::appendLocaleTexts(const std::string& path, const std::string& language)
{
    if (!fileExists(path))
        return;
    const nlohmann::json file = ZQRJson::initWithJsonFile(path);
    const nlohmann::json* locale = ZQRAccessors::dictionaryForKey(file, "locale");
    // The object is copied into the raw data, as texts points into file, which is destroyed when
    // this method returns.
    if (const nlohmann::json* texts = locale ? ZQRAccessors::objectOrNilForKey(*locale, language) : nullptr)
        mRawPlaceAndCategoryData.push_back(*texts);
}

void ZQRPlaceDataSource::populate()
{
    // Starts from an empty object and folds the entries in one by one: with A, B and C in the
    // list, B is laid over A and C over both.
    nlohmann::json merged = nlohmann::json::object();
    for (const nlohmann::json& data : mRawPlaceAndCategoryData)
        merged = ZQRJson::dictionaryByMerging(merged, data);

    // Each entry is taken by its key, never through a key path: place ids hold dots ("<floor>.<n>") and may
    // hold any other character.
    if (const nlohmann::json* places = ZQRAccessors::dictionaryForKey(merged, "places")) {
        for (const auto& [id, data] : places->items()) {
            // Passes over identifiers the map does not list and places that already have an entry.
            // The second test means that a further run only fills gaps: what setPlaceID or an
            // earlier run stored is not overwritten.
            if (!mPlaceDao->contains(id) || mPlaceDao->get(id))
                continue;
            // A place needs a name to be shown and searched: an entry without one makes no place.
            if (std::shared_ptr<ZQRPlace> place = ZQRPlaceData::namedPlaceWithIDAndData(id, data))
                mPlaceDao->add(std::move(place));
        }
    }
    if (const nlohmann::json* categories = ZQRAccessors::dictionaryForKey(merged, "categories")) {
        for (const auto& [id, data] : categories->items()) {
            // A known category is kept as it is, even when newer raw data differs. Unlike places,
            // categories have no list from the map to be checked against, so an identifier in the
            // data is enough to make one.
            if (mCategoryDao->get(id))
                continue;
            if (std::shared_ptr<ZQRCategory> category = ZQRPlaceData::categoryWithIDAndData(&id, data))
                mCategoryDao->add(std::move(category));
        }
    }
}

void ZQRPlaceDataSource::updatePlaceData(const std::string& placeData)
{
    // The last argument turns parse exceptions off: text that is not JSON gives a discarded value,
    // which the next test catches.
    const nlohmann::json data = nlohmann::json::parse(placeData, nullptr, false);
    if (data.is_discarded() || !data.is_object() || (!data.contains("places") && !data.contains("categories")))
        return;
    // Merged over the bundle's data, a "places" or "categories" that is not an object would replace all of it.
    for (const char* key : {"places", "categories"})
        if (data.contains(key) && !data[key].is_object())
            return;
    // Only queued here. The stores change when populate next runs, so data given after the reply
    // has been handled waits for the next exchange.
    mRawPlaceAndCategoryData.push_back(data);
}

std::vector<std::string> ZQRPlaceDataSource::queryAllPlaceIDs()
{
    return mPlaceDao->getAllIDs();
}

std::shared_ptr<ZQRPlace> ZQRPlaceDataSource::getPlace(const std::string& placeID)
{
    return mPlaceDao->get(placeID);
}

std::vector<std::string> ZQRPlaceDataSource::queryAllCategoryIDs()
{
    return mCategoryDao->getAllIDs();
}

std::shared_ptr<ZQRCategory> ZQRPlaceDataSource::getCategory(const std::string& categoryID)
{
    return mCategoryDao->get(categoryID);
}

std::shared_ptr<ZQRPosition> ZQRPlaceDataSource::getPlacePosition(const std::string& placeID)
{
    // The position comes from the POI store and not the place store, so a place without place data
    // can have one too.
    const std::shared_ptr<ZQRPoi> poi = mPoiDao->get(placeID);
    std::shared_ptr<ZQRPosition> position;
    if (!poi || !convertPosition(poi->getCenter(), poi->getLayerName(), position))
        return nullptr;
    return position;
}

std::vector<ZQRPosition> ZQRPlaceDataSource::getPlaceBoundingPositions(const std::string& placeID)
{
    std::vector<ZQRPosition> positions;
    const std::shared_ptr<ZQRPoi> poi = mPoiDao->get(placeID);
    if (!poi)
        return positions;
    for (const QxEngine::QxPosition& bound : poi->getBoundingPositions()) {
        std::shared_ptr<ZQRPosition> position;
        // All or nothing: one bound that cannot be converted discards those already done, so the
        // caller never gets part of an outline.
        if (!convertPosition(bound, poi->getLayerName(), position))
            return {};
        positions.push_back(*position);
    }
    return positions;
}

bool ZQRPlaceDataSource::convertPosition(const QxEngine::QxPosition& position, const std::string& layerName,
                                         std::shared_ptr<ZQRPosition>& result) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    QxEngine::QxPositionToolbox* toolbox = engine ? engine->getPositionToolbox() : nullptr;
    // Tested before result is touched, so on false the caller's pointer keeps its value.
    if (!venueLayout || !toolbox)
        return false;
    // The same conversion as the position utilities' (convertQxPosition), which sit above this folder.
    QxEngine::QxPosition geographic = position;
    // The conversion overwrites its argument, which is why it works on a copy and leaves the POI's
    // position alone. Below, latitude (the y value) is passed before longitude (the x value).
    toolbox->geoConvert(geographic, QxEngine::QxConstRefPtr<QxEngine::QxSRS>());
    result = std::make_shared<ZQRPosition>(geographic.mYOrLatitude, geographic.mXOrLongitude,
                                           geographic.mZOrAltitude, venueLayout->getSceneForLayerName(layerName));
    return true;
}

bool ZQRPlaceDataSource::setPlaceID(const std::string& placeID, const std::string& data)
{
    if (!mPoiDao->get(placeID))
        return false;
    nlohmann::json given;
    if (data.empty()) {
        // The texts are given as explicit empty values, because a key left out would keep its
        // present value in the merge below.
        given = {{ZQRPlaceNameKey, ""},
                 {ZQRPlaceIconKey, ""},
                 {ZQRPlaceDescriptionKey, ""},
                 {ZQRPlaceCategoriesKey, nlohmann::json::array()}};
    } else {
        given = nlohmann::json::parse(data, nullptr, false);
        if (given.is_discarded() || !given.is_object())
            return false;
    }

    const std::shared_ptr<ZQRPlace> existing = mPlaceDao->get(placeID);
    // The existing place is written back as JSON, without its empty fields, so that keys the
    // caller leaves out survive the merge. A place with name "Cafe" and icon "a.png" that is given
    // {"name": "Bar"} becomes "Bar" and keeps "a.png".
    nlohmann::json present = nlohmann::json::object();
    if (existing) {
        if (!existing->getName().empty())
            present[ZQRPlaceNameKey] = existing->getName();
        if (!existing->getHtmlDescription().empty())
            present[ZQRPlaceDescriptionKey] = existing->getHtmlDescription();
        if (!existing->getIcon().empty())
            present[ZQRPlaceIconKey] = existing->getIcon();
        if (existing->getCategories() && !existing->getCategories()->empty())
            present[ZQRPlaceCategoriesKey] = *existing->getCategories();
    }
    // Built before the old entry goes, so that data which makes no place leaves the place as it was.
    std::shared_ptr<ZQRPlace> place =
        ZQRPlaceData::namedPlaceWithIDAndData(placeID, ZQRJson::dictionaryByMerging(present, given));
    if (!place)
        return false;
    // Removal clears both tables of the store. This matters when the old entry is a run-time
    // place: the new one is a plain ZQRPlace and goes into the other table, so the old one would
    // otherwise stay beside it.
    if (existing)
        mPlaceDao->remove(placeID);
    mPlaceDao->add(place);

    // The store has already changed at this point; without a map view only the announcement is
    // left out, and the answer is still true.
    if (ZQRMapView* mapView = getMapView()) {
        std::shared_ptr<const ZQRSignal> signal;
        if (existing)
            signal = std::make_shared<ZQRPlaceDataUpdatedSignal>(place);
        else
            signal = std::make_shared<ZQRPlaceDataAddedSignal>(place);
        ZQRNotificationCenter::postAsyncNotificationWithSignal(signal, mapView);
    }
    return true;
}

// Works in three stages: one route request is built for each candidate, the collector has them
// routed, and finish filters and sorts the results. The path without requests or bridge ends in
// the same finish, with an empty list.
void ZQRPlaceDataSource::queryPlacesWithFilter(std::shared_ptr<const ZQRPlaceFilter> filter,
                                               std::shared_ptr<ZQRPlaceFilterCallback> callback)
{
    if (!callback)
        return;
    std::vector<std::shared_ptr<const ZQRRouteRequest>> requests;
    if (filter && filter->getTarget()) {
        // The target holds either a place identifier or a position; the visitor makes the stop
        // from whichever it is.
        ZQRRouteRequest::Stop origin =
            std::visit([](const auto& target) { return ZQRRouteRequest::Stop(target); }, *filter->getTarget());
        // An empty restriction means no restriction: the candidates are then all identifiers the
        // store lists, with or without place data.
        const std::vector<std::string> candidates =
            filter->getRestrictToPlaceIDs().empty() ? queryAllPlaceIDs() : filter->getRestrictToPlaceIDs();
        for (const std::string& candidate : candidates) {
            // Tested before routing, so that a place on another layer does not cost a route
            // request.
            if (filter->getRestrictToTargetLayer() && !isTargetOnLayerOfPlace(*filter, candidate))
                continue;
            auto request = std::make_shared<ZQRRouteRequest>();
            request->setOrigin(origin);
            request->addDestination(candidate);
            requests.push_back(std::move(request));
        }
    }

    // finish runs later and uses this, so it tests the weak token before it touches the component.
    // The filter and the callback are captured as shared pointers and so outlast this call.
    std::weak_ptr<void> alive = mAlive;
    auto finish = [this, alive, filter, callback](std::vector<std::shared_ptr<const ZQRRouteResult>> results) {
        if (alive.expired())
            return;
        ZQRMapView* mapView = getMapView();
        // The callback takes the map view by reference, so without a view it is not called at all.
        if (!mapView)
            return;
        // Without a filter no request was made and the results are empty, so the 0.0 is compared
        // with nothing.
        const double radius = filter ? filter->getRadius() : 0.0;
        results.erase(std::remove_if(results.begin(), results.end(),
                                     [radius](const std::shared_ptr<const ZQRRouteResult>& result) {
                                         // The limit is exclusive: with a radius of 50, a route of
                                         // 49.9 stays and one of 50 goes. The negated form also
                                         // drops a length that is not a number, which would upset
                                         // the sort. Null results go here too, so the sort can
                                         // dereference what is left.
                                         return !result || !(result->getLength() < radius);
                                     }),
                      results.end());
        // Stable, so that routes of equal length keep the order in which the results came in.
        std::stable_sort(
            results.begin(), results.end(),
            [](const std::shared_ptr<const ZQRRouteResult>& a, const std::shared_ptr<const ZQRRouteResult>& b) {
                return a->getLength() < b->getLength();
            });
        if (callback->mPlaceFilterDidFinish)
            callback->mPlaceFilterDidFinish(*mapView, filter, results);
    };

    // Looked up anew for each query; the cast gives null when the component is missing or does not
    // offer the interface.
    const auto bridge =
        std::dynamic_pointer_cast<ZQRComputeRouteInterface>(getTopLevelComponent("computeRouteAPIBridge"));
    if (requests.empty() || !bridge) {
        // Nothing to route (or nothing to route with): the answer is empty, and still comes later.
        platform::RunLoop::main().post([finish] { finish({}); });
        return;
    }
    // finish takes its list by value because it erases and sorts in it, so this wrapper hands it a
    // copy of the collector's const list.
    auto collector = std::make_shared<ZQRRouteResultCollector>(
        std::move(requests), bridge,
        [finish](const std::vector<std::shared_ptr<const ZQRRouteResult>>& results) { finish(results); });
    collector->start();
}

bool ZQRPlaceDataSource::isTargetOnLayerOfPlace(const ZQRPlaceFilter& filter, const std::string& placeID) const
{
    // A candidate without place data is refused at once, even if its POI lies on the right layer.
    if (!mPlaceDao->get(placeID) || !filter.getTarget())
        return false;
    std::string targetLayer;
    // An identifier takes the layer of its POI, a position the layer that the venue layout gives
    // for its scene. If that lookup finds nothing, targetLayer stays empty and the last test
    // answers false.
    if (const auto* targetID = std::get_if<std::string>(&*filter.getTarget())) {
        if (const std::shared_ptr<ZQRPoi> poi = mPoiDao->get(*targetID))
            targetLayer = poi->getLayerName();
    } else if (const auto* position = std::get_if<ZQRPosition>(&*filter.getTarget())) {
        if (const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock())
            targetLayer = venueLayout->getLayerNameForSceneContext(*position->getScene()).value_or(std::string());
    }
    // A target without a layer is on no place's layer, even one whose POI names none.
    const std::shared_ptr<ZQRPoi> poi = mPoiDao->get(placeID);
    return !targetLayer.empty() && poi && poi->getLayerName() == targetLayer;
}
