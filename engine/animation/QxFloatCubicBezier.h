/*
 * Makes the generic cubic Bezier curve usable with float values as a class with type information.
 */
#pragma once

#include "animation/QxCubicBezier.h"

class QxFloatCubicBezier : public QxCubicBezier<float>
{
    QX_DECLARE_CLASS_TYPE(QxFloatCubicBezier)
};
