#pragma once
#include "sdk/framework/ZQRSignal.h"

// Asks for drawing to be switched on (the map view entered a window) or off (it left its window).
class ZQRSurfaceRenderRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRSurfaceRenderRequestSignal";

    explicit ZQRSurfaceRenderRequestSignal(bool renderEnabled)
        : ZQRSignal(mscClassName), mEnableRenderer(renderEnabled)
    {}

    bool getEnableRenderer() const { return mEnableRenderer; }

private:
    bool mEnableRenderer;
};
