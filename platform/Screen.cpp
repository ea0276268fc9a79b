/*
 * Holds the process-wide scale in a plain variable without a lock, so calls belong on one thread.
 */
#include "platform/Screen.h"

#include <cmath>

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

} // namespace platform
