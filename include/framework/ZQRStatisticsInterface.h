#pragma once
#include <string>
#include <vector>

// What the SDK records as usage statistics, switched by the host through the map view. Main thread only.
class ZQRStatisticsInterface
{
public:
    virtual ~ZQRStatisticsInterface() = default;

    virtual void setStatisticsLog(bool enabled) = 0;
    virtual void setStatisticsLogCamera(bool enabled) = 0;
    virtual void setStatisticsLogLocation(bool enabled) = 0;
    virtual void setStatisticsLogInterest(bool enabled) = 0;
    virtual bool isStatisticsLog() = 0;
    virtual bool isStatisticsLogCamera() = 0;
    virtual bool isStatisticsLogLocation() = 0;
    virtual bool isStatisticsLogInterest() = 0;
    virtual void setStatisticsTrackedPlaceIDs(const std::vector<std::string>& placeIDs) = 0;
    virtual std::vector<std::string> getStatisticsTrackedPlaceIDs() = 0;
};
