#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRLocation;

// A location the host fed and the acceptance chain passed, posted by the location bridge (asynchronously, the
// map view as sender); empty when the host says there is no valid location any more.
class ZQRLocationDataSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationDataSignal";

    explicit ZQRLocationDataSignal(std::shared_ptr<const ZQRLocation> location)
        : ZQRSignal(mscClassName), mLocation(std::move(location))
    {}

    // Null: no valid location.
    const std::shared_ptr<const ZQRLocation>& getMLocation() const { return mLocation; }

    // The same signal, or both locations equal (ZQRLocation::isEqualToLocation).
    bool isEqualToSignal(const ZQRLocationDataSignal& other) const;

private:
    std::shared_ptr<const ZQRLocation> mLocation;
};
