/*
 * Instantiates the cubic Bezier keyframe template for float curves as a declared class type.
 */
#pragma once

#include "camera/QxCubicBezierKeyframe.h"
#include "camera/QxFloatCubicBezier.h"

class QxFloatCubicBezierKeyframe : public QxCubicBezierKeyframe<QxFloatCubicBezier>
{
    QX_DECLARE_CLASS_TYPE(QxFloatCubicBezierKeyframe)
};
