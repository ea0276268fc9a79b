#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRPlace;

// A place the host made at run time was removed, or replaced by a new one of the same identifier: the place
// as it was. Posted by the place data source, asynchronously.
class ZQRPlaceDataRemovedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceDataRemovedSignal";

    explicit ZQRPlaceDataRemovedSignal(std::shared_ptr<ZQRPlace> place)
        : ZQRSignal(mscClassName), mPlace(std::move(place))
    {}

    const std::shared_ptr<ZQRPlace>& getMPlace() const { return mPlace; }

private:
    std::shared_ptr<ZQRPlace> mPlace;
};
