#pragma once
#include "sdk/framework/ZQRSignal.h"

// The navigation display is to be taken down: posted by the navigation controller; the overlay removes its
// drawing and answers with ZQRNavigationOverlayDestroyedSignal.
class ZQRNavigationDestroyRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationDestroyRequestSignal";

    ZQRNavigationDestroyRequestSignal() : ZQRSignal(mscClassName) {}
};
