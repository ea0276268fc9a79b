/*
 * Instantiates the cubic Bezier keyframe template for four-float curves as a class type.
 */
#pragma once

#include "keyframes/QxCubicBezierKeyframe.h"
#include "keyframes/QxVec4CubicBezier.h"

class QxVec4CubicBezierKeyframe : public QxCubicBezierKeyframe<QxVec4CubicBezier>
{
    QX_DECLARE_CLASS_TYPE(QxVec4CubicBezierKeyframe)
};
