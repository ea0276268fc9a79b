/*
 * Instantiates the cubic Bezier template for three-float values as a class type.
 */
#pragma once

#include "foundation/QxVector.h"
#include "keyframes/QxCubicBezier.h"

class QxVec3CubicBezier : public QxCubicBezier<QxVec3f>
{
    QX_DECLARE_CLASS_TYPE(QxVec3CubicBezier)
};
