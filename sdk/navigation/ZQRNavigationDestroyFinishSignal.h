#pragma once
#include "sdk/framework/ZQRSignal.h"

// The navigation display is gone: posted by the navigation controller once the overlay has removed its
// drawing. The controller then lets the navigation go and displays a route that waited.
class ZQRNavigationDestroyFinishSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationDestroyFinishSignal";

    ZQRNavigationDestroyFinishSignal() : ZQRSignal(mscClassName) {}
};
