#pragma once
#include "sdk/framework/ZQRSignal.h"

// Colours are to be read again: the theme was loaded, or the system's light or dark appearance changed.
class ZQRThemeUpdatedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRThemeUpdatedSignal";

    ZQRThemeUpdatedSignal() : ZQRSignal(mscClassName) {}
};
