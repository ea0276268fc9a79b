#pragma once
#include "framework/ZQRComputeRouteInterface.h"
#include "sdk/framework/ZQRComponent.h"

class ZQRComponentRegistry;
class ZQRComputeRouteFinishSignal;
class ZQRRouteComputer;

// Serves the map view's compute-route interface ("computeRouteAPIBridge"): a call becomes a
// ZQRComputeRouteRequestSignal under the bridge's mID for the route computer; the answer addressed to that
// mID goes to the host's callback with the host's own request. A route the callback accepts (true from
// mComputeRouteDidFinish) is posted as ZQRRouteRequestSignal, with the kept destinations the instructions'
// destination indexes count in, and so displayed; without that slot nothing is displayed, and without
// mComputeRouteDidFail a failure is silent.
//
// The lists and exclusions go to "routeComputer" directly: empty lists and no effect without it. Holds no
// state between calls; main thread only, and never calls back within computeRoute.
class ZQRComputeRouteAPIBridge : public ZQRComponent, public ZQRComputeRouteInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRComputeRouteAPIBridge";
    static constexpr std::string_view mscRouteComputerID = "routeComputer";

    // Calls load().
    ZQRComputeRouteAPIBridge(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    void computeRoute(std::shared_ptr<const ZQRRouteRequest> request,
                      std::shared_ptr<ZQRComputeRouteCallback> callback) override;
    std::vector<std::string> getModalities() override;
    std::vector<std::string> getAttributes() override;
    void setExcludedModalities(const std::vector<std::string>& modalities) override;
    void setExcludedAttributes(const std::vector<std::string>& attributes) override;

    void handleComputeRouteFinish(const ZQRComputeRouteFinishSignal& signal);

private:
    std::shared_ptr<ZQRRouteComputer> routeComputer() const;
};
