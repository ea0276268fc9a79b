/*
 * Gives the cubic-Bezier value of floats a class type of its own.
 */
#pragma once

#include "keyframes/QxCubicBezier.h"

class QxFloatCubicBezier : public QxCubicBezier<float>
{
    QX_DECLARE_CLASS_TYPE(QxFloatCubicBezier)
};
