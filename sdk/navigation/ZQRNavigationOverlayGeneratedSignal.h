#pragma once
#include "sdk/framework/ZQRSignal.h"

// The navigation overlay has built every decorator of the displayed navigation (nothing is on the map
// before the ready signal): one of the answers the navigation controller waits for.
class ZQRNavigationOverlayGeneratedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationOverlayGeneratedSignal";

    ZQRNavigationOverlayGeneratedSignal() : ZQRSignal(mscClassName) {}
};
