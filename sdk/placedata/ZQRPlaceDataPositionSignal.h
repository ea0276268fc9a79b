#pragma once
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRPlace;

// A place the host made at run time was moved: the place and where it stands now. Posted by the place data
// source, asynchronously.
class ZQRPlaceDataPositionSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceDataPositionSignal";

    ZQRPlaceDataPositionSignal(std::shared_ptr<ZQRPlace> place, ZQRPosition position)
        : ZQRSignal(mscClassName), mPlace(std::move(place)), mPosition(std::move(position))
    {}

    const std::shared_ptr<ZQRPlace>& getMPlace() const { return mPlace; }
    const ZQRPosition& getMPosition() const { return mPosition; }

private:
    std::shared_ptr<ZQRPlace> mPlace;
    ZQRPosition mPosition;
};
