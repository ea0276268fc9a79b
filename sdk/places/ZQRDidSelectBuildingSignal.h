#pragma once
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRSignal.h"

#include <string>

// A building of the venue was picked on the map: the building listener mediator offers it to the host and
// otherwise explores it.
class ZQRDidSelectBuildingSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRDidSelectBuildingSignal";

    ZQRDidSelectBuildingSignal(std::string buildingID, ZQRPosition position)
        : ZQRSignal(mscClassName), mBuildingID(std::move(buildingID)), mPosition(std::move(position))
    {}

    const std::string& getBuildingID() const { return mBuildingID; }
    // Where the building was picked.
    const ZQRPosition& getPosition() const { return mPosition; }

private:
    std::string mBuildingID;
    ZQRPosition mPosition;
};
