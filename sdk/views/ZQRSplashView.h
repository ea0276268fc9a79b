#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

#include <memory>
#include <string>

class ZQRComponentRegistry;
class ZQRStateSignal;

namespace platform {
class ActivityIndicatorView;
class Label;
} // namespace platform

// The screen over the map while a bundle is chosen and the map loads
// ("splashView"): an activity indicator that spins while the screen is shown,
// and a status line that names what the state machine is doing, in the user's
// language (the "SplashView.*" texts of the SDK's strings table "Quistrel").
// Its interface ("zqr_splash_view") is built in code: the container, the
// indicator in its centre and the status line below it. The choreographer
// places the container over the whole map view. Main thread only.
class ZQRSplashView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRSplashView";

    // Calls load().
    ZQRSplashView(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRSplashView() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Builds the interface, laid out by constraints.
    void load();

    // The status line follows every state: updating the bundle, loading the map,
    // loading the parameters, selecting the dataset; no text in any other state
    // (place data loading included).
    void handleState(const ZQRStateSignal& signal);

    // The key of the status text of a state; empty for a state without one.
    static std::string statusKeyForState(int64_t state);

    const std::shared_ptr<platform::Label>& getMStatusLabel() const { return mStatusLabel; }
    const std::shared_ptr<platform::ActivityIndicatorView>& getMActivityIndicatory() const
    {
        return mActivityIndicatory;
    }

protected:
    void didAddView(platform::View& mapView) override;
    void willRemoveView() override;

private:
    std::shared_ptr<platform::Label> mStatusLabel;
    std::shared_ptr<platform::ActivityIndicatorView> mActivityIndicatory;
};
