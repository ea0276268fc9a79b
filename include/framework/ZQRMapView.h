#pragma once
#include "framework/ZQRAnchorMode.h"
#include "platform/views/View.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQRAnimationCallback;
class ZQRBuildingListener;
class ZQRBundleInterface;
class ZQRCameraContext;
class ZQRCameraInterface;
class ZQRCameraListener;
class ZQRCameraUpdate;
class ZQRCategory;
class ZQRComputeRouteCallback;
class ZQRComputeRouteInterface;
class ZQRCustomDataInterface;
class ZQRLifeCycleListener;
class ZQRLocation;
class ZQRLocationInterface;
class ZQRLocationOverlayInterface;
class ZQRLocationTrackingModeInterface;
class ZQRLocationTrackingModeListener;
class ZQRMapDescriptor;
class ZQRMapInterface;
class ZQRMapListener;
class ZQROverlayViewInterface;
class ZQRPlace;
class ZQRPlaceFilter;
class ZQRPlaceFilterCallback;
class ZQRPlaceInfoInterface;
class ZQRPlaceInterface;
class ZQRPlaceListener;
class ZQRPlaceOrientation;
class ZQRPlaceSize;
class ZQRPlaceVisibilityRamp;
class ZQRPosition;
class ZQRRouteRequest;
class ZQRSceneUpdate;
class ZQRSearchViewCallback;
class ZQRSearchViewInterface;
class ZQRStateMachine;
class ZQRStatisticsInterface;
class ZQRStyleInterface;
class ZQRViewControlInterface;
struct ZQRError;
namespace platform {
struct Color;
struct Location;
} // namespace platform

// The map view a host application puts on screen.
//
// Life: made with a frame or from its stored form, the view builds its state machine from the SDK's
// description (Quistrel.bundle/zqr_state_machine.json), with every component of the layer, and keeps the
// components that serve its public interfaces; the machine waits in its initial state. The host sets the
// map source (setMapPath, or setMapHash and setMapServerURL; setMapSecretCode, setPromptUserToDownloadMap),
// then calls loadMap(), which starts the machine; loading goes on asynchronously on the main run loop.
// unloadMap() throws the whole component tree away and builds a new one, not started, that knows nothing
// of what the old one was given: set the map source again before the next loadMap(). The getters answer
// the values last set on the view, whether or not a component took them.
//
// Without the description (or after the WithoutLoad constructor) the view has no machine and no
// components: loadMap() does nothing and every forwarded operation answers its default.
//
// Public interfaces: each operation below belongs to one interface, served by one component of the machine
// (found by its id when the machine is made); the view passes the call unchanged to it and returns its
// answer. Without that component the call does nothing and answers the default noted with it ("absent:").
// Only deleteCachedMapWithIdentifier reports an error then.
//
// Listeners: the host's listener objects (ZQRLifeCycleListener.h and its neighbours explain their optional
// slots) are kept without being owned; each setter keeps the listener, answered by its getter, and hands it
// to the mediator of its kind asynchronously. The listener signals travel in the same queue as the state
// signals: a listener set before loadMap() hears every report of that load. unloadMap() makes new mediators
// that know no listener: set the listeners again (the getters still answer the old ones while they live).
//
// Resources: the SDK's resource bundle ("Quistrel.bundle") and strings bundle ("QuistrelStrings.bundle") lie
// in the SDK's resource folder: the folder named by $QX_SDK_RESOURCE_DIR when it is set, else the installed
// package's folder when the host was built against the installed package (QXMAP_SDK_RESOURCE_DIR, below),
// else the folder the library was built to use (the build tree's sdk folder, resources/sdk with the drawn
// icons). Both are looked up once per process.
//
// Threads: main thread only, as every view, except the class operations, which any thread may call.
class ZQRMapView : public platform::View
{
    // Shared only with the weak references handed out (getWeakReference). The first member, so the last to
    // go: whatever the view owns (its state machine and components) is released while it still lives.
    std::shared_ptr<const void> mLifetime = std::make_shared<char>(0);

public:
    // Selects the constructor that neither builds the machine nor sets the map-source defaults.
    struct WithoutLoad
    {
    };

    // Made with the frame, then load().
    explicit ZQRMapView(const platform::Rect& frame);
    // From its stored form (the frame under "frame"), then load().
    explicit ZQRMapView(const platform::KeyedArchive& coder);
    // A view of zero size without machine, components or map-source defaults (getters answer "", 0, false).
    explicit ZQRMapView(WithoutLoad);
    static std::shared_ptr<ZQRMapView> initWithoutLoad();
    ~ZQRMapView() override;

    // Clips its subviews, builds the machine and its components, and sets the map-source defaults (empty
    // path and hash, code 0, the default map server, prompt before downloading, the default unzip limits).
    void load();
    void createMachineAndSetupComponents();
    // A new machine from the description, replacing (and releasing) the current one; when the description
    // file is missing the view keeps the machine it has (none, at first).
    void createMachine();
    // Points the interface references at the machine's components with their ids; null where none.
    void retrieveComponents();
    void setBundleUpdatePropertyDefaults();
    // Announces the machine's current state (from "unknown"): on a new machine that starts loading; again
    // later, the components of that state act again. Returns at once.
    void loadMap();
    // A new component tree in its initial state, not started; see the class comment.
    void unloadMap();

    // The map source. Each setter keeps the value in the view and hands it to the bundle component when there
    // is one (the server address also to the custom data component); the getters answer the view's values.
    const std::string& getMapPath() const { return mMapPath; }
    void setMapPath(const std::string& mapPath);
    const std::string& getMapHash() const { return mMapHash; }
    void setMapHash(const std::string& mapHash);
    // The map's access code, handed to the engine with the map; never logged.
    int32_t getMapSecretCode() const { return mMapSecretCode; }
    void setMapSecretCode(int32_t secretCode);
    const std::string& getMapServerURL() const { return mMapServerURL; }
    void setMapServerURL(const std::string& url);
    bool getPromptUserToDownloadMap() const { return mPromptUserToDownloadMap; }
    void setPromptUserToDownloadMap(bool prompt);
    // What a downloaded map archive may unpack to (ZQRBundleInterface): bytes and entries.
    uint64_t getMaxMapBytes() const { return mMaxMapBytes; }
    void setMaxMapBytes(uint64_t bytes);
    uint64_t getMaxMapEntries() const { return mMaxMapEntries; }
    void setMaxMapEntries(uint64_t entries);

    // The descriptor of the cached copy of that map; null without a bundle component.
    std::shared_ptr<ZQRMapDescriptor> getCachedMapDescriptorWithIdentifier(const std::string& mapHash);
    // Removes the cached copy of that map, its stored manifest and (when there is a custom data component)
    // its stored custom data version. Without a bundle component: false, with `error` (when given) code 1,
    // "No Bundle tool interface".
    bool deleteCachedMapWithIdentifier(const std::string& mapHash, ZQRError* error);

    // The map's label font: a font file name in the map's fonts folder, or an absolute path. False without
    // the style component, before the map is loaded, and when the engine cannot load the font.
    bool setMapFont(const std::string& fontName);

    // Camera and scene moves ("mapAPIBridge"; absent: nothing, the callback is not called).
    void updateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate);
    void animateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate);
    void animateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate, float duration,
                       std::shared_ptr<ZQRAnimationCallback> callback);
    void updateScene(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate);
    void animateScene(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate);
    void setFocusOnMap();

    // The camera ("cameraManager"; absent: null, 0).
    std::shared_ptr<ZQRCameraContext> getCameraContext();
    int64_t getCameraMoveReason();

    // Routes ("computeRouteAPIBridge"; absent: nothing and the callback is not called, empty lists).
    void computeRoute(std::shared_ptr<const ZQRRouteRequest> request,
                      std::shared_ptr<ZQRComputeRouteCallback> callback);
    std::vector<std::string> getModalities();
    std::vector<std::string> getAttributes();
    void setExcludedModalities(const std::vector<std::string>& modalities);
    void setExcludedAttributes(const std::vector<std::string>& attributes);

    // Places ("placeDataSource"; absent: nothing, false, empty lists, null, the callback not called). Place
    // data are JSON texts (ZQRPlaceInterface).
    void updatePlaceData(const std::string& placeData);
    bool setPlaceID(const std::string& placeID, const std::string& data);
    bool setPlaceID(const std::string& placeID, const platform::Color& color);
    bool resetPlaceIDColor(const std::string& placeID);
    bool setPlaceColor(const std::map<std::string, platform::Color>& colors);
    bool resetPlaceColor(const std::vector<std::string>& placeIDs);
    bool addPlaceID(const std::string& placeID, const std::string& imageURL, const std::string& data,
                    const ZQRPosition& position);
    bool addPlaceID(const std::string& placeID, const std::string& imageURL, const std::string& data,
                    const ZQRPosition& position, const ZQRPlaceSize& size, int64_t anchorMode,
                    int64_t altitudeMode, int64_t displayMode, const ZQRPlaceOrientation& orientation,
                    const ZQRPlaceVisibilityRamp& visibilityRamp);
    bool removePlaceID(const std::string& placeID);
    bool setPlaceID(const std::string& placeID, const ZQRPosition& position, bool animated);
    bool setPlaceID(const std::string& placeID, const ZQRPlaceSize& size, bool animated);
    std::vector<std::string> queryAllPlaceIDs();
    void queryPlacesWithFilter(std::shared_ptr<const ZQRPlaceFilter> filter,
                               std::shared_ptr<ZQRPlaceFilterCallback> callback);
    std::shared_ptr<ZQRPlace> getPlace(const std::string& placeID);
    std::vector<std::string> queryAllCategoryIDs();
    std::shared_ptr<ZQRCategory> getCategory(const std::string& categoryID);
    std::shared_ptr<ZQRPosition> getPlacePosition(const std::string& placeID);
    std::vector<ZQRPosition> getPlaceBoundingPositions(const std::string& placeID);

    // The device's location ("locationAPIBridge"; absent: nothing, null).
    void updateLocation(std::shared_ptr<const ZQRLocation> location);
    std::shared_ptr<ZQRLocation> createLocationFromLocation(const platform::Location& location);
    std::shared_ptr<ZQRPosition> createPositionFromLocation(const platform::Location& location);

    // The tracking mode ("locationTrackingModeAPIBridge"; absent: nothing, 0, none).
    void setLocationTrackingMode(int64_t mode);
    void setLocationTrackingButtonToggleModes(const std::vector<int64_t>& modes);
    int64_t getLocationTrackingMode();
    std::optional<std::vector<int64_t>> getLocationTrackingButtonToggleModes();

    // Host views over the map ("overlayViewManager"; absent: false), anchor modes ZQRAnchorMode values
    // (ZQROverlayViewInterface).
    bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                          const ZQRPosition& position);
    bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                          const ZQRPosition& position, int64_t anchorMode);
    bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                          const std::string& placeID);
    bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                          const std::string& placeID, int64_t anchorMode);
    bool setOverlayViewID(const std::string& overlayID, const ZQRPosition& position);
    bool setOverlayViewID(const std::string& overlayID, const std::string& placeID);
    bool removeOverlayViewID(const std::string& overlayID);

    // The screens the host allows ("uiChoreographer"; absent: nothing, true).
    void setSelectorViewVisible(bool visible);
    bool getSelectorViewVisible();
    void setNavigationHeaderViewVisible(bool visible);
    bool getNavigationHeaderViewVisible();

    // The location's heading marker ("locationOverlay"; absent: nothing, true).
    void setCompassHeadingMarkerVisible(bool visible);
    bool getCompassHeadingMarkerVisible();

    // Place information ("placeInfoAPIBridge") and search ("locatePlaceAPIBridge"); absent: nothing, the
    // callback is not called.
    void showPlaceInfo(const std::string& placeID);
    void showSearchViewWithTitle(const std::string& title, std::shared_ptr<ZQRSearchViewCallback> callback);

    // Statistics ("statisticsAPIBridge"; absent: nothing, false, an empty list).
    void setStatisticsLog(bool enabled);
    void setStatisticsLogCamera(bool enabled);
    void setStatisticsLogLocation(bool enabled);
    void setStatisticsLogInterest(bool enabled);
    bool isStatisticsLog();
    bool isStatisticsLogCamera();
    bool isStatisticsLogLocation();
    bool isStatisticsLogInterest();
    void setStatisticsTrackedPlaceIDs(const std::vector<std::string>& placeIDs);
    std::vector<std::string> getStatisticsTrackedPlaceIDs();

    // The map's custom data ("customDataManager"; absent: nothing and neither callback is called, none).
    // The callbacks are the host's, called on the main thread; the data is JSON text.
    void fetchCustomDataWithSuccessBlock(std::function<void()> success,
                                         std::function<void(const ZQRError&)> failure);
    std::optional<std::string> getCustomData();

    // The host's listeners (see the class comment). An empty pointer clears the listener.
    void setMapListener(const std::shared_ptr<ZQRMapListener>& listener);
    std::shared_ptr<ZQRMapListener> getMapListener() const { return mMapListener.lock(); }
    void setLifeCycleListener(const std::shared_ptr<ZQRLifeCycleListener>& listener);
    std::shared_ptr<ZQRLifeCycleListener> getLifeCycleListener() const { return mLifeCycleListener.lock(); }
    void setPlaceListener(const std::shared_ptr<ZQRPlaceListener>& listener);
    std::shared_ptr<ZQRPlaceListener> getPlaceListener() const { return mPlaceListener.lock(); }
    void setBuildingListener(const std::shared_ptr<ZQRBuildingListener>& listener);
    std::shared_ptr<ZQRBuildingListener> getBuildingListener() const { return mBuildingListener.lock(); }
    void setCameraListener(const std::shared_ptr<ZQRCameraListener>& listener);
    std::shared_ptr<ZQRCameraListener> getCameraListener() const { return mCameraListener.lock(); }
    void setLocationTrackingModeListener(const std::shared_ptr<ZQRLocationTrackingModeListener>& listener);
    std::shared_ptr<ZQRLocationTrackingModeListener> getLocationTrackingModeListener() const
    {
        return mLocationTrackingModeListener.lock();
    }

    // The machine; null when the description was missing. Components find one another through it.
    ZQRStateMachine* getMStateMachine() const { return mStateMachine.get(); }

    // Entering a window asks for drawing, leaving it asks to stop (ZQRSurfaceRenderRequestSignal).
    void didMoveToWindow() override;
    // A change of the light or dark appearance has the themed views read their colours again
    // (ZQRThemeUpdatedSignal).
    void appearanceDidChange(platform::Appearance::Style previous) override;

    // The default map server: $QX_MAP_SERVER_URL when set, else "https://maps.qxmap.example/".
    static std::string defaultMapServerURL();

    // The resource folder of the installed package, which a host built against it names (QXMAP_SDK_RESOURCE_DIR,
    // below); the first call wins. Answers true. Any thread; only before the bundles are first looked up.
    static bool setInstalledResourceFolder(const char* folder);
    // The SDK's resource bundle folder; "" when it is missing. Any thread; looked up once.
    static const std::string& getBundle();
    // The strings bundle folder; the SDK's resource folder itself when it is missing. Any thread.
    static const std::string& bundleForStrings();
    // The user-facing text for the key from the table "Quistrel" of the strings bundle, in the first
    // preferred language the bundle has; `defaultValue`, else the key, when the table has none. Any thread.
    static std::string localizedString(const std::string& key, const std::string& defaultValue = std::string());
    // The SDK's version.
    static std::string getVersion();
    // The oldest version of map data the SDK accepts: the engine's minimum data version when it is newer
    // than "2.1.3", else "2.1.3".
    static std::string getMinDataSDKVersion();
    // The same rule for a given engine minimum (what getMinDataSDKVersion applies to the engine's own).
    static std::string minDataSDKVersionFor(const std::string& engineMinimum);
    // The engine's data version.
    static std::string getDataSDKVersion();

    // How the layer's components and state machine refer to the view without owning it (the host may keep
    // the view in a shared pointer or on the stack): a weak reference that expires when the view is
    // destroyed, after everything the view owns is gone. Locking it does not keep the view alive; use what
    // it gives on the main thread, within the call at hand.
    std::weak_ptr<ZQRMapView> getWeakReference() { return std::shared_ptr<ZQRMapView>(mLifetime, this); }

private:
    std::string mMapPath;
    std::string mMapHash;
    int32_t mMapSecretCode = 0;
    std::string mMapServerURL;
    bool mPromptUserToDownloadMap = false;
    uint64_t mMaxMapBytes = 0;
    uint64_t mMaxMapEntries = 0;

    std::weak_ptr<ZQRMapListener> mMapListener;
    std::weak_ptr<ZQRLifeCycleListener> mLifeCycleListener;
    std::weak_ptr<ZQRPlaceListener> mPlaceListener;
    std::weak_ptr<ZQRBuildingListener> mBuildingListener;
    std::weak_ptr<ZQRCameraListener> mCameraListener;
    std::weak_ptr<ZQRLocationTrackingModeListener> mLocationTrackingModeListener;

    // The view owns the machine, the machine its components; the interface references below own their
    // components too, so that a component stays while the view uses it.
    std::unique_ptr<ZQRStateMachine> mStateMachine;
    std::shared_ptr<ZQRComputeRouteInterface> mComputeRouteInterface;
    std::shared_ptr<ZQRLocationInterface> mLocationInterface;
    std::shared_ptr<ZQRLocationTrackingModeInterface> mLocationTrackingModeInterface;
    std::shared_ptr<ZQROverlayViewInterface> mOverlayViewInterface;
    std::shared_ptr<ZQRPlaceInterface> mPlaceInterface;
    std::shared_ptr<ZQRSearchViewInterface> mSearchViewInterface;
    std::shared_ptr<ZQRMapInterface> mMapInterface;
    std::shared_ptr<ZQRStatisticsInterface> mStatisticsInterface;
    std::shared_ptr<ZQRBundleInterface> mBundleInterface;
    std::shared_ptr<ZQRViewControlInterface> mViewControlInterface;
    std::shared_ptr<ZQRStyleInterface> mStyleInterface;
    std::shared_ptr<ZQRPlaceInfoInterface> mPlaceInfoInterface;
    std::shared_ptr<ZQRLocationOverlayInterface> mLocationOverlayInterface;
    std::shared_ptr<ZQRCameraInterface> mCameraInterface;
    std::shared_ptr<ZQRCustomDataInterface> mCustomDataInterface;
};

#ifdef QXMAP_SDK_RESOURCE_DIR
// The installed package compiles its hosts with its resource folder (its CMake target qxmap::sdk defines it;
// with pkg-config, -DQXMAP_SDK_RESOURCE_DIR="\"$(pkg-config --variable=sdkresourcedir qxmap)\""), so that a
// host finds the bundles beside the installed library, wherever the package was installed.
namespace ZQRInstalledPackage {
inline const bool mscResourceFolderSet = ZQRMapView::setInstalledResourceFolder(QXMAP_SDK_RESOURCE_DIR);
}
#endif
