/*
 * Turns explore requests into camera placements and publishes the camera state of drawn frames. A
 * request is merged into a running reference update, whose targets, pitch, heading and altitude
 * range become a viewpoint; that viewpoint is then set at once or animated to. The engine,
 * position utilities, places and manipulator arrive through separate signals in no order enforced
 * here, so the steps check for what they use and mostly give up or fall back without it. Frame
 * handling is a separate path that stores the latest context and focus under a mutex and announces
 * changes. Compass data turns the camera directly, bypassing the reference.
 */
#include "sdk/cameracontrol/ZQRCameraManager.h"

#include "animation/QxAnimationChannels.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxManipulatorFactory.h"
#include "archive/QxInstanceFactory.h"
#include "camera/QxAnimation.h"
#include "camera/QxAnimationDescriptor.h"
#include "camera/QxIAnimationManager.h"
#include "camera/QxLoopModes.h"
#include "camera/QxQuaternionInterpolationFunctorDescriptor.h"
#include "camera/QxVectorInterpolationFunctorDescriptor.h"
#include "camera/ZQRCameraContext.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRPosition.h"
#include "scene/QxICamera.h"
#include "sdk/camera/ZQRCameraConfig.h"
#include "sdk/camera/ZQRCameraDistanceAltitudeRange.h"
#include "sdk/camera/ZQRCameraDistanceCurrentAltitudeRange.h"
#include "sdk/camera/ZQRCameraDistanceDefaultAltitudeRange.h"
#include "sdk/camera/ZQRCameraDistanceRadiusRange.h"
#include "sdk/camera/ZQRCameraHeadingCurrent.h"
#include "sdk/camera/ZQRCameraHeadingPOI.h"
#include "sdk/camera/ZQRCameraHeadingValue.h"
#include "sdk/camera/ZQRCameraPitchCurrent.h"
#include "sdk/camera/ZQRCameraPitchDefault.h"
#include "sdk/camera/ZQRCameraPitchValue.h"
#include "sdk/camera/ZQRCameraViewpoint.h"
#include "sdk/camera/ZQRExploreParams.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/cameracontrol/ZQRCameraReadySignal.h"
#include "sdk/cameracontrol/ZQRManipulator.h"
#include "sdk/cameracontrol/ZQRManipulatorReadySignal.h"
#include "sdk/cameracontrol/ZQRMapDragGestureSignal.h"
#include "sdk/cameracontrol/ZQRStopCameraAnimationCallback.h"
#include "sdk/compass/ZQRCompassDataSignal.h"
#include "sdk/compass/ZQRCompassParams.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRCameraContextUpdateSignal.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRFrameDrawnSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <cstdint>
#include <limits>
#include <numbers>

ZQRCameraManager::ZQRCameraManager(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

ZQRCameraManager::~ZQRCameraManager()
{
    mQxEAGLView.reset();
}

void ZQRCameraManager::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRCameraManager>()
        .handles(&ZQRCameraManager::handleMapLoaded)
        .handles(&ZQRCameraManager::handleParametersLoaded)
        .handles(&ZQRCameraManager::handlePositionUtilsReady)
        .handles(&ZQRCameraManager::handlePlaceDataLoaded)
        .handles(&ZQRCameraManager::handleManipulatorReady)
        .handles(&ZQRCameraManager::handleExplore)
        .handles(&ZQRCameraManager::handleFrameDrawn)
        .handles(&ZQRCameraManager::handleCompassData)
        .handles(&ZQRCameraManager::handleMapDragGesture);
}

void ZQRCameraManager::load()
{
    // NaN marks a bound as unset: updateCameraMinMaxAltitude fills only NaN bounds for a current
    // range. Comparisons with NaN are false, so clamping against an unset bound leaves an altitude
    // as it is.
    mCameraMinAltitude = NAN;
    mCameraMaxAltitude = NAN;
    mCameraMoveReason = ZQRCameraMoveReason::eGesture;
}

// Until this signal has delivered a view and an application, handleExplore drops requests and
// getCamera() returns null.
void ZQRCameraManager::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxApplication = signal.getMQxApplication();
    mQxEAGLView = signal.getMQxEAGLView();
}

void ZQRCameraManager::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mVenueLayout = signal.getMVenueLayout();
    mAppParams = signal.getMAppParams();
}

void ZQRCameraManager::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRCameraManager::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPoiDao = signal.getMPoiDao();
}

void ZQRCameraManager::handleManipulatorReady(const ZQRManipulatorReadySignal& signal)
{
    // Altitude limits and the boundary check come from the manipulator; while it is absent,
    // requested ranges are used unclamped and framings are not refused for leaving the boundaries.
    mManipulator = signal.getMManipulator();
}

void ZQRCameraManager::handleMapDragGesture(const ZQRMapDragGestureSignal&)
{
    // The reason stays a gesture until an explore request yields a usable config and handleExplore
    // replaces it.
    mCameraMoveReason = ZQRCameraMoveReason::eGesture;
}

QxEngine::QxICamera* ZQRCameraManager::getCamera() const
{
    // The engine's layout manager serves as the camera. Null without an application or engine, so
    // callers must test the result before using it.
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    return engine ? engine->getLayoutManager() : nullptr;
}

std::shared_ptr<ZQRCameraContext> ZQRCameraManager::getCameraContext()
{
    // The same mutex guards the context and the focused position, which handleFrameDrawn writes.
    // The result is null until a frame has delivered a context.
    std::lock_guard<std::mutex> lock(mLatestMutex);
    // The interface hands out a context of the caller's own; contexts are immutable, so a copy is the same.
    return mLatestCameraContext ? std::make_shared<ZQRCameraContext>(*mLatestCameraContext) : nullptr;
}

QxEngine::QxPosition ZQRCameraManager::getLatestFocusedPosition() const
{
    std::lock_guard<std::mutex> lock(mLatestMutex);
    return mLatestFocusedPosition;
}

void ZQRCameraManager::handleFrameDrawn(const ZQRFrameDrawnSignal& signal)
{
    ZQRMapView* mapView = getMapView();
    bool first = false;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mLatestMutex);
        // Read before the store below, which would otherwise hide that no context had been held
        // yet.
        first = mLatestCameraContext == nullptr;
        const std::shared_ptr<const ZQRCameraContext>& context = signal.getCameraContext();
        // A frame without a context counts as changed. The focused position is stored only along
        // with the context, so the two values held describe the same frame.
        changed = !context || !context->isEqual(mLatestCameraContext.get());
        if (changed) {
            mLatestFocusedPosition = signal.getLatestFocusedPostion();
            mLatestCameraContext = context;
        }
    }
    // The lock is released by now, so posting never happens while the mutex is held. With the map
    // view gone, the state above is still updated but nobody is told.
    if (!mapView)
        return;
    // The ready signal carries a shared pointer to this manager, so the manager must itself be
    // owned by a shared_ptr. It is posted ahead of the context update for the same frame.
    if (first)
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRCameraReadySignal>(shared_from_this()), mapView);
    if (changed)
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRCameraContextUpdateSignal>(),
                                                               mapView);
}

void ZQRCameraManager::handleExplore(const ZQRExploreSignal& signal)
{
    // Without a window the request is dropped before it touches the stored request, the reference
    // or the move reason.
    if (!mQxEAGLView || !mQxEAGLView->getWindow())
        return;
    // Kept as a member because merging, target resolution and the final move all read it. The
    // signal must be owned by a shared_ptr for shared_from_this() to work.
    mIncomingSceneViewContext = std::static_pointer_cast<const ZQRExploreSignal>(signal.shared_from_this());
    // Built before anything is assigned, so a request that yields no viewpoint leaves the previous
    // config and move reason in place.
    std::shared_ptr<const ZQRCameraConfig> config = getCameraConfig();
    if (!config)
        return;
    mCameraConfig = std::move(config);
    mCameraMoveReason = signal.getMCameraMoveReason();
    applyCameraConfig();
}

std::shared_ptr<const ZQRCameraConfig> ZQRCameraManager::getCameraConfig()
{
    // A request that does not move the camera stops here, before its update could be merged into
    // the reference.
    if (!mIncomingSceneViewContext || !mIncomingSceneViewContext->getMMoveCamera())
        return nullptr;
    // Not a plain getter: this call merges the incoming update into the reference and recomputes
    // the altitude bounds, so it should run once per request.
    const std::optional<QxEngine::QxIViewPoint> viewPoint = getCameraViewPointFromCameraUpdateReference();
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    if (!viewPoint || !positionUtils)
        return nullptr;
    QxEngine::QxIViewPoint geographic = *viewPoint;
    // When there is nothing to frame, the viewpoint carries the camera's position just as the
    // engine gave it, while the framing path has converted already; this step makes the first case
    // geographic too.
    geographic.mPosition = positionUtils->geoConvertToWGS84(viewPoint->mPosition);
    return std::make_shared<const ZQRCameraConfig>(std::make_shared<const ZQRCameraViewpoint>(geographic));
}

unsigned ZQRCameraManager::truncatePadding(double padding)
{
    // A host's negative or NaN padding would otherwise wrap to a huge margin, or be undefined to convert.
    if (!(padding > 0.0))
        return 0;
    // The limit keeps the cast below within int32_t. The fraction is dropped: 12.9 gives 12, while
    // 3e9 gives 2147483647.
    if (padding >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return static_cast<unsigned>(std::numeric_limits<int32_t>::max());
    return static_cast<unsigned>(static_cast<int32_t>(padding));
}

// Lays the incoming update (target) over the earlier one (source). Empty targets and "current"
// pitch, heading or distance range are inherited from the source; view mode and paddings are taken
// from the target even when they are zero. For example, a source heading of 90 survives a target
// whose heading is ZQRCameraHeadingCurrent, but is replaced by a target value of 45. With only one
// update present, that one is returned unchanged, paddings included.
std::shared_ptr<const ZQRCameraUpdate>
ZQRCameraManager::mergeSourceCameraUpdate(const std::shared_ptr<const ZQRCameraUpdate>& source,
                                          const std::shared_ptr<const ZQRCameraUpdate>& target)
{
    if (!target)
        return source;
    if (!source)
        return target;
    return ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
        // An update that names no targets goes on framing what the earlier one framed.
        builder.setTargets(!target->getTargets().empty() ? target->getTargets() : source->getTargets());
        builder.setViewMode(target->getViewMode());
        builder.setPaddingTop(truncatePadding(target->getPaddingTop()));
        builder.setPaddingBottom(truncatePadding(target->getPaddingBottom()));
        builder.setPaddingLeft(truncatePadding(target->getPaddingLeft()));
        builder.setPaddingRight(truncatePadding(target->getPaddingRight()));
        // A null pitch does not match the cast, so it is not inherited; getPitch() later resolves
        // it to the camera's pitch. Heading behaves the same way.
        builder.setPitch(dynamic_cast<const ZQRCameraPitchCurrent*>(target->getPitch().get())
                             ? source->getPitch()
                             : target->getPitch());
        builder.setHeading(dynamic_cast<const ZQRCameraHeadingCurrent*>(target->getHeading().get())
                               ? source->getHeading()
                               : target->getHeading());
        builder.setDistanceRange(
            dynamic_cast<const ZQRCameraDistanceCurrentAltitudeRange*>(target->getDistanceRange().get())
                ? source->getDistanceRange()
                : target->getDistanceRange());
    });
}

// The reference accumulates over requests until onCameraDidFinishMoving() clears it. A request
// that arrives in between and changes only the pitch therefore keeps the earlier targets.
void ZQRCameraManager::updateCameraUpdateReference()
{
    const std::shared_ptr<const ZQRCameraUpdate> incoming =
        mIncomingSceneViewContext ? mIncomingSceneViewContext->getMCameraUpdate() : nullptr;
    const std::shared_ptr<const ZQRCameraUpdate> merged =
        mergeSourceCameraUpdate(mCameraUpdateReference, incoming);
    // Null only when neither a reference nor an incoming update exists, so there is nothing to
    // keep.
    if (!merged)
        return;
    // Focal points are pinned to a fixed position before the reference is stored. Later merges
    // then reuse that position instead of whatever the moving camera happens to look at.
    const std::vector<ZQRCameraTarget> targets = resolveTargets(merged->getTargets());
    mCameraUpdateReference = ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
        builder.setTargets(targets);
        builder.setViewMode(merged->getViewMode());
        builder.setHeading(merged->getHeading());
        builder.setPaddingTop(merged->getPaddingTop());
        builder.setPaddingBottom(merged->getPaddingBottom());
        builder.setPaddingLeft(merged->getPaddingLeft());
        builder.setPaddingRight(merged->getPaddingRight());
        builder.setPitch(merged->getPitch());
        builder.setDistanceRange(merged->getDistanceRange());
    });
}

// Replaces each focal-point target with the ground position the camera looks at now; other targets
// pass through in their order.
std::vector<ZQRCameraTarget> ZQRCameraManager::resolveTargets(const std::vector<ZQRCameraTarget>& targets) const
{
    QxEngine::QxICamera* camera = getCamera();
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    std::vector<ZQRCameraTarget> resolved;
    for (const ZQRCameraTarget& target : targets) {
        if (!std::holds_alternative<ZQRCameraFocalPoint>(target)) {
            resolved.push_back(target);
            continue;
        }
        // A focal point that can't be resolved is left out. If that empties the list, the
        // viewpoint step keeps the camera where it is.
        if (!camera || !positionUtils || !positionUtils->getMQxPositionToolbox())
            continue;
        const QxEngine::QxPosition focus =
            positionUtils->geoConvertToWGS84(positionUtils->focusPositionFromViewPoint(camera->getViewpoint()));
        // The engine's position holds latitude in Y and longitude in X, so the two are passed in
        // swapped order. The scene comes from the request being handled.
        resolved.push_back(
            ZQRPosition(focus.mYOrLatitude, focus.mXOrLongitude, focus.mZOrAltitude,
                        mIncomingSceneViewContext ? mIncomingSceneViewContext->getMScene() : nullptr));
    }
    return resolved;
}

// Resolves a pitch description to degrees. Null, "current" and unrecognised kinds end at the
// camera's own pitch, or at the default constant when there is no camera.
double ZQRCameraManager::getPitch(const ZQRCameraPitch* pitch) const
{
    if (const auto* value = dynamic_cast<const ZQRCameraPitchValue*>(pitch))
        return value->getPitch();
    if (dynamic_cast<const ZQRCameraPitchDefault*>(pitch)) {
        // The explore parameters may be missing, in which case the built-in default takes their
        // place.
        const std::shared_ptr<ZQRExploreParams> explore = mAppParams ? mAppParams->getMExploreParams() : nullptr;
        return explore ? explore->getMPitch() : ZQRExploreParams::mscDefaultPitch;
    }
    QxEngine::QxICamera* camera = getCamera();
    return camera ? camera->getPitch() : ZQRExploreParams::mscDefaultPitch;
}

double ZQRCameraManager::getHeading(const ZQRCameraHeading* heading) const
{
    if (const auto* value = dynamic_cast<const ZQRCameraHeadingValue*>(heading))
        return value->getHeading();
    if (const auto* place = dynamic_cast<const ZQRCameraHeadingPOI*>(heading)) {
        const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
        // A place the access does not know, or a missing access, falls through to the camera's
        // heading instead of turning the view to zero.
        if (const std::shared_ptr<ZQRPoi> poi = poiDao ? poiDao->get(place->getPlaceID()) : nullptr)
            return poi->getHeading();
    }
    QxEngine::QxICamera* camera = getCamera();
    return camera ? camera->getHeading() : 0.0;
}

// Clamps both bounds into the manipulator's range. With limits 10 to 500, a request of 5 to 900
// becomes 10 to 500, and one of 600 to 900 collapses to 500 for both. NaN bounds pass through
// untouched.
void ZQRCameraManager::sanitizeCameraAltitudeRange()
{
    const std::shared_ptr<ZQRManipulator> manipulator = mManipulator.lock();
    if (!manipulator)
        return;
    const double lo = manipulator->getMinAltitude();
    const double hi = manipulator->getMaxAltitude();
    if (mCameraMinAltitude < lo)
        mCameraMinAltitude = lo;
    else if (mCameraMinAltitude > hi)
        mCameraMinAltitude = hi;
    if (mCameraMaxAltitude > hi)
        mCameraMaxAltitude = hi;
    else if (mCameraMaxAltitude < lo)
        mCameraMaxAltitude = lo;
}

// Turns a distance range into altitude bounds, which stay in the members between requests; that is
// how a later "current" range reuses them. The pitch must already be resolved, since a radius
// range depends on it.
void ZQRCameraManager::updateCameraMinMaxAltitude(const ZQRCameraDistanceRange* range, double pitch)
{
    const std::shared_ptr<ZQRManipulator> manipulator = mManipulator.lock();
    if (const auto* radius = dynamic_cast<const ZQRCameraDistanceRadiusRange*>(range)) {
        // The radius is measured along the line of sight, so its height is radius times the sine
        // of the pitch: 200 at 30 degrees gives 100, and at 90 degrees 200. The absolute value
        // makes the sign of the pitch irrelevant.
        const double sine = std::fabs(std::sin(pitch * std::numbers::pi / 180.0));
        mCameraMinAltitude = radius->getMinRadius() * sine;
        mCameraMaxAltitude = radius->getMaxRadius() * sine;
        sanitizeCameraAltitudeRange();
    } else if (const auto* altitude = dynamic_cast<const ZQRCameraDistanceAltitudeRange*>(range)) {
        mCameraMinAltitude = altitude->getMinAltitude();
        mCameraMaxAltitude = altitude->getMaxAltitude();
        sanitizeCameraAltitudeRange();
    } else if (dynamic_cast<const ZQRCameraDistanceDefaultAltitudeRange*>(range)) {
        // These bounds are the limits themselves and need no clamping. Without a manipulator the
        // earlier bounds stay.
        if (manipulator) {
            mCameraMinAltitude = manipulator->getMinAltitude();
            mCameraMaxAltitude = manipulator->getMaxAltitude();
        }
    } else if (manipulator) {
        // The current range: only what is still unset.
        if (std::isnan(mCameraMinAltitude))
            mCameraMinAltitude = manipulator->getMinAltitude();
        if (std::isnan(mCameraMaxAltitude))
            mCameraMaxAltitude = manipulator->getMaxAltitude();
    }
}

// Collects the points the viewpoint must frame. Unknown places and positions that fail to convert
// are skipped, so the result can be empty even when targets were given.
std::vector<QxEngine::QxPosition>
ZQRCameraManager::getBoundingPositionsExtra(const std::vector<ZQRCameraTarget>& targets) const
{
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    std::vector<QxEngine::QxPosition> positions;
    for (const ZQRCameraTarget& target : targets) {
        if (const std::string* placeID = std::get_if<std::string>(&target)) {
            const std::shared_ptr<ZQRPoi> poi = poiDao ? poiDao->get(*placeID) : nullptr;
            if (!poi)
                continue;
            // A four-corner outline contributes eight points, the corners and their raised copies;
            // a one-point outline contributes just that point.
            const std::vector<QxEngine::QxPosition>& outline = poi->getBoundingPositions();
            positions.insert(positions.end(), outline.begin(), outline.end());
            // The outline again at the centre's height, so that a place drawn raised above its outline
            // (a building's roof, a stacked floor) is framed whole.
            if (outline.size() >= 2)
                for (QxEngine::QxPosition position : outline) {
                    // The loop variable is a copy, so the place's own outline keeps its heights.
                    position.mZOrAltitude = poi->getCenter().mZOrAltitude;
                    positions.push_back(position);
                }
        } else if (const ZQRPosition* position = std::get_if<ZQRPosition>(&target)) {
            QxEngine::QxPosition converted;
            if (positionUtils && positionUtils->convertZQRPosition(*position, converted))
                positions.push_back(converted);
        }
    }
    return positions;
}

// Computes the viewpoint for the merged request, or nothing when the camera should stay put. The
// order matters: the reference is merged first, then pitch is resolved, then the altitude bounds
// that may depend on it, and only then the framing.
std::optional<QxEngine::QxIViewPoint> ZQRCameraManager::getCameraViewPointFromCameraUpdateReference()
{
    updateCameraUpdateReference();
    QxEngine::QxICamera* camera = getCamera();
    if (!mCameraUpdateReference || !camera)
        return std::nullopt;
    const ZQRCameraUpdate& reference = *mCameraUpdateReference;
    const double pitch = getPitch(reference.getPitch().get());
    const double heading = getHeading(reference.getHeading().get());
    updateCameraMinMaxAltitude(reference.getDistanceRange().get(), pitch);
    const std::vector<QxEngine::QxPosition> positions = getBoundingPositionsExtra(reference.getTargets());

    QxEngine::QxIViewPoint viewPoint;
    // With nothing to frame, the camera keeps its horizontal position and takes the new heading
    // and pitch. Only its altitude is pulled into the bounds: with 50 to 300, an altitude of 400
    // becomes 300. Unset bounds change nothing.
    if (positions.empty()) {
        viewPoint.mPosition = camera->getPosition();
        double& altitude = viewPoint.mPosition.mZOrAltitude;
        if (altitude < mCameraMinAltitude)
            altitude = mCameraMinAltitude;
        else if (altitude > mCameraMaxAltitude)
            altitude = mCameraMaxAltitude;
        viewPoint.mHeading = heading;
        viewPoint.mPitch = pitch;
        mInterViewPoint = viewPoint;
        return viewPoint;
    }

    // Merging truncates paddings only when two updates are combined; a lone first update still
    // carries the host's raw values, so they are truncated here too.
    camera->computeViewpoint(
        positions, truncatePadding(reference.getPaddingTop()), truncatePadding(reference.getPaddingBottom()),
        truncatePadding(reference.getPaddingLeft()), truncatePadding(reference.getPaddingRight()), pitch, heading,
        mCameraMinAltitude, mCameraMaxAltitude, viewPoint);
    // Recorded before conversion and the boundary check, so it can hold a framing that is then
    // refused.
    mInterViewPoint = viewPoint;
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    if (!positionUtils || !positionUtils->getMQxPositionToolbox())
        return std::nullopt;
    // Converted before the boundary check, which is given the same geographic viewpoint that the
    // caller receives.
    viewPoint.mPosition = positionUtils->geoConvertToWGS84(viewPoint.mPosition);
    // A framing that would look outside the map's camera boundaries is refused: the camera stays.
    const std::shared_ptr<ZQRManipulator> manipulator = mManipulator.lock();
    if (manipulator && !manipulator->isCameraViewpointWithinBoundaries(ZQRCameraViewpoint(viewPoint)))
        return std::nullopt;
    return viewPoint;
}

void ZQRCameraManager::applyCameraConfig()
{
    if (!mCameraConfig || !mCameraConfig->getMCameraViewpoint() || !mIncomingSceneViewContext)
        return;
    // Copied out, so that clearing the reference further down cannot affect the destination.
    const QxEngine::QxIViewPoint target = mCameraConfig->getMCameraViewpoint()->viewPoint();
    // A duration of zero means the request set none and gets the default; an immediate move is
    // asked for through the animated flag instead.
    const float duration = mIncomingSceneViewContext->getMAnimationDuration() != 0.0f
                               ? mIncomingSceneViewContext->getMAnimationDuration()
                               : mscDefaultAnimationDuration;
    if (!mIncomingSceneViewContext->getMAnimated()) {
        // An immediate move counts as finished at once: the reference is cleared and the drag
        // manipulator selected before the viewpoint is set.
        onCameraDidFinishMoving();
        if (QxEngine::QxICamera* camera = getCamera())
            camera->setViewpoint(target);
        return;
    }
    animateCameraToViewPoint(target, duration);
}

// Starts an engine animation from the camera's present viewpoint to the given one, with position
// and orientation interpolated in separate channels. It uses the stored request's callback, so
// mIncomingSceneViewContext must be set, as applyCameraConfig() ensures.
void ZQRCameraManager::animateCameraToViewPoint(const QxEngine::QxIViewPoint& viewPoint, float duration)
{
    QxEngine::QxICamera* camera = getCamera();
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    if (!camera || !engine || !engine->getInstanceFactory() || !engine->getAnimationManager())
        return;
    // Starting from where the camera is now lets a request that interrupts another movement
    // continue without a jump.
    const QxEngine::QxIViewPoint current = camera->getViewpoint();

    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> descriptor = QxEngine::QxAnimationDescriptor::create();
    descriptor->mDuration = duration;
    descriptor->mLoopMode = QxEngine::QxLoopModes::mscNoLoop;

    QxEngine::QxRefPtr<QxEngine::QxVectorInterpolationFunctorDescriptor> position =
        QxEngine::QxVectorInterpolationFunctorDescriptor::create();
    position->mStartPosition = current.mPosition;
    position->mEndPosition = viewPoint.mPosition;
    position->mSmooth = true;
    descriptor->mFunctors[QxEngine::QxAnimationChannels::mscPositionChannel] = position;

    QxEngine::QxRefPtr<QxEngine::QxQuaternionInterpolationFunctorDescriptor> orientation =
        QxEngine::QxQuaternionInterpolationFunctorDescriptor::create();
    // Angles go in as heading, then pitch, then zero; the end angles must use the same order.
    orientation->mStartAngles =
        QxVec3f(static_cast<float>(current.mHeading), static_cast<float>(current.mPitch), 0.0f);
    orientation->mEndAngles =
        QxVec3f(static_cast<float>(viewPoint.mHeading), static_cast<float>(viewPoint.mPitch), 0.0f);
    orientation->mSmooth = true;
    descriptor->mFunctors[QxEngine::QxAnimationChannels::mscOrientationChannel] = orientation;

    const std::shared_ptr<ZQRAnimationCallback> hostCallback = mIncomingSceneViewContext->getMAnimationCallback();
    // The weak reference keeps a running animation from extending the manager's life; the host's
    // callback travels along with it.
    descriptor->mCallback = new ZQRStopCameraAnimationCallback(hostCallback, weak_from_this());

    mCameraAnimation = engine->getInstanceFactory()->instantiate(
        QxEngine::QxConstRefPtr<QxEngine::QxAnimationDescriptor>(descriptor.get()));
    // If the animation can't be created, the manipulator is not switched and the camera stays
    // where it is.
    if (!mCameraAnimation)
        return;
    engine->getAnimationManager()->setCameraAnimation(mCameraAnimation);
    // The animation manipulator is selected before the start and stays selected until
    // onCameraDidFinishMoving() brings back the drag one.
    if (QxManipulatorFactory* manipulators = mQxApplication->getManipulatorFactory())
        manipulators->selectManipulator(mscAnimationManipulatorName);
    mCameraAnimation->start(0.0f, -1.0f, -1.0f, -1.0f);
}

// Ends a move. With the reference gone, "current" pitch and heading in the next request resolve to
// the camera's real values and earlier targets are no longer inherited. The altitude bounds are
// kept, so a "current" distance range still refers to the last one.
void ZQRCameraManager::onCameraDidFinishMoving()
{
    mCameraUpdateReference.reset();
    if (QxManipulatorFactory* manipulators = mQxApplication ? mQxApplication->getManipulatorFactory() : nullptr)
        manipulators->selectManipulator(mscDragManipulatorName);
}

void ZQRCameraManager::handleCompassData(const ZQRCompassDataSignal& signal)
{
    // Compass readings are ignored until the map and parameters are loaded, and when the compass
    // section is absent or disabled.
    if (!mQxApplication || !mAppParams || !mAppParams->getMCompassParams() ||
        !mAppParams->getMCompassParams()->getMEnabled())
        return;
    updateCameraHeading(signal.getMDirection());
}

// Turns the camera around the ground point it looks at, not on the spot: going from heading 0 to
// 90 swings it around that point.
void ZQRCameraManager::updateCameraHeading(double heading)
{
    QxEngine::QxICamera* camera = getCamera();
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    if (!camera || !positionUtils || !positionUtils->getMQxPositionToolbox())
        return;
    const QxEngine::QxIViewPoint current = camera->getViewpoint();
    const QxEngine::QxPosition focus = positionUtils->focusPositionFromViewPoint(current);
    QxEngine::QxIViewPoint turned;
    // The focus is the only point to frame, with no padding and the pitch unchanged. This overload
    // takes no altitude bounds, so the range left by explore requests plays no part.
    camera->computeViewpoint({focus}, 0, 0, 0, 0, current.mPitch, heading, turned);
    camera->setViewpoint(turned);
}
