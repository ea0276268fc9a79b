/*
 * Brings the engine up in steps driven by signals and reports progress through the map view. The
 * bundle signal supplies the manifest, the loadMap state starts the engine and loads its
 * configuration, and the selectDataset state picks the dataset and hooks two callbacks into
 * drawing. One of them, together with a timer, ends the wait for the dataset; the other reports
 * the camera after drawn frames. The engine is reached through the application pointer, which
 * stays null until loadConfiguration sets it. A failed load or selection is posted as an error
 * signal.
 */
#include "sdk/loading/ZQRMapLoader.h"

#include "application/QxFontManager.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "camera/ZQRCameraContext.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRLatLng.h"
#include "framework/ZQRMapView.h"
#include "map/QxIDatabase.h"
#include "platform/runtime/WeakTimer.h"
#include "platform/storage/Paths.h"
#include "platform/views/Screen.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "scene/QxLayerManager.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRDatasetSelectedSignal.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRFrameDrawnCallback.h"
#include "sdk/loading/ZQRFrameDrawnSignal.h"
#include "sdk/loading/ZQRMapIsLoadedCallback.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRSurfaceChangedSignal.h"
#include "sdk/loading/ZQRSurfaceStableSignal.h"
#include "sdk/utilities/NSWeakTimer.h"
#include "sdk/utilities/ZQRFiles.h"
#include "sdk/utilities/ZQRMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

ZQRMapLoader::ZQRMapLoader(ZQRMapView* mapView, const nlohmann::json& element) : ZQRComponent(mapView, element)
{
    // The callbacks need weak_from_this, which yields nothing during construction, so they are
    // made later, in selectDataset.
    load();
}

// Teardown runs from the users to the owner: timer, callback, configuration, then view. The engine
// is fetched while the application pointer is still set, and the view goes last because the
// application belongs to it.
ZQRMapLoader::~ZQRMapLoader()
{
    invalidatePostDrawReminderTimer();
    QxEngine::QxIEngine* engine = getEngine();
    if (mQxFrameDrawnCallback) {
        if (engine)
            engine->removePostDrawCallback(
                QxEngine::QxRefPtr<QxEngine::QxIEnginePostDrawCallback>(mQxFrameDrawnCallback));
        mQxFrameDrawnCallback = nullptr;
    }
    // A map-is-loaded callback still registered finds this loader gone and does nothing.
    mMapIsLoadedCallback = nullptr;
    if (mQxApplication) {
        if (engine && engine->getDatabase())
            engine->getDatabase()->unloadConfiguration();
        mQxApplication = nullptr;
    }
    mQxEAGLView.reset();
}

void ZQRMapLoader::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRMapLoader>()
        .handles(&ZQRMapLoader::handleBundleReady)
        .handles(&ZQRMapLoader::handleState)
        .handles(&ZQRMapLoader::handleSurfaceChanged);
}

void ZQRMapLoader::load()
{
    // The 1 x 1 frame is a placeholder that the view does not report as a surface, so setFOV waits
    // for a real layout size.
    mQxEAGLView = std::make_shared<ZQREAGLView>(platform::Rect{{0.0, 0.0}, {1.0, 1.0}});
    mQxEAGLView->setMapView(getMapView());
    mQxEAGLView->setClipsToBounds(true);
    mSetFovOnce = false;
}

void ZQRMapLoader::handleBundleReady(const ZQRBundleReadySignal& signal)
{
    // Has to arrive before the loadMap state: without a manifest loadConfiguration finds no path
    // and posts an error.
    mBundleManifest = signal.getMBundleManifest();
}

void ZQRMapLoader::handleState(const ZQRStateSignal& signal)
{
    if (signal.getNewState() == ZQRStateClass::eLoadMap)
        loadConfiguration();
    else if (signal.getNewState() == ZQRStateClass::eSelectDataset)
        selectDataset();
}

void ZQRMapLoader::handleSurfaceChanged(const ZQRSurfaceChangedSignal&)
{
    setFOV();
}

QxEngine::QxIEngine* ZQRMapLoader::getEngine() const
{
    return mQxApplication ? mQxApplication->getEngine() : nullptr;
}

void ZQRMapLoader::loadConfiguration()
{
    std::optional<std::string> path;
    if (mBundleManifest)
        path = mBundleManifest->pathForResource(mscConfigurationFile);
    // A missing view, a missing manifest and an unresolved configuration file all give the same
    // error message.
    if (!mQxEAGLView || !path || path->empty()) {
        postError(mscNoMapViewError);
        return;
    }

    // The driver's compiled pipelines are kept in the SDK's cache folder: a later start compiles nothing it
    // compiled before.
    const std::string caches = ZQRFiles::tempDirectory();
    QxEAGLView::setVulkanPipelineCacheFile(
        caches.empty() ? std::string() : platform::appendPathComponent(caches, mscPipelineCacheFile));
    mQxEAGLView->startAnimation();
    // Fetched after startAnimation and kept as a plain pointer; the view keeps the application
    // alive.
    mQxApplication = mQxEAGLView->getApplication();
    QxEngine::QxIEngine* engine = getEngine();
    // No drawing context or device: nothing to load into, which the host must hear of rather than wait.
    if (!engine || !engine->getDatabase()) {
        postError(mscEngineStartError);
        return;
    }

    // The access code travels as the unsigned 32 bits it was given as.
    const auto accessCode = static_cast<std::uint32_t>(mBundleManifest->getMSecretCode());
    // On failure the method returns before ZQRMapLoadedSignal is posted, so the components receive
    // the error instead of engine objects.
    if (!engine->getDatabase()->loadConfiguration(*path, accessCode, std::string())) {
        postError(std::string(mscConfigurationErrorPrefix) + *path +
                  " with error:" + engine->getErrorString(engine->getLastError()));
        return;
    }
    updateMapFontDPI();
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapLoadedSignal>(mQxEAGLView),
                                                               mapView);
}

void ZQRMapLoader::updateMapFontDPI()
{
    QxEngine::QxIEngine* engine = getEngine();
    if (engine && engine->getFontManager())
        engine->getFontManager()->setResolution(platform::Screen::getFontDPI());
}

// Selects dataset 0, hides the layers and registers both callbacks. If the selection fails,
// neither callback is added, so no frame can announce the dataset as loaded.
void ZQRMapLoader::selectDataset()
{
    QxEngine::QxIEngine* engine = getEngine();
    if (!engine || !engine->getDatabase())
        return;
    if (!engine->getDatabase()->selectDataset(0u)) {
        postError(std::string(mscDatasetErrorPrefix) + engine->getErrorString(engine->getLastError()));
        return;
    }
    setAllLayersInvisible();

    // A selection made again replaces the callbacks of the earlier one rather than doubling them.
    if (mMapIsLoadedCallback)
        engine->removePostDrawCallback(
            QxEngine::QxRefPtr<QxEngine::QxIEnginePostDrawCallback>(mMapIsLoadedCallback));
    if (mQxFrameDrawnCallback)
        engine->removePostDrawCallback(
            QxEngine::QxRefPtr<QxEngine::QxIEnginePostDrawCallback>(mQxFrameDrawnCallback));

    QxEngine::QxRefPtr<ZQRMapIsLoadedCallback> isLoaded = new ZQRMapIsLoadedCallback(weak_from_this());
    mMapIsLoadedCallback = isLoaded.get();
    engine->addPostDrawCallback(QxEngine::QxRefPtr<QxEngine::QxIEnginePostDrawCallback>(isLoaded));
    mQxFrameDrawnCallback = new ZQRFrameDrawnCallback(weak_from_this());
    engine->addPostDrawCallback(QxEngine::QxRefPtr<QxEngine::QxIEnginePostDrawCallback>(mQxFrameDrawnCallback));
}

void ZQRMapLoader::setAllLayersInvisible()
{
    QxEngine::QxIEngine* engine = getEngine();
    if (!engine || !engine->getLayerManager())
        return;
    // Works on the layers present at this moment; one added later keeps its own visibility.
    for (QxEngine::QxRefPtr<QxEngine::QxLayer>& layer : engine->getLayerManager()->editLayers())
        if (layer)
            layer->setVisible(false);
}

// Runs after a drawn frame and derives the point the camera looks at from its position, heading
// and pitch.
void ZQRMapLoader::postDraw()
{
    QxEngine::QxIEngine* engine = getEngine();
    ZQRMapView* mapView = getMapView();
    if (!engine || !mapView)
        return;
    QxEngine::QxICamera* camera = engine->getLayoutManager();
    QxEngine::QxPositionToolbox* toolbox = engine->getPositionToolbox();
    if (!camera || !toolbox)
        return;

    const QxEngine::QxIViewPoint& viewPoint = camera->getViewpoint();
    // A copy, because geoConvert changes its argument in place and the camera's viewpoint must
    // stay as it is. The conversion comes first since the lines below read the fields as
    // longitude, latitude and altitude.
    QxEngine::QxPosition geographic = viewPoint.mPosition;
    toolbox->geoConvert(geographic, nullptr);
    // The distance along the line of sight down to altitude 0. At altitude 100 with a sine of 0.5
    // the radius is 200; with a sine of 1 it equals the altitude.
    const double radius = geographic.mZOrAltitude / ZQRMath::groundSightSine(viewPoint.mPitch);
    const QxEngine::QxPosition focused =
        toolbox->offsetPosition(geographic, viewPoint.mHeading, viewPoint.mPitch, radius);

    // ZQRLatLng takes latitude first, hence y before x.
    auto context = std::make_shared<const ZQRCameraContext>(
        ZQRLatLng(geographic.mYOrLatitude, geographic.mXOrLongitude), geographic.mZOrAltitude, radius,
        viewPoint.mPitch, viewPoint.mHeading);
    ZQRNotificationCenter::enqueueCoalescingNotificationWithSignal(
        std::make_shared<ZQRFrameDrawnSignal>(std::move(context), focused), mapView);
}

// Reached from the callback when the engine reports it has loaded, or from the timer when frames
// stop coming. Cancelling the timer first keeps it from announcing the same load again, and
// removing the callback keeps later frames from restarting it. The frame-drawn callback stays
// registered, so camera reports go on.
void ZQRMapLoader::notifyMapIsLoaded()
{
    invalidatePostDrawReminderTimer();
    if (mMapIsLoadedCallback) {
        if (QxEngine::QxIEngine* engine = getEngine())
            engine->removePostDrawCallback(
                QxEngine::QxRefPtr<QxEngine::QxIEnginePostDrawCallback>(mMapIsLoadedCallback));
        mMapIsLoadedCallback = nullptr;
    }
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRDatasetSelectedSignal>(),
                                                               mapView);
}

// Pushes the deadline back after a frame that found loading unfinished. With an interval of 1.0 s
// and such frames at 0.0, 0.4 and 0.9 s, the timer fires at about 1.9 s if no further frame is
// drawn.
void ZQRMapLoader::reschedulePostDrawReminderTimer()
{
    // Without this the earlier timer would still fire at its old deadline and end the wait too
    // soon.
    invalidatePostDrawReminderTimer();
    setMPostDrawReminderTimer(NSWeakTimer::scheduledTimerWithTimeInterval(
        mscPostDrawReminderSeconds, shared_from_this(), &ZQRMapLoader::notifyMapIsLoaded, false));
}

void ZQRMapLoader::invalidatePostDrawReminderTimer()
{
    std::shared_ptr<platform::WeakTimer> timer;
    {
        std::lock_guard<std::mutex> lock(mTimerMutex);
        // The swap empties the field under the lock, so a second call finds nothing to do.
        // Invalidation happens after the lock is released, because the mutex is not recursive and
        // would deadlock if that call came back to these accessors.
        timer.swap(mPostDrawReminderTimer);
    }
    if (timer)
        timer->invalidate();
}

std::shared_ptr<platform::WeakTimer> ZQRMapLoader::getMPostDrawReminderTimer() const
{
    std::lock_guard<std::mutex> lock(mTimerMutex);
    return mPostDrawReminderTimer;
}

// Replaces the stored timer without invalidating it; a caller that wants the old one stopped calls
// invalidatePostDrawReminderTimer first.
void ZQRMapLoader::setMPostDrawReminderTimer(std::shared_ptr<platform::WeakTimer> timer)
{
    std::lock_guard<std::mutex> lock(mTimerMutex);
    mPostDrawReminderTimer = std::move(timer);
}

void ZQRMapLoader::setMQxFrameDrawnCallback(QxEngine::QxRefPtr<ZQRFrameDrawnCallback> callback)
{
    mQxFrameDrawnCallback = std::move(callback);
}

// Sets the field of view once per loader, on the first surface change that finds a camera, and
// then posts ZQRSurfaceStableSignal. Later size changes return at the flag and post nothing.
void ZQRMapLoader::setFOV()
{
    if (mSetFovOnce)
        return;
    QxEngine::QxIEngine* engine = getEngine();
    // Before the engine exists there is no camera to set: a later size change sets it.
    if (!engine || !engine->getLayoutManager())
        return;
    engine->getLayoutManager()->setFieldOfView(mscFieldOfViewDegrees);
    // Set after the camera check, so an attempt made too early does not use up the single chance.
    mSetFovOnce = true;
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRSurfaceStableSignal>(),
                                                               mapView);
}

void ZQRMapLoader::postError(std::string message)
{
    // Once the map view is gone there is no sender, and the message is dropped.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRErrorSignal>(std::move(message)), mapView);
}
