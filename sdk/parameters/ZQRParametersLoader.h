#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRAppParams;
class ZQRBundleManifest;
class ZQRBundleReadySignal;
class ZQRComponentRegistry;
class ZQRStateSignal;
class ZQRVenueLayout;

// Reads the ready bundle's parameters and venue layout (ZQRParametersFiles) when the state machine enters
// loadParameters (state 2), keeps both, and announces them with ZQRParametersLoadedSignal. A bundle without
// qx_venue_layout.json (or no ready bundle at all) ends in ZQRErrorSignal "Error loading either
// qx_venue_layout.json or qx_localized.json"; a broken parameters file only gives the defaults. Each entry
// into state 2 reads anew; objects of an earlier read live on while others hold them. Signals are posted
// asynchronously with the map view as sender. Main thread.
class ZQRParametersLoader : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRParametersLoader";
    static constexpr const char* mscVenueLayoutError =
        "Error loading either qx_venue_layout.json or qx_localized.json";
    static constexpr const char* mscParametersError = "Error loading the qx_app_params.json";

    ZQRParametersLoader(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleBundleReady(const ZQRBundleReadySignal& signal);
    void handleState(const ZQRStateSignal& signal);
    void loadParameters();

    const std::shared_ptr<ZQRBundleManifest>& getMBundleManifest() const { return mBundleManifest; }
    void setMBundleManifest(std::shared_ptr<ZQRBundleManifest> manifest) { mBundleManifest = std::move(manifest); }
    const std::shared_ptr<ZQRAppParams>& getMAppParams() const { return mAppParams; }
    void setMAppParams(std::shared_ptr<ZQRAppParams> appParams) { mAppParams = std::move(appParams); }
    const std::shared_ptr<ZQRVenueLayout>& getMVenueLayout() const { return mVenueLayout; }
    void setMVenueLayout(std::shared_ptr<ZQRVenueLayout> venueLayout) { mVenueLayout = std::move(venueLayout); }

private:
    bool loadVenueLayout(const ZQRBundleManifest& manifest);
    bool loadApplicationParameters(const ZQRBundleManifest& manifest);
    void postError(const char* message);

    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    std::shared_ptr<ZQRAppParams> mAppParams;
    std::shared_ptr<ZQRVenueLayout> mVenueLayout;
};
