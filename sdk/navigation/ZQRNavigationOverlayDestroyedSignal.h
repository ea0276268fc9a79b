#pragma once
#include "sdk/framework/ZQRSignal.h"

// The navigation overlay has disposed of every decorator of the navigation it drew: the answer to
// ZQRNavigationDestroyRequestSignal.
class ZQRNavigationOverlayDestroyedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationOverlayDestroyedSignal";

    ZQRNavigationOverlayDestroyedSignal() : ZQRSignal(mscClassName) {}
};
