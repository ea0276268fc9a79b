/*
 * Instantiates the cubic Bezier template for two-float values as a class type.
 */
#pragma once

#include "foundation/QxVector.h"
#include "keyframes/QxCubicBezier.h"

class QxVec2CubicBezier : public QxCubicBezier<QxVec2f>
{
    QX_DECLARE_CLASS_TYPE(QxVec2CubicBezier)
};
