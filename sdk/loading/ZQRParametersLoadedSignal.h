#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRAppParams;
class ZQRVenueLayout;

// The map bundle's parameters and venue are read: posted by the parameters loader, heard by nearly every
// component. The venue layout is held weakly: the loader owns it, so it lives as long as the state machine.
class ZQRParametersLoadedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRParametersLoadedSignal";

    ZQRParametersLoadedSignal(std::shared_ptr<ZQRAppParams> appParams, std::weak_ptr<ZQRVenueLayout> venueLayout)
        : ZQRSignal(mscClassName), mAppParams(std::move(appParams)), mVenueLayout(std::move(venueLayout))
    {}

    const std::shared_ptr<ZQRAppParams>& getMAppParams() const { return mAppParams; }
    // Null once the loader is gone.
    std::shared_ptr<ZQRVenueLayout> getMVenueLayout() const { return mVenueLayout.lock(); }

private:
    std::shared_ptr<ZQRAppParams> mAppParams;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
};
