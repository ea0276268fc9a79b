/*
 * Instantiates the cubic Bezier keyframe template for three-float curves as a class type.
 */
#pragma once

#include "keyframes/QxCubicBezierKeyframe.h"
#include "keyframes/QxVec3CubicBezier.h"

class QxVec3CubicBezierKeyframe : public QxCubicBezierKeyframe<QxVec3CubicBezier>
{
    QX_DECLARE_CLASS_TYPE(QxVec3CubicBezierKeyframe)
};
