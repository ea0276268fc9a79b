#pragma once
#include "sdk/framework/ZQRSignal.h"

// The navigation display is complete: the instruction texts and the map drawing are built. Posted by the
// navigation controller; the overlay and the navigation view show themselves on it.
class ZQRNavigationDisplayReadySignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationDisplayReadySignal";

    ZQRNavigationDisplayReadySignal() : ZQRSignal(mscClassName) {}
};
