#pragma once
#include "camera/ZQRCameraTarget.h"
#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"
#include "framework/ZQRCameraInterface.h"
#include "scene/QxIViewPoint.h"
#include "sdk/camera/ZQRCameraMoveReason.h"
#include "sdk/framework/ZQRComponent.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ZQRAppParams;
class ZQRCameraConfig;
class ZQRCameraContext;
class ZQRCameraDistanceRange;
class ZQRCameraHeading;
class ZQRCameraPitch;
class ZQRCameraUpdate;
class ZQRCompassDataSignal;
class ZQRComponentRegistry;
class ZQREAGLView;
class ZQRExploreSignal;
class ZQRFrameDrawnSignal;
class ZQRManipulator;
class ZQRManipulatorReadySignal;
class ZQRMapDragGestureSignal;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDataLoadedSignal;
class ZQRPoiDao;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxAnimation;
class QxICamera;
} // namespace QxEngine

// The only component that moves the engine's camera. Each explore signal that asks for a camera move becomes
// a target viewpoint (framing the update's targets within its paddings, at its pitch and heading, inside its
// altitude range), set at once or reached by an engine animation; after every drawn frame the camera is
// reported back (ZQRCameraReadySignal once, then ZQRCameraContextUpdateSignal whenever the camera context
// changed). Serves the public camera interface for the map view ("cameraManager").
//
// Moves: idle (no reference update, "2D" manipulator current) and moving (the merged camera update of the move
// in progress is kept; during an animation the "animation" manipulator is current). While moving, a new
// update's current-heading, current-pitch and current-range kinds and an empty target list stand for the
// move in progress, not for where the camera happens to be halfway; the move's end clears the reference.
//
// The altitude range (metres) starts unset (NaN) and persists across moves: the current-range kind fills only
// what is unset from the manipulator component, the other kinds replace it.
//
// Threads: main thread, handlers and the engine's animation-finish callback alike. The latest camera context
// and focused position are read and written under a lock, each access whole.
class ZQRCameraManager : public ZQRComponent,
                         public ZQRCameraInterface,
                         public std::enable_shared_from_this<ZQRCameraManager>
{
public:
    static constexpr std::string_view mscClassName = "ZQRCameraManager";
    // Seconds of an animated move whose explore signal names no duration.
    static constexpr float mscDefaultAnimationDuration = 0.8f;
    static constexpr const char* mscAnimationManipulatorName = "animation";
    static constexpr const char* mscDragManipulatorName = "2D";

    // Calls load().
    ZQRCameraManager(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRCameraManager() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Move reason gesture, no altitude range, no context yet.
    void load();

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handleManipulatorReady(const ZQRManipulatorReadySignal& signal);
    // Ignored while the engine view is in no window.
    void handleExplore(const ZQRExploreSignal& signal);
    void handleFrameDrawn(const ZQRFrameDrawnSignal& signal);
    // Turns the camera to the heading, at once, when the parameters enable the compass.
    void handleCompassData(const ZQRCompassDataSignal& signal);
    void handleMapDragGesture(const ZQRMapDragGestureSignal& signal);

    // ZQRCameraInterface: null before the first drawn frame.
    std::shared_ptr<ZQRCameraContext> getCameraContext() override;
    int64_t getCameraMoveReason() override { return static_cast<int64_t>(mCameraMoveReason); }

    // The engine position the camera looked at in the latest frame that changed the context.
    QxEngine::QxPosition getLatestFocusedPosition() const;
    // Ends a move: the reference is cleared and the drag manipulator is current again.
    void onCameraDidFinishMoving();

    // The reference merged with the incoming update: the target's values, except that the target's current
    // kinds and an empty target list take the source's; paddings cut to whole numbers. Null only when both are.
    static std::shared_ptr<const ZQRCameraUpdate>
    mergeSourceCameraUpdate(const std::shared_ptr<const ZQRCameraUpdate>& source,
                            const std::shared_ptr<const ZQRCameraUpdate>& target);
    // A padding in screen points cut toward zero to a whole number; negative and NaN paddings give 0.
    static unsigned truncatePadding(double padding);
    // The manipulator's range [lo, hi] clamps each bound.
    void sanitizeCameraAltitudeRange();

    double getMCameraMinAltitude() const { return mCameraMinAltitude; }
    double getMCameraMaxAltitude() const { return mCameraMaxAltitude; }
    const std::shared_ptr<const ZQRCameraUpdate>& getMCameraUpdateReference() const
    {
        return mCameraUpdateReference;
    }
    const std::shared_ptr<const ZQRCameraConfig>& getMCameraConfig() const { return mCameraConfig; }
    const QxEngine::QxIViewPoint& getMInterViewPoint() const { return mInterViewPoint; }
    // The animation of the latest animated move; it stays after its end.
    const QxEngine::QxRefPtr<QxEngine::QxAnimation>& getMCameraAnimation() const { return mCameraAnimation; }

private:
    QxEngine::QxICamera* getCamera() const;
    std::shared_ptr<const ZQRCameraConfig> getCameraConfig();
    void updateCameraUpdateReference();
    std::vector<ZQRCameraTarget> resolveTargets(const std::vector<ZQRCameraTarget>& targets) const;
    std::optional<QxEngine::QxIViewPoint> getCameraViewPointFromCameraUpdateReference();
    double getPitch(const ZQRCameraPitch* pitch) const;
    double getHeading(const ZQRCameraHeading* heading) const;
    void updateCameraMinMaxAltitude(const ZQRCameraDistanceRange* range, double pitch);
    std::vector<QxEngine::QxPosition> getBoundingPositionsExtra(const std::vector<ZQRCameraTarget>& targets) const;
    void applyCameraConfig();
    void animateCameraToViewPoint(const QxEngine::QxIViewPoint& viewPoint, float duration);
    void updateCameraHeading(double heading);

    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::shared_ptr<ZQREAGLView> mQxEAGLView;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::shared_ptr<ZQRAppParams> mAppParams;
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    std::weak_ptr<ZQRManipulator> mManipulator;
    std::shared_ptr<const ZQRExploreSignal> mIncomingSceneViewContext;
    std::shared_ptr<const ZQRCameraUpdate> mCameraUpdateReference;
    std::shared_ptr<const ZQRCameraConfig> mCameraConfig;
    QxEngine::QxIViewPoint mInterViewPoint;
    double mCameraMinAltitude = NAN;
    double mCameraMaxAltitude = NAN;
    ZQRCameraMoveReason mCameraMoveReason = ZQRCameraMoveReason::eGesture;
    QxEngine::QxRefPtr<QxEngine::QxAnimation> mCameraAnimation;

    mutable std::mutex mLatestMutex;
    std::shared_ptr<const ZQRCameraContext> mLatestCameraContext;
    QxEngine::QxPosition mLatestFocusedPosition;
};
