#pragma once
#include "foundation/QxReferenced.h"
#include "framework/ZQRPlaceInterface.h"
#include "sdk/framework/ZQRComponent.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QxIMapModule;
class ZQRBundleManifest;
class ZQRBundleReadySignal;
class ZQRCategoryDao;
class ZQRComponentRegistry;
class ZQRMapLoadedSignal;
class ZQRMapReadyForPlaceUpdateReplySignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDao;
class ZQRPoi;
class ZQRPlaceDynamic;
class ZQRPoiDao;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRStateSignal;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxPosition;
}
namespace Qx3DModule {
class QxPoint;
}

// The component "placeDataSource": owns the place data of a loaded map, its place, category and POI stores,
// and answers the host's place queries (ZQRPlaceInterface, through the map view).
//
// The stores are the null ones, which know nothing, until the parameters are loaded; then they are a place
// store over the map's place identifiers, an empty category store, and the map module's POIs with the
// floors' POIs made from their buildings' (over the parameters' venue layout).
//
// Loading: entering loadPlaceData (state 3) reads the bundle's place and category texts (qx_localized.json
// under "locale": the default folder's, then the preferred map language's) into the raw data, then posts
// ZQRMapReadyForPlaceUpdateSignal, which gives the host its turn (updatePlaceData adds raw data, later over
// earlier). The reply (ZQRMapReadyForPlaceUpdateReplySignal, from the life-cycle mediator) merges the raw
// data into the stores, for places of the map that have no place data yet and categories not known yet, and
// announces the stores with ZQRPlaceDataLoadedSignal, which ends the state. Each entry into state 3 runs the
// exchange again. Signals are posted asynchronously with the map view as sender. Main thread.
class ZQRPlaceDataSource : public ZQRComponent, public ZQRPlaceInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceDataSource";
    // The texts file in the map's resource folder, in "default" and in each language's folder.
    static constexpr const char* mscLocalizedFile = "qx_localized.json";

    // Calls load().
    ZQRPlaceDataSource(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRPlaceDataSource() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Installs the null stores and empties the raw data.
    void load();

    void handleBundleReady(const ZQRBundleReadySignal& signal);
    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handleState(const ZQRStateSignal& signal);
    void handleMapReadyForPlaceUpdateReply(const ZQRMapReadyForPlaceUpdateReplySignal& signal);
    // Keeps the loaded map's position utilities (run-time places).
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);

    // ZQRPlaceInterface. Data that is not a JSON object with "places" or "categories" is ignored, and so is
    // data whose "places" or "categories" is not an object.
    void updatePlaceData(const std::string& placeData) override;
    // Gives a place of the map (one with a POI) new data, merged over its present data (an empty text: empty
    // name, icon and description). The new place is built before the old one goes: data that makes no place
    // (no text under "name", not a JSON object) leaves the old entry and answers false. Posts
    // ZQRPlaceDataUpdatedSignal when the place had data, else ZQRPlaceDataAddedSignal.
    bool setPlaceID(const std::string& placeID, const std::string& data) override;
    std::vector<std::string> queryAllPlaceIDs() override;
    std::shared_ptr<ZQRPlace> getPlace(const std::string& placeID) override;
    std::vector<std::string> queryAllCategoryIDs() override;
    std::shared_ptr<ZQRCategory> getCategory(const std::string& categoryID) override;
    // Geographic, in the scene of the POI's layer; null (empty) without a POI, before the map is loaded or
    // without the venue layout.
    std::shared_ptr<ZQRPosition> getPlacePosition(const std::string& placeID) override;
    std::vector<ZQRPosition> getPlaceBoundingPositions(const std::string& placeID) override;
    // Colours. A place with a surface (a shape of the map: a POI with an outline, and not a run-time place)
    // is coloured through the map module, its shape in the colour made opaque and its foot in the colour's
    // darker shade; any other place has the icon marker of its engine points (those tagged "ID" with its id)
    // tinted, alpha kept. A reset gives shapes back the map's colours and icons white. An id without a POI is
    // refused (false); in a map or list it does not stop the others. Every operation acts before it returns,
    // so the last call made wins.
    bool setPlaceID(const std::string& placeID, const platform::Color& color) override;
    bool resetPlaceIDColor(const std::string& placeID) override;
    bool setPlaceColor(const std::map<std::string, platform::Color>& colors) override;
    bool resetPlaceColor(const std::vector<std::string>& placeIDs) override;
    // The host's own places (run-time places): each is a ZQRPlaceDynamic in the place store and an engine
    // point with one icon marker in the layer of its position's floor, found again by an engine query on its
    // tag "ID". Bodies in ZQRPlaceDataSourceRunTime.cpp.
    //
    // The short form: scale 20, anchor bottom centre, altitude as given, drawn on top, facing the camera,
    // the default visibility ramp.
    bool addPlaceID(const std::string& placeID, const std::string& imageURL, const std::string& data,
                    const ZQRPosition& position) override;
    // False, and nothing changes, for a position the position utilities refuse (all of them before they
    // exist), an id of a place with place data, or data that makes no place (no "name"). A run-time place
    // of the same id is removed first (announced). False, nothing kept and nothing announced, when the
    // engine makes no point. Posts ZQRPlaceDataAddedSignal. The icon is the image of `imageURL` once the
    // resource manager delivers it, an empty texture until then.
    bool addPlaceID(const std::string& placeID, const std::string& imageURL, const std::string& data,
                    const ZQRPosition& position, const ZQRPlaceSize& size, int64_t anchorMode,
                    int64_t altitudeMode, int64_t displayMode, const ZQRPlaceOrientation& orientation,
                    const ZQRPlaceVisibilityRamp& visibilityRamp) override;
    // False for an id without a run-time place. Takes the point off the map when there is one and drops
    // the place from the place and POI stores; posts ZQRPlaceDataRemovedSignal.
    bool removePlaceID(const std::string& placeID) override;
    // Moves the point (the place keeps its creation position); animated over 0.5 s from where it stands
    // when asked and the move is 0.1 m or more. False without the point, or for a position that is refused
    // or has no layer (the place would leave the map for good). Posts ZQRPlaceDataPositionSignal.
    bool setPlaceID(const std::string& placeID, const ZQRPosition& position, bool animated) override;
    // Sets the point's scale and constant-size distance. Animated (0.5 s), the point's local scale goes from
    // 1 to new / own scale and is folded into the own scale when the run ends or is interrupted, so that the
    // size shown is always the one last asked for; a point of scale 0 is resized at once.
    bool setPlaceID(const std::string& placeID, const ZQRPlaceSize& size, bool animated) override;
    // The places reached from the filter's target by a route shorter than its radius, by increasing length,
    // through the compute-route bridge ("computeRouteAPIBridge"): one request (the public defaults) from the
    // target to each candidate. Without a target, or without the bridge, the callback hears an empty list.
    // Always on a later turn of the main loop.
    void queryPlacesWithFilter(std::shared_ptr<const ZQRPlaceFilter> filter,
                               std::shared_ptr<ZQRPlaceFilterCallback> callback) override;

    const std::shared_ptr<ZQRPlaceDao>& getMPlaceDao() const { return mPlaceDao; }
    const std::shared_ptr<ZQRCategoryDao>& getMCategoryDao() const { return mCategoryDao; }
    const std::shared_ptr<ZQRPoiDao>& getMPoiDao() const { return mPoiDao; }
    // Each an object; merged in order when the stores are filled.
    const std::vector<nlohmann::json>& getMRawPlaceAndCategoryData() const { return mRawPlaceAndCategoryData; }

private:
    // Whether the place is coloured as a shape rather than through its icon.
    bool hasSurface(const std::string& placeID) const;
    // Tints the icon markers of the place's engine points; nothing for a place with a surface.
    void setIconPlaceID(const std::string& placeID, const platform::Color& color);
    // Appends the bundle's texts to the raw data and gives the host its turn.
    void loadPlaceData();
    // Appends the texts file's object under "locale" -> `language`, when the file and the key path exist.
    void appendLocaleTexts(const std::string& path, const std::string& language);
    // Fills the stores from the merged raw data.
    void populate();
    // Run-time places' engine points (see addPlaceID).
    bool addToMap(const ZQRPlaceDynamic& place);
    void removeFromMap(const std::string& placeID);
    QxEngine::QxRefPtr<Qx3DModule::QxPoint> getQxPointForPlaceID(const std::string& placeID) const;
    // The engine layer of the position's scene (outside for a position without one); none without the venue
    // layout or when the scene has no layer.
    std::optional<std::string> layerNameForPosition(const ZQRPosition& position) const;
    // Stops the point's resize and, when one of this place ran, folds the local scale it reached into the
    // point's own scale. `run` set: only when that run is the place's latest (its end).
    void settlePlaceScale(Qx3DModule::QxPoint& point, const std::string& placeID,
                          std::optional<std::uint64_t> run);
    // Whether the target (a place identifier or a position) lies on the layer of the place's POI.
    bool isTargetOnLayerOfPlace(const ZQRPlaceFilter& filter, const std::string& placeID) const;
    // The engine position in the scene of the layer; false without the engine or the venue layout.
    bool convertPosition(const QxEngine::QxPosition& position, const std::string& layerName,
                         std::shared_ptr<ZQRPosition>& result) const;

    // Not owned; the application's, valid while the map is loaded.
    QxIMapModule* mQxMapModule = nullptr;
    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::shared_ptr<ZQRPlaceDao> mPlaceDao;
    std::shared_ptr<ZQRCategoryDao> mCategoryDao;
    std::shared_ptr<ZQRPoiDao> mPoiDao;
    std::vector<nlohmann::json> mRawPlaceAndCategoryData;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    // The animated resizes not folded yet, by place: the local scale each ends at, and its run number.
    struct ScaleRun
    {
        float mRatio = 1.0f;
        std::uint64_t mRun = 0;
    };
    std::map<std::string, ScaleRun> mScaleRuns;
    std::uint64_t mLastScaleRun = 0;
    // Expires with the component: a query's answer, which comes on a later turn, is dropped once it is gone.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
