#pragma once
#include "foundation/QxReferenced.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRContainerViewComponent.h"

#include <memory>
#include <vector>

class ZQRAppParams;
class ZQRComponentRegistry;
class ZQRMapRequestSignal;
class ZQRParametersLoadedSignal;
class ZQRResourceManager;
class ZQRRouteRequestSignal;
class ZQRRouteResult;
class ZQRRouteSetupViewFinishSignal;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;

namespace QxNavigationModule {
class QxINavigation;
}
namespace platform {
class Button;
class Label;
class View;
} // namespace platform

// The header bar of the route screen ("routeView"), hung by the choreographer under the top safe margin in
// the route state: a title, a close button that leaves the route for the map, and an options button that
// reopens the route set-up view on the route shown. It keeps the shown route (request, result, navigation)
// from the route signal to the next map request, so that a set-up view left without a new route brings the
// same route back, and one that made a new route shows that one.
//
// The "navigationParams" section decides whether the options button shows ("optionsButtonAvailable") and,
// when no navigation view is shown under it ("navigationViewAvailable" false), the header casts its own
// shadow. Its views come from the interface file "zqr_route_view"; the close and options buttons are named
// "zqr.route.close" and "zqr.route.options" for whoever touches them. Main thread only.
class ZQRRouteView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteView";
    static constexpr const char* mscInterfaceFile = "zqr_route_view";
    static constexpr const char* mscCloseImageName = "icon_close";
    static constexpr double mscHeaderHeight = 56.0;
    static constexpr double mscAlpha = 0.95;
    static constexpr float mscElevation = 2.0f;

    // Loads the interface file.
    ZQRRouteView(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRRouteView() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleRouteRequest(const ZQRRouteRequestSignal& signal);
    void handleRouteSetupViewFinish(const ZQRRouteSetupViewFinishSignal& signal);
    void handleMapRequest(const ZQRMapRequestSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);

    // The close button's action: back to the map.
    void closePlaceInfoView();
    // The options button's action: the route set-up view on the shown route, answering to this component.
    void openRouteSetupView();
    void loadTheme();

    const std::shared_ptr<platform::View>& getMNibContainerView() const { return mNibContainerView; }
    const std::shared_ptr<platform::Label>& getMTitle() const { return mTitle; }
    const std::shared_ptr<platform::Button>& getMCloseButton() const { return mCloseButton; }
    const std::shared_ptr<platform::Button>& getMOptionsButton() const { return mOptionsButton; }
    const std::shared_ptr<platform::View>& getMHeaderBorder() const { return mHeaderBorder; }
    const std::shared_ptr<ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    const std::shared_ptr<const ZQRRouteResult>& getMRouteResult() const { return mRouteResult; }
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& getMQxNavigation() const { return mQxNavigation; }

private:
    void load();

    std::shared_ptr<platform::View> mNibContainerView;
    std::shared_ptr<platform::Label> mTitle;
    std::shared_ptr<platform::Button> mCloseButton;
    std::shared_ptr<platform::Button> mOptionsButton;
    std::shared_ptr<platform::View> mHeaderBorder;
    std::shared_ptr<platform::View> mContainerView;
    std::shared_ptr<ZQRRouteRequest> mRouteRequest;
    std::shared_ptr<const ZQRRouteResult> mRouteResult;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
    // The kept destinations of the shown route travel back with it.
    std::vector<ZQRRouteRequest::Stop> mKeptDestinations;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    std::shared_ptr<ZQRAppParams> mAppParams;
    // The buttons' actions reach the component through this while it lives.
    std::shared_ptr<ZQRRouteView*> mSelf;
};
