#include "platform/views/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

double gMainScale = 1.0;

} // namespace

double Screen::getMainScale()
{
    return gMainScale;
}

void Screen::setMainScale(double scale)
{
    if (std::isfinite(scale) && scale > 0.0)
        gMainScale = scale;
}

unsigned Screen::getFontDPI()
{
    constexpr double cDotsPerPoint = 160.0;
    // A font rasterised at 0 DPI has no glyphs; a scale large enough to overflow the answer saturates.
    const double whole = std::max(1.0, std::trunc(gMainScale));
    const double largest = static_cast<double>(std::numeric_limits<unsigned>::max());
    return static_cast<unsigned>(std::min(largest, cDotsPerPoint * whole));
}

} // namespace platform
