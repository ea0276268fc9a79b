#pragma once
#include "foundation/QxReferenced.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class QxIMapModule;
class ZQRComponentRegistry;
class ZQREAGLView;
class ZQREnginePlaceListener;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDataLoadedSignal;
class ZQRPoiDao;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRVenueLayout;

// Registers the engine's place listener (ZQREnginePlaceListener) with the map module once it knows all it
// needs: the map module (ZQRMapLoadedSignal), the venue layout (ZQRParametersLoadedSignal), the POI access
// (ZQRPlaceDataLoadedSignal) and the position utilities (ZQRPositionUtilsReadySignal), in whatever order
// they come. Once per dispatcher: the listener keeps what it was made with, and later signals reach only
// the dispatcher. It is not unregistered: the map module keeps it until the module goes, and it posts
// nothing once the POI access or the map view is gone.
//
// Keeps the position utilities; the venue layout, the POI access and the engine view (whose application
// owns the map module) weakly. Main thread only.
class ZQRPlaceSelectedDispatcher : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceSelectedDispatcher";

    ZQRPlaceSelectedDispatcher(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRPlaceSelectedDispatcher() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Each keeps its input, then tries to make the listener.
    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);

    // Null until made.
    ZQREnginePlaceListener* getMPlaceListener() const { return mPlaceListener.get(); }

private:
    // Makes and registers the listener when all four inputs are there (the weakly held ones still alive)
    // and there is none yet.
    void createPlaceListenerIfReady();

    QxEngine::QxRefPtr<ZQREnginePlaceListener> mPlaceListener;
    QxIMapModule* mQxMapModule = nullptr;
    // Whether mQxMapModule is still there: it belongs to this view's application. Null for a map module
    // given without a view.
    std::weak_ptr<ZQREAGLView> mQxEAGLView;
    bool mHasEngineView = false;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
};
