/*
 * Supplies the light and dark pairs behind the named system colours. Each function builds its pair
 * from 0 to 255 components, light first, and leaves the choice between the two to resolvedColor().
 */
#include "platform/views/AdaptiveColor.h"

namespace platform {

namespace {

// A colour from 0 to 255 components.
constexpr Color bytes(int red, int green, int blue)
{
    // Dividing by 255.0 keeps the fraction: 20 becomes about 0.078, where integer division would
    // give 0.
    return Color{red / 255.0, green / 255.0, blue / 255.0, 1.0};
}

} // namespace

AdaptiveColor AdaptiveColor::systemBackgroundColor()
{
    return {bytes(255, 255, 255), bytes(20, 22, 25)};
}

AdaptiveColor AdaptiveColor::secondarySystemBackgroundColor()
{
    return {bytes(239, 241, 244), bytes(36, 39, 44)};
}

AdaptiveColor AdaptiveColor::labelColor()
{
    return {bytes(22, 24, 27), bytes(243, 244, 246)};
}

AdaptiveColor AdaptiveColor::secondaryLabelColor()
{
    return {bytes(104, 110, 118), bytes(166, 172, 180)};
}

AdaptiveColor AdaptiveColor::systemGrayColor()
{
    return {bytes(137, 143, 150), bytes(140, 146, 154)};
}

AdaptiveColor AdaptiveColor::systemGray3Color()
{
    return {bytes(196, 200, 205), bytes(74, 79, 86)};
}

AdaptiveColor AdaptiveColor::systemTealColor()
{
    return {bytes(38, 176, 196), bytes(72, 200, 218)};
}

} // namespace platform
