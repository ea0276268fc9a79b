#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRPlace;

// A place that had place data was given new data: the replacing place. Posted by the place data source,
// asynchronously.
class ZQRPlaceDataUpdatedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceDataUpdatedSignal";

    explicit ZQRPlaceDataUpdatedSignal(std::shared_ptr<ZQRPlace> place)
        : ZQRSignal(mscClassName), mPlace(std::move(place))
    {}

    const std::shared_ptr<ZQRPlace>& getMPlace() const { return mPlace; }
    void setMPlace(std::shared_ptr<ZQRPlace> place) { mPlace = std::move(place); }

private:
    std::shared_ptr<ZQRPlace> mPlace;
};
