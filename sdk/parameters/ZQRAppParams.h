#pragma once
#include <nlohmann/json_fwd.hpp>

#include <memory>

class ZQRCameraDrivenExplorerParams;
class ZQRCompassParams;
class ZQRExploreParams;
class ZQRLocatePlaceParams;
class ZQRLocationParams;
class ZQRNavigationParams;
class ZQRRoutingParams;
class ZQRStatisticsParams;

// The application parameters of a map bundle (its qx_app_params.json), one section object per top-level key:
// "exploreParams", "compassParams", "locatePlaceParams", "routingParams", "navigationParams", "locationParams",
// "cameraDrivenExplorer", "statisticsParams". Each section is made from its key's value when that is an object and
// from an empty object otherwise, so every section exists and carries its defaults whatever the file holds.
// Sections are handed out shared, not copied (the statistics interface changes its section in place). Main thread.
class ZQRAppParams
{
public:
    // `data` is the whole parameters file; anything but an object gives every section its defaults.
    explicit ZQRAppParams(const nlohmann::json& data);

    const std::shared_ptr<ZQRExploreParams>& getMExploreParams() const { return mExploreParams; }
    void setMExploreParams(std::shared_ptr<ZQRExploreParams> section) { mExploreParams = std::move(section); }
    const std::shared_ptr<ZQRCompassParams>& getMCompassParams() const { return mCompassParams; }
    void setMCompassParams(std::shared_ptr<ZQRCompassParams> section) { mCompassParams = std::move(section); }
    const std::shared_ptr<ZQRLocatePlaceParams>& getMLocatePlaceParams() const { return mLocatePlaceParams; }
    void setMLocatePlaceParams(std::shared_ptr<ZQRLocatePlaceParams> section)
    {
        mLocatePlaceParams = std::move(section);
    }
    const std::shared_ptr<ZQRRoutingParams>& getMRoutingParams() const { return mRoutingParams; }
    void setMRoutingParams(std::shared_ptr<ZQRRoutingParams> section) { mRoutingParams = std::move(section); }
    const std::shared_ptr<ZQRNavigationParams>& getMNavigationParams() const { return mNavigationParams; }
    void setMNavigationParams(std::shared_ptr<ZQRNavigationParams> section)
    {
        mNavigationParams = std::move(section);
    }
    const std::shared_ptr<ZQRLocationParams>& getMLocationParams() const { return mLocationParams; }
    void setMLocationParams(std::shared_ptr<ZQRLocationParams> section) { mLocationParams = std::move(section); }
    const std::shared_ptr<ZQRCameraDrivenExplorerParams>& getMCameraDrivenExplorerParams() const
    {
        return mCameraDrivenExplorerParams;
    }
    void setMCameraDrivenExplorerParams(std::shared_ptr<ZQRCameraDrivenExplorerParams> section)
    {
        mCameraDrivenExplorerParams = std::move(section);
    }
    const std::shared_ptr<ZQRStatisticsParams>& getMStatisticsParams() const { return mStatisticsParams; }
    void setMStatisticsParams(std::shared_ptr<ZQRStatisticsParams> section)
    {
        mStatisticsParams = std::move(section);
    }

private:
    std::shared_ptr<ZQRExploreParams> mExploreParams;
    std::shared_ptr<ZQRCompassParams> mCompassParams;
    std::shared_ptr<ZQRLocatePlaceParams> mLocatePlaceParams;
    std::shared_ptr<ZQRRoutingParams> mRoutingParams;
    std::shared_ptr<ZQRNavigationParams> mNavigationParams;
    std::shared_ptr<ZQRLocationParams> mLocationParams;
    std::shared_ptr<ZQRCameraDrivenExplorerParams> mCameraDrivenExplorerParams;
    std::shared_ptr<ZQRStatisticsParams> mStatisticsParams;
};
