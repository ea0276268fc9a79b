#pragma once
#include "sdk/framework/ZQRComponent.h"
#include "sdk/framework/ZQRViewInterface.h"

#include <memory>

class ZQRComponentRegistry;
class ZQREAGLView;
class ZQRMapLoadedSignal;
class ZQRSurfaceRenderRequestSignal;

namespace QxApplication {
class QxIApplication;
}

// Puts the engine view on screen when the choreographer asks, and suspends its drawing while the host
// application is inactive (will-resign-active suspends, did-become-active resumes) and while the map view is
// outside every window (a render request with drawing off suspends, with drawing on resumes). The two
// sources are not combined: whichever event comes last decides. Events before the map is loaded find no
// engine view and change nothing.
//
// The engine view is shared with the map loader; the scene view knows it from ZQRMapLoadedSignal on. On
// destruction it takes the engine view out of its superview and releases it. Main thread only.
class ZQRSceneView : public ZQRComponent, public ZQRViewInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRSceneView";

    // Calls load().
    ZQRSceneView(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRSceneView() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Observes the application's activity notifications.
    void load();

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleSurfaceRenderRequest(const ZQRSurfaceRenderRequestSignal& signal);
    void handleDidBecomeActive();
    void handleWillResign();

    // The engine view, added once: a second call while it is inside `mapView`'s tree does nothing. Before the
    // map is loaded there is nothing to add and the callback is not called.
    void addView(platform::View* mapView, const Constraints& constraints) override;
    void removeView(platform::View* mapView) override;
    // The engine view; null before the map is loaded.
    std::shared_ptr<platform::View> getView() const override;

    const std::shared_ptr<ZQREAGLView>& getMQxEAGLView() const { return mQxEAGLView; }
    void setMQxEAGLView(std::shared_ptr<ZQREAGLView> view) { mQxEAGLView = std::move(view); }
    QxApplication::QxIApplication* getMQxApplication() const { return mQxApplication; }
    void setMQxApplication(QxApplication::QxIApplication* application) { mQxApplication = application; }

private:
    void setRenderSuspended(bool suspended);

    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::shared_ptr<ZQREAGLView> mQxEAGLView;
};
