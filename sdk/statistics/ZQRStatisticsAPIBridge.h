#pragma once
#include "framework/ZQRStatisticsInterface.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRComponentRegistry;
class ZQRParametersLoadedSignal;
class ZQRStatisticsParams;

// Serves the map view's statistics switches ("statisticsAPIBridge"). It holds the parameters the statistics
// manager records by: the defaults (off; location and interest logging on, camera logging off, no tracked
// places) until the map's parameters arrive, then the map's "statisticsParams" section itself, unless the
// host has used a setter before. Each change after the parameters arrived, and their arrival, posts
// ZQRStatisticsParamsUpdatedSignal (asynchronously) with the held object, which setters change in place.
// Main thread only.
class ZQRStatisticsAPIBridge : public ZQRComponent, public ZQRStatisticsInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRStatisticsAPIBridge";

    ZQRStatisticsAPIBridge(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);

    void setStatisticsLog(bool enabled) override;
    void setStatisticsLogCamera(bool enabled) override;
    void setStatisticsLogLocation(bool enabled) override;
    void setStatisticsLogInterest(bool enabled) override;
    bool isStatisticsLog() override;
    bool isStatisticsLogCamera() override;
    bool isStatisticsLogLocation() override;
    bool isStatisticsLogInterest() override;
    void setStatisticsTrackedPlaceIDs(const std::vector<std::string>& placeIDs) override;
    std::vector<std::string> getStatisticsTrackedPlaceIDs() override;

    const std::shared_ptr<ZQRStatisticsParams>& getMStatisticsParams() const { return mStatisticsParams; }

private:
    void load();
    // After a setter: the host's choice now outweighs the map's section.
    void interfaceUsed();
    void sendStatisticsParamsUpdate();

    std::shared_ptr<ZQRStatisticsParams> mStatisticsParams;
    bool mIsReceivedParametersLoadedSignal = false;
    bool mIsStatisticsInterfaceUsed = false;
};
