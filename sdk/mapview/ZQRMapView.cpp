/*
 * Serves the host's map calls from one view by passing them to components that a state machine
 * builds from a JSON description in the resource bundle. Loading makes the machine, looks its
 * components up by fixed id, casts them to interfaces and then sets the map defaults; the machine
 * runs only once loadMap() starts it. A call whose component is absent does nothing or gives a
 * neutral answer such as false, null or an empty list. Listener, window and appearance changes
 * travel the other way, as signals posted asynchronously with this view. Resource folders are
 * settled once per process, so the environment and the installed folder must be in place before
 * the first view loads.
 */
#include "framework/ZQRMapView.h"

#include "application/QxDataVersion.h"
#include "framework/ZQRBundleInterface.h"
#include "framework/ZQRCameraInterface.h"
#include "framework/ZQRComputeRouteInterface.h"
#include "framework/ZQRCustomDataInterface.h"
#include "framework/ZQRError.h"
#include "framework/ZQRLocationInterface.h"
#include "framework/ZQRLocationOverlayInterface.h"
#include "framework/ZQRLocationTrackingModeInterface.h"
#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapInterface.h"
#include "framework/ZQROverlayViewInterface.h"
#include "framework/ZQRPlaceInfoInterface.h"
#include "framework/ZQRPlaceInterface.h"
#include "framework/ZQRPosition.h"
#include "framework/ZQRSearchViewInterface.h"
#include "framework/ZQRStatisticsInterface.h"
#include "framework/ZQRStyleInterface.h"
#include "framework/ZQRViewControlInterface.h"
#include "platform/storage/FileManager.h"
#include "platform/text/Localization.h"
#include "platform/text/StringsTable.h"
#include "sdk/camera/ZQRCameraListenerSignal.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRSurfaceRenderRequestSignal.h"
#include "sdk/location/ZQRLocationTrackingModeListenerSignal.h"
#include "sdk/mapview/ZQRLifeCycleListenerSignal.h"
#include "sdk/mapview/ZQRMapListenerSignal.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/places/ZQRBuildingListenerSignal.h"
#include "sdk/places/ZQRPlaceListenerSignal.h"
#include "sdk/utilities/ZQRJson.h"
#include "sdk/utilities/ZQRUnzipLimits.h"
#include "sdk/utilities/ZQRVersionUtils.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// The installed package's resource folder, as its host named it; "" when none did.
std::string& installedResourceFolder(std::unique_lock<std::mutex>& lock)
{
    // Function-local statics are built on first use, so this works even when called while other
    // static objects are still being initialised.
    static std::mutex msMutex;
    static std::string msFolder;
    // The caller's lock owns the mutex on return. The reference returned below may be read or
    // written only while that lock is held.
    lock = std::unique_lock<std::mutex>(msMutex);
    return msFolder;
}

// Tries the environment variable, then the installed folder, then the built-in default. The choice
// is made on the first call and kept, so a folder installed later changes nothing.
const std::string& resourceFolder()
{
    static const std::string folder = [] {
        const char* configured = std::getenv("QX_SDK_RESOURCE_DIR");
        // A variable that is set but empty counts as not set.
        if (configured && *configured)
            return std::string(configured);
        // Stays in scope until the lambda returns, so the installed name is copied out while the
        // mutex is still held.
        std::unique_lock<std::mutex> lock;
        const std::string& installed = installedResourceFolder(lock);
        if (!installed.empty())
            return installed;
        return std::string(QX_SDK_RESOURCE_DIR_DEFAULT);
    }();
    return folder;
}

// Gives the path back unchanged when it names a directory, and "" when it is missing or names a
// plain file. Callers test for the empty string instead of a separate flag.
std::string existingFolder(const std::string& path)
{
    platform::FileAttributes attributes;
    return platform::getAttributes(path, attributes) && attributes.mIsDirectory ? path : std::string();
}

// The component ids of the interfaces the view serves.
const std::string mscComputeRouteAPIBridgeID = "computeRouteAPIBridge";
// These ids must match the ones in the machine's JSON description. A mismatch raises no error: the
// interface stays null and its calls quietly do nothing.
const std::string mscLocationAPIBridgeID = "locationAPIBridge";
const std::string mscLocationTrackingModeAPIBridgeID = "locationTrackingModeAPIBridge";
const std::string mscOverlayViewManagerID = "overlayViewManager";
const std::string mscPlaceDataSourceID = "placeDataSource";
// Fetched as the search view interface; the place calls go to the placeDataSource component
// instead.
const std::string mscLocatePlaceAPIBridgeID = "locatePlaceAPIBridge";
const std::string mscMapAPIBridgeID = "mapAPIBridge";
const std::string mscStatisticsAPIBridgeID = "statisticsAPIBridge";
const std::string mscBundleFactoryID = "bundleFactory";
// Fetched as the view control interface, which shows and hides the selector and the navigation
// header.
const std::string mscUiChoreographerID = "uiChoreographer";
const std::string mscStyleAPIBridgeID = "styleAPIBridge";
const std::string mscPlaceInfoAPIBridgeID = "placeInfoAPIBridge";
const std::string mscLocationOverlayID = "locationOverlay";
const std::string mscCameraManagerID = "cameraManager";
const std::string mscCustomDataManagerID = "customDataManager";

} // namespace

ZQRMapView::ZQRMapView(const platform::Rect& frame) : platform::View(frame)
{
    // The machine gets a pointer to this view while the constructor still runs, so virtual calls
    // made back to it then do not reach overrides in a derived class.
    load();
}

ZQRMapView::ZQRMapView(const platform::KeyedArchive& coder) : platform::View(coder)
{
    load();
}

// Leaves the view with an empty frame and no machine or interfaces, and none of load()'s defaults
// applied. Calls fall through to their neutral answers until the components are set up.
ZQRMapView::ZQRMapView(WithoutLoad) : platform::View(platform::Rect{}) {}

// The tag argument selects the constructor that skips load().
std::shared_ptr<ZQRMapView> ZQRMapView::initWithoutLoad()
{
    return std::make_shared<ZQRMapView>(WithoutLoad{});
}

// An interface added to retrieveComponents() needs its reset here too, or it would keep its
// component alive past the machine.
ZQRMapView::~ZQRMapView()
{
    // The interface references first: the machine then releases the last of each component, while the view
    // (which they may still ask for) is whole.
    mComputeRouteInterface.reset();
    mLocationInterface.reset();
    mLocationTrackingModeInterface.reset();
    mOverlayViewInterface.reset();
    mPlaceInterface.reset();
    mSearchViewInterface.reset();
    mMapInterface.reset();
    mStatisticsInterface.reset();
    mBundleInterface.reset();
    mViewControlInterface.reset();
    mStyleInterface.reset();
    mPlaceInfoInterface.reset();
    mLocationOverlayInterface.reset();
    mCameraInterface.reset();
    mCustomDataInterface.reset();
    // Reset inside the body, because members are otherwise destroyed only after it, when some of
    // the view's other members may already be gone.
    mStateMachine.reset();
}

void ZQRMapView::load()
{
    setClipsToBounds(true);
    createMachineAndSetupComponents();
    // Comes last because the setters also forward their values to the components just retrieved.
    // Run earlier, they would reach only the view's own members.
    setBundleUpdatePropertyDefaults();
}

// Shared by load() and unloadMap(). The machine must come first, since the interfaces are looked
// up in it.
void ZQRMapView::createMachineAndSetupComponents()
{
    createMachine();
    retrieveComponents();
}

void ZQRMapView::createMachine()
{
    const std::string& bundle = getBundle();
    // With no bundle or no description file there is no new machine, and the view still works as
    // an object whose calls have no effect.
    if (bundle.empty())
        return;
    const std::string path = bundle + "/zqr_state_machine.json";
    if (!platform::fileExists(path))
        return;
    // An unreadable description gives an empty machine: no components, no transitions.
    mStateMachine = std::make_unique<ZQRStateMachine>(this, ZQRJson::initWithJsonFile(path));
}

// Assigns every interface on each run, to null where nothing fits, so no pointer from an earlier
// machine survives a reload. The casts share ownership, so the view keeps these components alive
// alongside the machine.
void ZQRMapView::retrieveComponents()
{
    // A missing machine is treated like a missing component: the null it yields passes through the
    // casts below and comes out as null.
    const auto component = [this](const std::string& id) {
        return mStateMachine ? mStateMachine->getComponent(id) : std::shared_ptr<ZQRComponent>();
    };
    // A component of that id that does not serve the interface counts as absent.
    mComputeRouteInterface =
        std::dynamic_pointer_cast<ZQRComputeRouteInterface>(component(mscComputeRouteAPIBridgeID));
    mLocationInterface = std::dynamic_pointer_cast<ZQRLocationInterface>(component(mscLocationAPIBridgeID));
    mLocationTrackingModeInterface =
        std::dynamic_pointer_cast<ZQRLocationTrackingModeInterface>(component(mscLocationTrackingModeAPIBridgeID));
    mOverlayViewInterface = std::dynamic_pointer_cast<ZQROverlayViewInterface>(component(mscOverlayViewManagerID));
    mPlaceInterface = std::dynamic_pointer_cast<ZQRPlaceInterface>(component(mscPlaceDataSourceID));
    mSearchViewInterface = std::dynamic_pointer_cast<ZQRSearchViewInterface>(component(mscLocatePlaceAPIBridgeID));
    mMapInterface = std::dynamic_pointer_cast<ZQRMapInterface>(component(mscMapAPIBridgeID));
    mStatisticsInterface = std::dynamic_pointer_cast<ZQRStatisticsInterface>(component(mscStatisticsAPIBridgeID));
    mBundleInterface = std::dynamic_pointer_cast<ZQRBundleInterface>(component(mscBundleFactoryID));
    mViewControlInterface = std::dynamic_pointer_cast<ZQRViewControlInterface>(component(mscUiChoreographerID));
    mStyleInterface = std::dynamic_pointer_cast<ZQRStyleInterface>(component(mscStyleAPIBridgeID));
    mPlaceInfoInterface = std::dynamic_pointer_cast<ZQRPlaceInfoInterface>(component(mscPlaceInfoAPIBridgeID));
    mLocationOverlayInterface =
        std::dynamic_pointer_cast<ZQRLocationOverlayInterface>(component(mscLocationOverlayID));
    mCameraInterface = std::dynamic_pointer_cast<ZQRCameraInterface>(component(mscCameraManagerID));
    mCustomDataInterface = std::dynamic_pointer_cast<ZQRCustomDataInterface>(component(mscCustomDataManagerID));
}

// False means either that there is no style component or that the component turned the font down.
// The other calls here that return bool and change something follow the same pattern.
bool ZQRMapView::setMapFont(const std::string& fontName)
{
    return mStyleInterface && mStyleInterface->setMapFont(fontName);
}

// Goes through the setters rather than the members, so the view and its components start from the
// same values.
void ZQRMapView::setBundleUpdatePropertyDefaults()
{
    setMapPath("");
    setMapSecretCode(0);
    setMapHash("");
    setMapServerURL(defaultMapServerURL());
    setPromptUserToDownloadMap(true);
    setMaxMapBytes(ZQRUnzipLimits::mscDefaultMaxBytes);
    setMaxMapEntries(ZQRUnzipLimits::mscDefaultMaxEntries);
}

// Does nothing when the description was not found, since there is then no machine to start.
void ZQRMapView::loadMap()
{
    if (mStateMachine)
        mStateMachine->start();
}

// Unloads by replacing the machine and its components with new ones rather than by stopping them.
// The new machine is not started, so loadMap() must be called again to show a map.
void ZQRMapView::unloadMap()
{
    createMachineAndSetupComponents();
}

// Keeps a copy in the view and forwards it. The copy is kept even when there is no bundle
// component to take it; the other map settings below work alike.
void ZQRMapView::setMapPath(const std::string& mapPath)
{
    mMapPath = mapPath;
    if (mBundleInterface)
        mBundleInterface->setMapPath(mapPath);
}

void ZQRMapView::setMapHash(const std::string& mapHash)
{
    mMapHash = mapHash;
    if (mBundleInterface)
        mBundleInterface->setMapHash(mapHash);
}

void ZQRMapView::setMapSecretCode(int32_t secretCode)
{
    mMapSecretCode = secretCode;
    if (mBundleInterface)
        mBundleInterface->setMapSecretCode(secretCode);
}

// Two components use this address, the bundle factory and the custom data manager. Both must be
// told, or the map and its custom data would be fetched from different servers.
void ZQRMapView::setMapServerURL(const std::string& url)
{
    mMapServerURL = url;
    if (mBundleInterface)
        mBundleInterface->setMapServerURL(url);
    if (mCustomDataInterface)
        mCustomDataInterface->setMapServerURL(url);
}

void ZQRMapView::setPromptUserToDownloadMap(bool prompt)
{
    mPromptUserToDownloadMap = prompt;
    if (mBundleInterface)
        mBundleInterface->setPromptUserToDownloadMap(prompt);
}

void ZQRMapView::setMaxMapBytes(uint64_t bytes)
{
    mMaxMapBytes = bytes;
    if (mBundleInterface)
        mBundleInterface->setMaxMapBytes(bytes);
}

void ZQRMapView::setMaxMapEntries(uint64_t entries)
{
    mMaxMapEntries = entries;
    if (mBundleInterface)
        mBundleInterface->setMaxMapEntries(entries);
}

// Null covers both a missing bundle component and whatever that component itself answers with
// null.
std::shared_ptr<ZQRMapDescriptor> ZQRMapView::getCachedMapDescriptorWithIdentifier(const std::string& mapHash)
{
    return mBundleInterface ? mBundleInterface->getCachedMapDescriptorWithIdentifier(mapHash) : nullptr;
}

// On failure the optional error is filled in here only when the bundle component is missing;
// otherwise it is handed on for that component to fill.
bool ZQRMapView::deleteCachedMapWithIdentifier(const std::string& mapHash, ZQRError* error)
{
    if (!mBundleInterface) {
        // The host may pass null when it needs only the result.
        if (error)
            *error = ZQRError::sdk(1, "No Bundle tool interface");
        return false;
    }
    // The custom data's version goes with the map: a map downloaded again fetches its custom data again.
    if (mCustomDataInterface)
        mCustomDataInterface->deleteCustomDataWithIdentifier(mapHash);
    // The result and the error speak of the map alone; the custom data call above has no say in
    // them.
    return mBundleInterface->deleteCachedMapWithIdentifier(mapHash, error);
}

// Without a map component the update is dropped, not kept for later. The same holds for the
// animated and scene calls below.
void ZQRMapView::updateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate)
{
    if (mMapInterface)
        mMapInterface->updateCamera(std::move(cameraUpdate));
}

void ZQRMapView::animateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate)
{
    if (mMapInterface)
        mMapInterface->animateCamera(std::move(cameraUpdate));
}

// The callback goes along with the move. If there is no map component it is released without being
// called, so a host should not wait on it alone.
void ZQRMapView::animateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate, float duration,
                               std::shared_ptr<ZQRAnimationCallback> callback)
{
    if (mMapInterface)
        mMapInterface->animateCamera(std::move(cameraUpdate), duration, std::move(callback));
}

void ZQRMapView::updateScene(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate)
{
    if (mMapInterface)
        mMapInterface->updateScene(std::move(sceneUpdate));
}

void ZQRMapView::animateScene(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate)
{
    if (mMapInterface)
        mMapInterface->animateScene(std::move(sceneUpdate));
}

void ZQRMapView::setFocusOnMap()
{
    if (mMapInterface)
        mMapInterface->setFocusOnMap();
}

// Reading the camera goes through the camera manager, while moving it goes through the map bridge,
// so one can be missing while the other works.
std::shared_ptr<ZQRCameraContext> ZQRMapView::getCameraContext()
{
    return mCameraInterface ? mCameraInterface->getCameraContext() : nullptr;
}

// Answers 0 when there is no camera component, so a 0 alone does not prove that a component was
// asked.
int64_t ZQRMapView::getCameraMoveReason()
{
    return mCameraInterface ? mCameraInterface->getCameraMoveReason() : 0;
}

// Only hands the request on. With ZQRComputeRouteAPIBridge as the component the request is queued
// as a signal, and the outcome comes later through the callback. With no component the callback is
// dropped uncalled.
void ZQRMapView::computeRoute(std::shared_ptr<const ZQRRouteRequest> request,
                              std::shared_ptr<ZQRComputeRouteCallback> callback)
{
    if (mComputeRouteInterface)
        mComputeRouteInterface->computeRoute(std::move(request), std::move(callback));
}

// An empty list can also mean that there is no route component to ask.
std::vector<std::string> ZQRMapView::getModalities()
{
    return mComputeRouteInterface ? mComputeRouteInterface->getModalities() : std::vector<std::string>();
}

std::vector<std::string> ZQRMapView::getAttributes()
{
    return mComputeRouteInterface ? mComputeRouteInterface->getAttributes() : std::vector<std::string>();
}

// The view keeps no copy of the exclusions, unlike the map settings. A call made without a route
// component is lost, and it must be repeated once one exists.
void ZQRMapView::setExcludedModalities(const std::vector<std::string>& modalities)
{
    if (mComputeRouteInterface)
        mComputeRouteInterface->setExcludedModalities(modalities);
}

void ZQRMapView::setExcludedAttributes(const std::vector<std::string>& attributes)
{
    if (mComputeRouteInterface)
        mComputeRouteInterface->setExcludedAttributes(attributes);
}

// Handed on as it stands; the text is not checked or parsed here.
void ZQRMapView::updatePlaceData(const std::string& placeData)
{
    if (mPlaceInterface)
        mPlaceInterface->updatePlaceData(placeData);
}

// The setPlaceID() overloads differ only in what they set on the place: data here, and colour,
// position or size below. The type of the second argument picks between them.
bool ZQRMapView::setPlaceID(const std::string& placeID, const std::string& data)
{
    return mPlaceInterface && mPlaceInterface->setPlaceID(placeID, data);
}

bool ZQRMapView::setPlaceID(const std::string& placeID, const platform::Color& color)
{
    return mPlaceInterface && mPlaceInterface->setPlaceID(placeID, color);
}

bool ZQRMapView::resetPlaceIDColor(const std::string& placeID)
{
    return mPlaceInterface && mPlaceInterface->resetPlaceIDColor(placeID);
}

// Keyed by place id, so one call can hold only one colour for each place.
bool ZQRMapView::setPlaceColor(const std::map<std::string, platform::Color>& colors)
{
    return mPlaceInterface && mPlaceInterface->setPlaceColor(colors);
}

bool ZQRMapView::resetPlaceColor(const std::vector<std::string>& placeIDs)
{
    return mPlaceInterface && mPlaceInterface->resetPlaceColor(placeIDs);
}

// The short form leaves size, anchor, altitude, display, orientation and visibility ramp to the
// component; the view fills in no defaults of its own.
bool ZQRMapView::addPlaceID(const std::string& placeID, const std::string& imageURL, const std::string& data,
                            const ZQRPosition& position)
{
    return mPlaceInterface && mPlaceInterface->addPlaceID(placeID, imageURL, data, position);
}

// The mode numbers are passed through without a range check, so judging an unknown value is up to
// the component.
bool ZQRMapView::addPlaceID(const std::string& placeID, const std::string& imageURL, const std::string& data,
                            const ZQRPosition& position, const ZQRPlaceSize& size, int64_t anchorMode,
                            int64_t altitudeMode, int64_t displayMode, const ZQRPlaceOrientation& orientation,
                            const ZQRPlaceVisibilityRamp& visibilityRamp)
{
    return mPlaceInterface && mPlaceInterface->addPlaceID(placeID, imageURL, data, position, size, anchorMode,
                                                          altitudeMode, displayMode, orientation, visibilityRamp);
}

bool ZQRMapView::removePlaceID(const std::string& placeID)
{
    return mPlaceInterface && mPlaceInterface->removePlaceID(placeID);
}

bool ZQRMapView::setPlaceID(const std::string& placeID, const ZQRPosition& position, bool animated)
{
    return mPlaceInterface && mPlaceInterface->setPlaceID(placeID, position, animated);
}

bool ZQRMapView::setPlaceID(const std::string& placeID, const ZQRPlaceSize& size, bool animated)
{
    return mPlaceInterface && mPlaceInterface->setPlaceID(placeID, size, animated);
}

// An empty list means either no places or no place component.
std::vector<std::string> ZQRMapView::queryAllPlaceIDs()
{
    return mPlaceInterface ? mPlaceInterface->queryAllPlaceIDs() : std::vector<std::string>();
}

// The answer comes through the callback, which is released uncalled when there is no place
// component.
void ZQRMapView::queryPlacesWithFilter(std::shared_ptr<const ZQRPlaceFilter> filter,
                                       std::shared_ptr<ZQRPlaceFilterCallback> callback)
{
    if (mPlaceInterface)
        mPlaceInterface->queryPlacesWithFilter(std::move(filter), std::move(callback));
}

// Null when there is no place component, so the result must be tested before use even for an id
// known to be valid.
std::shared_ptr<ZQRPlace> ZQRMapView::getPlace(const std::string& placeID)
{
    return mPlaceInterface ? mPlaceInterface->getPlace(placeID) : nullptr;
}

std::vector<std::string> ZQRMapView::queryAllCategoryIDs()
{
    return mPlaceInterface ? mPlaceInterface->queryAllCategoryIDs() : std::vector<std::string>();
}

std::shared_ptr<ZQRCategory> ZQRMapView::getCategory(const std::string& categoryID)
{
    return mPlaceInterface ? mPlaceInterface->getCategory(categoryID) : nullptr;
}

// Returns a pointer rather than a value so that a missing position can be told from a real one at
// the origin.
std::shared_ptr<ZQRPosition> ZQRMapView::getPlacePosition(const std::string& placeID)
{
    return mPlaceInterface ? mPlaceInterface->getPlacePosition(placeID) : nullptr;
}

std::vector<ZQRPosition> ZQRMapView::getPlaceBoundingPositions(const std::string& placeID)
{
    return mPlaceInterface ? mPlaceInterface->getPlaceBoundingPositions(placeID) : std::vector<ZQRPosition>();
}

void ZQRMapView::updateLocation(std::shared_ptr<const ZQRLocation> location)
{
    if (mLocationInterface)
        mLocationInterface->updateLocation(std::move(location));
}

// Needs the location component although it looks like a plain conversion; without one it gives
// null. The position variant below behaves the same.
std::shared_ptr<ZQRLocation> ZQRMapView::createLocationFromLocation(const platform::Location& location)
{
    return mLocationInterface ? mLocationInterface->createLocationFromLocation(location) : nullptr;
}

std::shared_ptr<ZQRPosition> ZQRMapView::createPositionFromLocation(const platform::Location& location)
{
    return mLocationInterface ? mLocationInterface->createPositionFromLocation(location) : nullptr;
}

// The mode lives in the component, not in the view, so a mode set while the component is missing
// is forgotten.
void ZQRMapView::setLocationTrackingMode(int64_t mode)
{
    if (mLocationTrackingModeInterface)
        mLocationTrackingModeInterface->setLocationTrackingMode(mode);
}

void ZQRMapView::setLocationTrackingButtonToggleModes(const std::vector<int64_t>& modes)
{
    if (mLocationTrackingModeInterface)
        mLocationTrackingModeInterface->setLocationTrackingButtonToggleModes(modes);
}

// 0 is also the answer when there is no tracking mode component.
int64_t ZQRMapView::getLocationTrackingMode()
{
    return mLocationTrackingModeInterface ? mLocationTrackingModeInterface->getLocationTrackingMode() : 0;
}

// No value means there is no component, or that the component reported none. That is kept apart
// from an empty list, which is a real answer.
std::optional<std::vector<int64_t>> ZQRMapView::getLocationTrackingButtonToggleModes()
{
    return mLocationTrackingModeInterface ? mLocationTrackingModeInterface->getLocationTrackingButtonToggleModes()
                                          : std::nullopt;
}

// The view pointer is moved only after the interface has tested non-null, because && stops at the
// first false. The overloads below rely on the same order.
bool ZQRMapView::addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                  const ZQRPosition& position)
{
    return mOverlayViewInterface && mOverlayViewInterface->addOverlayViewID(overlayID, std::move(view), position);
}

bool ZQRMapView::addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                  const ZQRPosition& position, int64_t anchorMode)
{
    return mOverlayViewInterface &&
           mOverlayViewInterface->addOverlayViewID(overlayID, std::move(view), position, anchorMode);
}

// Takes a place id where the overload above takes a position; the component works out where the
// overlay goes.
bool ZQRMapView::addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                  const std::string& placeID)
{
    return mOverlayViewInterface && mOverlayViewInterface->addOverlayViewID(overlayID, std::move(view), placeID);
}

bool ZQRMapView::addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                  const std::string& placeID, int64_t anchorMode)
{
    return mOverlayViewInterface &&
           mOverlayViewInterface->addOverlayViewID(overlayID, std::move(view), placeID, anchorMode);
}

bool ZQRMapView::setOverlayViewID(const std::string& overlayID, const ZQRPosition& position)
{
    return mOverlayViewInterface && mOverlayViewInterface->setOverlayViewID(overlayID, position);
}

bool ZQRMapView::setOverlayViewID(const std::string& overlayID, const std::string& placeID)
{
    return mOverlayViewInterface && mOverlayViewInterface->setOverlayViewID(overlayID, placeID);
}

// False also when there is no overlay component, in which case no overlay could have been added
// through this view either.
bool ZQRMapView::removeOverlayViewID(const std::string& overlayID)
{
    return mOverlayViewInterface && mOverlayViewInterface->removeOverlayViewID(overlayID);
}

void ZQRMapView::setSelectorViewVisible(bool visible)
{
    if (mViewControlInterface)
        mViewControlInterface->setSelectorViewVisible(visible);
}

// Answers true without a component, and nothing is remembered here: after
// setSelectorViewVisible(false) with no component, this still returns true.
bool ZQRMapView::getSelectorViewVisible()
{
    return mViewControlInterface ? mViewControlInterface->getSelectorViewVisible() : true;
}

void ZQRMapView::setNavigationHeaderViewVisible(bool visible)
{
    if (mViewControlInterface)
        mViewControlInterface->setNavigationHeaderViewVisible(visible);
}

// Follows the selector's rule: true when no component can say otherwise.
bool ZQRMapView::getNavigationHeaderViewVisible()
{
    return mViewControlInterface ? mViewControlInterface->getNavigationHeaderViewVisible() : true;
}

// Goes to the location overlay component, not to the one behind the selector and header switches
// above.
void ZQRMapView::setCompassHeadingMarkerVisible(bool visible)
{
    if (mLocationOverlayInterface)
        mLocationOverlayInterface->setCompassHeadingMarkerVisible(visible);
}

bool ZQRMapView::getCompassHeadingMarkerVisible()
{
    return mLocationOverlayInterface ? mLocationOverlayInterface->getCompassHeadingMarkerVisible() : true;
}

void ZQRMapView::showPlaceInfo(const std::string& placeID)
{
    if (mPlaceInfoInterface)
        mPlaceInfoInterface->showPlaceInfo(placeID);
}

// With no search component nothing is shown and the callback is released uncalled, so the host
// gets no sign of it.
void ZQRMapView::showSearchViewWithTitle(const std::string& title, std::shared_ptr<ZQRSearchViewCallback> callback)
{
    if (mSearchViewInterface)
        mSearchViewInterface->showSearchViewWithTitle(title, std::move(callback));
}

// The four logging switches are forwarded separately; turning one on changes no other here.
void ZQRMapView::setStatisticsLog(bool enabled)
{
    if (mStatisticsInterface)
        mStatisticsInterface->setStatisticsLog(enabled);
}

void ZQRMapView::setStatisticsLogCamera(bool enabled)
{
    if (mStatisticsInterface)
        mStatisticsInterface->setStatisticsLogCamera(enabled);
}

void ZQRMapView::setStatisticsLogLocation(bool enabled)
{
    if (mStatisticsInterface)
        mStatisticsInterface->setStatisticsLogLocation(enabled);
}

void ZQRMapView::setStatisticsLogInterest(bool enabled)
{
    if (mStatisticsInterface)
        mStatisticsInterface->setStatisticsLogInterest(enabled);
}

// False also when there is no statistics component, so it can stay false after
// setStatisticsLog(true).
bool ZQRMapView::isStatisticsLog()
{
    return mStatisticsInterface && mStatisticsInterface->isStatisticsLog();
}

bool ZQRMapView::isStatisticsLogCamera()
{
    return mStatisticsInterface && mStatisticsInterface->isStatisticsLogCamera();
}

bool ZQRMapView::isStatisticsLogLocation()
{
    return mStatisticsInterface && mStatisticsInterface->isStatisticsLogLocation();
}

bool ZQRMapView::isStatisticsLogInterest()
{
    return mStatisticsInterface && mStatisticsInterface->isStatisticsLogInterest();
}

// Passes the whole list in one call; whether it replaces or extends the former one is decided by
// the component.
void ZQRMapView::setStatisticsTrackedPlaceIDs(const std::vector<std::string>& placeIDs)
{
    if (mStatisticsInterface)
        mStatisticsInterface->setStatisticsTrackedPlaceIDs(placeIDs);
}

std::vector<std::string> ZQRMapView::getStatisticsTrackedPlaceIDs()
{
    return mStatisticsInterface ? mStatisticsInterface->getStatisticsTrackedPlaceIDs()
                                : std::vector<std::string>();
}

// Returns with neither callback called when there is no custom data component.
void ZQRMapView::fetchCustomDataWithSuccessBlock(std::function<void()> success,
                                                 std::function<void(const ZQRError&)> failure)
{
    if (!mCustomDataInterface)
        return;
    // The host's own callbacks, called as they come (on the main thread).
    mCustomDataInterface->fetchCustomDataWithSuccessBlock(
        [success = std::move(success)] {
            // Calling an empty std::function throws, so this test lets the host leave out either
            // callback.
            if (success)
                success();
        },
        [failure = std::move(failure)](const ZQRError& error) {
            if (failure)
                failure(error);
        });
}

// No value is distinct from an empty string, which would be custom data that was fetched but is
// blank.
std::optional<std::string> ZQRMapView::getCustomData()
{
    return mCustomDataInterface ? mCustomDataInterface->getCustomData() : std::nullopt;
}

// The member changes at once, but the mediator learns of it only when the signal is delivered, so
// until then it still uses the former listener. The signal holds the listener weakly: if the host
// lets go of it before delivery, it arrives as empty, just as if null had been passed to clear it.
void ZQRMapView::setMapListener(const std::shared_ptr<ZQRMapListener>& listener)
{
    mMapListener = listener;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapListenerSignal>(listener), this);
}

// Follows the map listener's two steps, storing first and posting second, as do the other listener
// setters below.
void ZQRMapView::setLifeCycleListener(const std::shared_ptr<ZQRLifeCycleListener>& listener)
{
    mLifeCycleListener = listener;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRLifeCycleListenerSignal>(listener),
                                                           this);
}

void ZQRMapView::setPlaceListener(const std::shared_ptr<ZQRPlaceListener>& listener)
{
    mPlaceListener = listener;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRPlaceListenerSignal>(listener),
                                                           this);
}

void ZQRMapView::setBuildingListener(const std::shared_ptr<ZQRBuildingListener>& listener)
{
    mBuildingListener = listener;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRBuildingListenerSignal>(listener),
                                                           this);
}

// This signal also carries a weak reference to the view, so a queued signal does not keep the view
// alive through it.
void ZQRMapView::setCameraListener(const std::shared_ptr<ZQRCameraListener>& listener)
{
    mCameraListener = listener;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRCameraListenerSignal>(getWeakReference(), listener), this);
}

void ZQRMapView::setLocationTrackingModeListener(const std::shared_ptr<ZQRLocationTrackingModeListener>& listener)
{
    mLocationTrackingModeListener = listener;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRLocationTrackingModeListenerSignal>(listener), this);
}

// Runs on joining a window and on leaving one. The signal carries true in the first case and false
// in the second, so rendering can be asked for and called off through one signal.
void ZQRMapView::didMoveToWindow()
{
    platform::View::didMoveToWindow();
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRSurfaceRenderRequestSignal>(getWindow() != nullptr), this);
}

// The base class is told of each call, but the theme signal is posted only when the style in force
// really differs from the previous one. This spares listeners a theme update that would change
// nothing.
void ZQRMapView::appearanceDidChange(platform::Appearance::Style previous)
{
    platform::View::appearanceDidChange(previous);
    if (platform::Appearance::current() != previous)
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRThemeUpdatedSignal>(), this);
}

// Reads the environment on each call, unlike the resource folder, so views created after a change
// pick up the new address. A view that already has its address keeps it. An empty variable counts
// as not set.
std::string ZQRMapView::defaultMapServerURL()
{
    const char* configured = std::getenv("QX_MAP_SERVER_URL");
    if (configured && *configured)
        return configured;
    return "https://maps.qxmap.example/";
}

// The first non-empty name wins: calls with "", "/a" and "/b" leave "/a". It has to come before
// the first use of the resource folder, which is then fixed. The result is true even when the name
// was not taken.
bool ZQRMapView::setInstalledResourceFolder(const char* folder)
{
    // Must outlive the reference below, since it guards both the test and the write.
    std::unique_lock<std::mutex> lock;
    std::string& installed = installedResourceFolder(lock);
    if (installed.empty() && folder)
        installed = folder;
    return true;
}

// Empty when the folder does not exist. The answer is kept for the life of the process, so a
// bundle that appears after the first call is not noticed.
const std::string& ZQRMapView::getBundle()
{
    static const std::string bundle = existingFolder(resourceFolder() + "/Quistrel.bundle");
    return bundle;
}

// Falls back to the resource folder itself when there is no separate strings bundle, without
// checking that this folder exists. Settled on the first call, like getBundle().
const std::string& ZQRMapView::bundleForStrings()
{
    static const std::string bundle = [] {
        std::string strings = existingFolder(resourceFolder() + "/QuistrelStrings.bundle");
        return strings.empty() ? resourceFolder() : strings;
    }();
    return bundle;
}

std::string ZQRMapView::localizedString(const std::string& key, const std::string& defaultValue)
{
    // The table is read again only when the preferred languages change.
    static std::mutex mutex;
    // Shared by all callers and guarded by the mutex above. It holds the languages the current
    // table was loaded for.
    static std::vector<std::string> languages;
    static platform::StringsTable table;
    static bool loaded = false;
    // Asked for before the lock is taken, so the mutex covers only the shared table and its
    // bookkeeping.
    std::vector<std::string> preferred = platform::preferredLanguages();
    std::lock_guard<std::mutex> lock(mutex);
    // The flag matters on the first call: if the preferred list is empty it equals the still empty
    // saved list, and the table would otherwise never be loaded.
    if (!loaded || preferred != languages) {
        table = platform::StringsTable::load(bundleForStrings(), "Quistrel", preferred);
        // Moved only after the load above has read it.
        languages = std::move(preferred);
        loaded = true;
    }
    // The text is returned by value, so it is copied before the lock is released and a later
    // reload cannot change it under the caller.
    return table.localizedString(key, defaultValue);
}

std::string ZQRMapView::getVersion()
{
    return QX_SDK_VERSION;
}

// Returns the higher of the engine's minimum and the SDK's own floor. An engine minimum of "2.2.0"
// is returned as it is, while "2.0.9" gives "2.1.3". Any comparison result other than 1 gives the
// floor.
std::string ZQRMapView::minDataSDKVersionFor(const std::string& engineMinimum)
{
    static const std::string floor = "2.1.3";
    return ZQRVersionUtils::compareVersions(engineMinimum, floor) == 1 ? engineMinimum : floor;
}

// The engine's minimum is raised to the floor where needed, so this can be higher than what the
// engine itself reports.
std::string ZQRMapView::getMinDataSDKVersion()
{
    return minDataSDKVersionFor(QxEngine::getMinDataVersion());
}

// The engine's data version as it stands, with no floor applied.
std::string ZQRMapView::getDataSDKVersion()
{
    return QxEngine::getDataVersion();
}
