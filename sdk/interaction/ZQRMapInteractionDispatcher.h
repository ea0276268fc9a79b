#pragma once
#include "framework/ZQRPosition.h"
#include "platform/gestures/GestureRecognizer.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <optional>

class ZQRComponentRegistry;
class ZQREAGLView;
class ZQRExploreSignal;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDataLoadedSignal;
class ZQRPoiDao;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRSceneContext;
class ZQRTouchGestureRecognizer;
class ZQRVenueLayout;

// Turns the fingers on the engine view into the map's tap and drag signals (ZQRMapTapGestureSignal,
// ZQRMapDragGestureSignal), both enqueued for coalesced posting at idle time with the map view as sender:
// of the taps, or the drags, that pile up before the main loop idles only the last is delivered.
//
// A touch that goes down on the engine view gives one tap, carrying the public position under the finger:
// on the explored floor when the finger is inside the explored building's outline, else in the global
// layer's scene (or in no scene, for a venue without one); none when nothing is hit, before the position
// utilities have arrived, or when the engine view has no size. Every move of that touch gives a drag
// without a position. Touches on anything else (a control over the map) give nothing.
//
// The recogniser does not cancel touches in its view: the engine view still sees every touch for its own
// camera gestures. It is attached on ZQRMapLoadedSignal and detached at destruction. The engine view, the
// venue layout and the POI access are held weakly; the scene of the last explore and the position utilities
// are kept. Main thread only.
class ZQRMapInteractionDispatcher : public ZQRComponent, public platform::GestureRecognizerDelegate
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapInteractionDispatcher";

    // Makes the recogniser with this dispatcher as its target and delegate.
    ZQRMapInteractionDispatcher(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRMapInteractionDispatcher() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Keeps the engine view and attaches the recogniser to it.
    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handleExplore(const ZQRExploreSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);

    // The delegate's test: only touches on an engine view, whose position it notes for the tap.
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                             const platform::Touch& touch) override;
    // The recogniser's action: began gives a tap, changed a drag, any other state nothing.
    void gestureHandler(platform::GestureRecognizer& recognizer);
    void notifyMapInteractionOnView();
    void notifyMapTapGesture();
    void notifyMapDragGesture();
    // Whether the touch hit an engine view (ZQREAGLView or a subclass).
    bool isGestureOnMap(const platform::Touch& touch) const;
    // The public position under the point of the engine view given as fractions of its width and height
    // (y down); none when the pick hits nothing or the venue layout is gone.
    std::optional<ZQRPosition> getTouchGeographicPositionFromTapWithX(double x, double y) const;

    const std::shared_ptr<ZQRTouchGestureRecognizer>& getMGestureRecognizer() const { return mGestureRecognizer; }
    std::shared_ptr<ZQREAGLView> getMQxEAGLView() const { return mQxEAGLView.lock(); }
    const std::optional<ZQRPosition>& getMTouchGeographicPosition() const { return mTouchGeographicPosition; }

private:
    std::shared_ptr<ZQRTouchGestureRecognizer> mGestureRecognizer;
    std::weak_ptr<ZQREAGLView> mQxEAGLView;
    std::shared_ptr<const ZQRSceneContext> mScene;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    std::optional<ZQRPosition> mTouchGeographicPosition;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
};
