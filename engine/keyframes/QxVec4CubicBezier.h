/*
 * Instantiates the cubic Bezier template for four-float values as a class type.
 */
#pragma once

#include "foundation/QxVector.h"
#include "keyframes/QxCubicBezier.h"

class QxVec4CubicBezier : public QxCubicBezier<QxVec4f>
{
    QX_DECLARE_CLASS_TYPE(QxVec4CubicBezier)
};
