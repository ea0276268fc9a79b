#pragma once
#include "foundation/QxReferenced.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <mutex>
#include <string>

class ZQRBundleManifest;
class ZQRBundleReadySignal;
class ZQRComponentRegistry;
class ZQREAGLView;
class ZQRFrameDrawnCallback;
class ZQRMapIsLoadedCallback;
class ZQRStateSignal;
class ZQRSurfaceChangedSignal;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxIEngine;
}
namespace platform {
class WeakTimer;
}

// Brings the engine up for the bundle the selector chose. It makes the engine view (1 x 1, not started) when
// it is made; in loadMap (state 1) it starts the engine, loads the bundle's qx_config.xml with the map's
// access code, sets the label font's resolution and posts ZQRMapLoadedSignal; in selectDataset (state 4) it
// selects dataset 0 with every layer hidden, installs its post-draw callbacks and posts
// ZQRDatasetSelectedSignal once a drawn frame finds nothing left to load, or 1.0 s after the last frame
// that found work. After every frame it posts ZQRFrameDrawnSignal (coalesced) with the camera; the first
// real surface size sets the camera's 45 degree field of view and posts ZQRSurfaceStableSignal, once.
// Failures post ZQRErrorSignal with the texts below. Every signal goes with the map view as sender.
//
// When the started engine view gives no engine or no scene database (no drawing context could be made), that
// is the error mscEngineStartError; without an application, state 4 and surface changes are then ignored. A level
// camera (pitch 0) reports a finite radius: the pitch's sine is taken as no less than that of 1 degree, the
// steepest level the public pitch allows.
//
// Tear-down removes the frame-drawn callback, unloads the configuration and lets go of the engine view (the
// scene view may keep it). Main thread only: handlers, the timer and the post-draw callbacks all run there.
class ZQRMapLoader : public ZQRComponent, public std::enable_shared_from_this<ZQRMapLoader>
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapLoader";
    static constexpr const char* mscConfigurationFile = "qx_config.xml";
    // The Vulkan pipeline cache's file in the SDK's cache folder (ZQRFiles::tempDirectory).
    static constexpr const char* mscPipelineCacheFile = "vulkan-pipelines.cache";
    static constexpr const char* mscNoMapViewError = "ERROR: Map view hasn't been created yet";
    // Followed by the path, " with error:" and the engine's text for its last error.
    static constexpr const char* mscConfigurationErrorPrefix = "ERROR: Failed to load qx config at path: ";
    // The engine view was asked to start but gave no engine or no scene database: no drawing context or
    // device to start it with.
    static constexpr const char* mscEngineStartError = "ERROR: Failed to start the map engine";
    // Followed by the engine's text for its last error.
    static constexpr const char* mscDatasetErrorPrefix = "ERROR: Failed to select dataset with error:";
    // Seconds without a drawn frame after which a map whose engine still reports work counts as loaded.
    static constexpr double mscPostDrawReminderSeconds = 1.0;
    static constexpr double mscFieldOfViewDegrees = 45.0;

    ZQRMapLoader(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRMapLoader() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Makes the engine view; called by the constructor.
    void load();

    void handleBundleReady(const ZQRBundleReadySignal& signal);
    void handleState(const ZQRStateSignal& signal);
    void handleSurfaceChanged(const ZQRSurfaceChangedSignal& signal);

    void loadConfiguration();
    void updateMapFontDPI();
    void selectDataset();
    void setAllLayersInvisible();
    // After each drawn frame: the camera's context and focused position, posted coalesced.
    void postDraw();
    void notifyMapIsLoaded();
    void reschedulePostDrawReminderTimer();
    void invalidatePostDrawReminderTimer();
    void setFOV();

    const std::shared_ptr<ZQREAGLView>& getMQxEAGLView() const { return mQxEAGLView; }
    void setMQxEAGLView(std::shared_ptr<ZQREAGLView> view) { mQxEAGLView = std::move(view); }
    // Owned by the engine view.
    QxApplication::QxIApplication* getMQxApplication() const { return mQxApplication; }
    void setMQxApplication(QxApplication::QxIApplication* application) { mQxApplication = application; }
    const std::shared_ptr<ZQRBundleManifest>& getMBundleManifest() const { return mBundleManifest; }
    void setMBundleManifest(std::shared_ptr<ZQRBundleManifest> manifest) { mBundleManifest = std::move(manifest); }
    const QxEngine::QxRefPtr<ZQRFrameDrawnCallback>& getMQxFrameDrawnCallback() const
    {
        return mQxFrameDrawnCallback;
    }
    void setMQxFrameDrawnCallback(QxEngine::QxRefPtr<ZQRFrameDrawnCallback> callback);
    // Kept alive by the engine's callback list while registered; null once removed.
    ZQRMapIsLoadedCallback* getMMapIsLoadedCallback() const { return mMapIsLoadedCallback; }
    void setMMapIsLoadedCallback(ZQRMapIsLoadedCallback* callback) { mMapIsLoadedCallback = callback; }
    std::shared_ptr<platform::WeakTimer> getMPostDrawReminderTimer() const;
    void setMPostDrawReminderTimer(std::shared_ptr<platform::WeakTimer> timer);
    bool getMSetFovOnce() const { return mSetFovOnce; }
    void setMSetFovOnce(bool once) { mSetFovOnce = once; }

    // The application's engine; null without an application.
    QxEngine::QxIEngine* getEngine() const;

private:
    void postError(std::string message);

    std::shared_ptr<ZQREAGLView> mQxEAGLView;
    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    QxEngine::QxRefPtr<ZQRFrameDrawnCallback> mQxFrameDrawnCallback;
    ZQRMapIsLoadedCallback* mMapIsLoadedCallback = nullptr;
    mutable std::mutex mTimerMutex;
    std::shared_ptr<platform::WeakTimer> mPostDrawReminderTimer;
    bool mSetFovOnce = false;
};
