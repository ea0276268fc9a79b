#pragma once
#include "sdk/framework/ZQRSignal.h"

// The engine view's drawing surface has a new real size, in points. Posted by the engine view.
class ZQRSurfaceChangedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRSurfaceChangedSignal";

    ZQRSurfaceChangedSignal(double width, double height) : ZQRSignal(mscClassName), mWidth(width), mHeight(height)
    {}

    double getMWidth() const { return mWidth; }
    double getMHeight() const { return mHeight; }

private:
    double mWidth;
    double mHeight;
};
