#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRPlace;

// A place got place data: a place of the map that had none was given some (setPlaceID with data), or the
// host added a place of its own. Posted by the place data source, asynchronously.
class ZQRPlaceDataAddedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceDataAddedSignal";

    explicit ZQRPlaceDataAddedSignal(std::shared_ptr<ZQRPlace> place)
        : ZQRSignal(mscClassName), mPlace(std::move(place))
    {}

    const std::shared_ptr<ZQRPlace>& getMPlace() const { return mPlace; }

private:
    std::shared_ptr<ZQRPlace> mPlace;
};
