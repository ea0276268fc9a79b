/*
 * Gathers place and category texts while a map loads, fills the stores with them and answers the
 * host's queries from those stores. The bundle, map and parameters signals first supply the
 * manifest, the engine access and fresh stores. Entering the load state then collects raw JSON
 * layers and announces that the map is ready for place updates; the reply to that merges the
 * layers into the stores and posts them to the other components. Layers appended before the reply
 * is handled are part of that merge.
 */
#include "sdk/places/ZQRPlaceDataSource.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRCategory.h"
#include "framework/ZQRPlace.h"
#include "framework/ZQRPosition.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/places/ZQRCategoryDaoCore.h"
#include "sdk/places/ZQRCategoryDaoNull.h"
#include "sdk/places/ZQRMapReadyForPlaceUpdateReplySignal.h"
#include "sdk/places/ZQRMapReadyForPlaceUpdateSignal.h"
#include "sdk/places/ZQRPlaceDaoCore.h"
#include "sdk/places/ZQRPlaceDaoNull.h"
#include "sdk/places/ZQRPlaceData.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDaoCore.h"
#include "sdk/places/ZQRPoiDaoFloorDecorator.h"
#include "sdk/places/ZQRPoiDaoNull.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/utilities/ZQRAccessors.h"
#include "sdk/utilities/ZQRJson.h"
#include "sdk/utilities/ZQRLocale.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

namespace {

// The error_code overload makes a path that cannot be examined read as false instead of throwing.
bool fileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

ZQRPlaceDataSource::ZQRPlaceDataSource(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

ZQRPlaceDataSource::~ZQRPlaceDataSource() = default;

void ZQRPlaceDataSource::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRPlaceDataSource>()
        .handles(&ZQRPlaceDataSource::handleBundleReady)
        .handles(&ZQRPlaceDataSource::handleMapLoaded)
        .handles(&ZQRPlaceDataSource::handleParametersLoaded)
        .handles(&ZQRPlaceDataSource::handleState)
        .handles(&ZQRPlaceDataSource::handleMapReadyForPlaceUpdateReply);
}

// The null stores give the query methods an object to call before the parameters are loaded, since
// they use the store pointers without checking them.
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
    // Both pointers are needed later: the module when the stores are built, the application when
    // positions are converted. This signal therefore has to come before the parameters signal,
    // because ZQRPlaceDaoCore reads the map's identifiers only in its constructor.
    mQxMapModule = signal.getMQxMapModule();
    mQxApplication = signal.getMQxApplication();
}

void ZQRPlaceDataSource::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mVenueLayout = signal.getMVenueLayout();
    // New stores replace the previous ones, so place data added to the old ones is not carried
    // over. Raw layers already gathered stay in the list and take part in the next merge.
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
    // The stores are filled before they are posted, so that receivers find the places in them.
    // Without a map view the stores are still filled, but nothing is posted.
    populate();
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRPlaceDataLoadedSignal>(mPlaceDao, mCategoryDao, mPoiDao), mapView);
}

void ZQRPlaceDataSource::loadPlaceData()
{
    // An empty base layer, so that the list has both sections even when the bundle has no text
    // files.
    mRawPlaceAndCategoryData.push_back(
        {{"places", nlohmann::json::object()}, {"categories", nlohmann::json::object()}});
    // Without a manifest or a resource path no file is read, but the ready signal below is still
    // posted, so loading goes on.
    const std::string resourcePath =
        mBundleManifest ? mBundleManifest->getMResourcePath().value_or(std::string()) : std::string();
    if (!resourcePath.empty()) {
        // The default texts are appended before those of the preferred language, and populate()
        // merges in that order. With the language "de", the second call reads the file in the
        // folder "de" and takes the object under "locale", "de".
        appendLocaleTexts(resourcePath + "/default/" + mscLocalizedFile, "default");
        const std::string language = ZQRLocale::preferredMapLanguage(resourcePath);
        if (!language.empty())
            appendLocaleTexts(resourcePath + "/" + language + "/" + mscLocalizedFile, language);
    }
    // The stores are not filled here: that waits for the reply, which leaves room for
    // updatePlaceData to append host data first.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapReadyForPlaceUpdateSignal>(),
                                                               mapView);
}

void ZQRPlaceDataSource::appendLocaleTexts(const std::string& path, const std::string& language)
{
    // A language without a file adds no layer.
    if (!fileExists(path))
        return;
    const nlohmann::json file = ZQRJson::initWithJsonFile(path);
    const nlohmann::json* locale = ZQRAccessors::dictionaryForKey(file, "locale");
    // texts points into file, so its content must be copied into the list before file goes out of
    // scope.
    if (const nlohmann::json* texts = locale ? ZQRAccessors::objectOrNilForKey(*locale, language) : nullptr)
        mRawPlaceAndCategoryData.push_back(*texts);
}

void ZQRPlaceDataSource::populate()
{
    // Layers are merged in the order they were appended, starting from an empty object, and the
    // whole list is merged again on each call.
    nlohmann::json merged = nlohmann::json::object();
    for (const nlohmann::json& data : mRawPlaceAndCategoryData)
        merged = ZQRJson::dictionaryByMerging(merged, data);

    // Place ids hold dots ("<floor>.<n>"): each entry is taken by its key, never through a dotted key path.
    if (const nlohmann::json* places = ZQRAccessors::dictionaryForKey(merged, "places")) {
        for (const auto& [id, data] : places->items()) {
            // A place needs a name to be shown and searched: an entry without one makes no place.
            const nlohmann::json* name = ZQRAccessors::objectOrNilForKey(data, ZQRPlaceNameKey);
            if (!name || !name->is_string())
                continue;
            // Entries for identifiers the map does not know are dropped, as are those whose place
            // already has data. A second run therefore adds missing places but keeps the existing
            // objects, which other components may hold.
            if (!mPlaceDao->contains(id) || mPlaceDao->get(id))
                continue;
            if (std::shared_ptr<ZQRPlace> place = ZQRPlaceData::placeWithIDAndData(&id, data))
                mPlaceDao->add(std::move(place));
        }
    }
    if (const nlohmann::json* categories = ZQRAccessors::dictionaryForKey(merged, "categories")) {
        for (const auto& [id, data] : categories->items()) {
            // Categories are not checked against the map; only an identifier already in the store
            // is skipped.
            if (mCategoryDao->get(id))
                continue;
            if (std::shared_ptr<ZQRCategory> category = ZQRPlaceData::categoryWithIDAndData(&id, data))
                mCategoryDao->add(std::move(category));
        }
    }
}

void ZQRPlaceDataSource::updatePlaceData(const std::string& placeData)
{
    // With exceptions turned off, malformed text gives a discarded value, which the next check
    // turns into a silent return.
    const nlohmann::json data = nlohmann::json::parse(placeData, nullptr, false);
    // Both keys must be present, even if one section is empty: {"places": {}} alone is ignored,
    // while {"places": {}, "categories": {}} is accepted.
    if (data.is_discarded() || !data.is_object() || !data.contains("places") || !data.contains("categories"))
        return;
    // The data is only queued here. It reaches the stores when populate() next runs, so a query
    // made straight after this call does not see it.
    mRawPlaceAndCategoryData.push_back(data);
}

std::vector<std::string> ZQRPlaceDataSource::queryAllPlaceIDs()
{
    return mPlaceDao->getAllIDs();
}

// Once the map's store is in place, an identifier from queryAllPlaceIDs can still give null here,
// because that list also holds places without place data.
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

// The centre of the place's POI. Null when there is no POI for the identifier or when the
// conversion cannot be made.
std::shared_ptr<ZQRPosition> ZQRPlaceDataSource::getPlacePosition(const std::string& placeID)
{
    const std::shared_ptr<ZQRPoi> poi = mPoiDao->get(placeID);
    std::shared_ptr<ZQRPosition> position;
    if (!poi || !convertPosition(poi->getCenter(), poi->getLayerName(), position))
        return nullptr;
    return position;
}

// All or nothing: if one corner cannot be converted the result is empty, so a caller does not get
// a partial outline. An unknown identifier gives an empty list too.
std::vector<ZQRPosition> ZQRPlaceDataSource::getPlaceBoundingPositions(const std::string& placeID)
{
    std::vector<ZQRPosition> positions;
    const std::shared_ptr<ZQRPoi> poi = mPoiDao->get(placeID);
    if (!poi)
        return positions;
    for (const QxEngine::QxPosition& bound : poi->getBoundingPositions()) {
        std::shared_ptr<ZQRPosition> position;
        if (!convertPosition(bound, poi->getLayerName(), position))
            return {};
        positions.push_back(*position);
    }
    return positions;
}

// Sets result only when it returns true, so callers must check the return value before using the
// pointer. It fails while the venue layout, the application, its engine or the position toolbox is
// not available.
bool ZQRPlaceDataSource::convertPosition(const QxEngine::QxPosition& position, const std::string& layerName,
                                         std::shared_ptr<ZQRPosition>& result) const
{
    // Locking keeps the layout alive until the scene has been looked up below.
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    QxEngine::QxPositionToolbox* toolbox = engine ? engine->getPositionToolbox() : nullptr;
    if (!venueLayout || !toolbox)
        return false;
    // The same conversion as the position utilities' (convertQxPosition), which sit above this folder.
    QxEngine::QxPosition geographic = position;
    // The conversion works in place, hence the copy of the caller's position.
    toolbox->geoConvert(geographic, QxEngine::QxConstRefPtr<QxEngine::QxSRS>());
    // The engine's order is x, y while ZQRPosition takes the latitude first, so the two are
    // swapped: x 8.5 and y 47.4 become latitude 47.4 and longitude 8.5.
    result = std::make_shared<ZQRPosition>(geographic.mYOrLatitude, geographic.mXOrLongitude,
                                           geographic.mZOrAltitude, venueLayout->getSceneForLayerName(layerName));
    return true;
}

bool ZQRPlaceDataSource::setPlaceID(const std::string&, const std::string&)
{
    return false;
}

bool ZQRPlaceDataSource::setPlaceID(const std::string&, const platform::Color&)
{
    return false;
}

bool ZQRPlaceDataSource::resetPlaceIDColor(const std::string&)
{
    return false;
}

bool ZQRPlaceDataSource::setPlaceColor(const std::map<std::string, platform::Color>&)
{
    return false;
}

bool ZQRPlaceDataSource::resetPlaceColor(const std::vector<std::string>&)
{
    return false;
}

bool ZQRPlaceDataSource::addPlaceID(const std::string&, const std::string&, const std::string&, const ZQRPosition&)
{
    return false;
}

bool ZQRPlaceDataSource::addPlaceID(const std::string&, const std::string&, const std::string&, const ZQRPosition&,
                                    const ZQRPlaceSize&, int64_t, int64_t, int64_t, const ZQRPlaceOrientation&,
                                    const ZQRPlaceVisibilityRamp&)
{
    return false;
}

bool ZQRPlaceDataSource::removePlaceID(const std::string&)
{
    return false;
}

bool ZQRPlaceDataSource::setPlaceID(const std::string&, const ZQRPosition&, bool)
{
    return false;
}

bool ZQRPlaceDataSource::setPlaceID(const std::string&, const ZQRPlaceSize&, bool)
{
    return false;
}

void ZQRPlaceDataSource::queryPlacesWithFilter(std::shared_ptr<const ZQRPlaceFilter>,
                                               std::shared_ptr<ZQRPlaceFilterCallback>)
{}
