/*
 * Gives the cubic Bezier keyframe over QxVec3CubicBezier a registered class of its own.
 */
#pragma once

#include "camera/QxCubicBezierKeyframe.h"
#include "camera/QxVec3CubicBezier.h"

class QxVec3CubicBezierKeyframe : public QxCubicBezierKeyframe<QxVec3CubicBezier>
{
    QX_DECLARE_CLASS_TYPE(QxVec3CubicBezierKeyframe)
};
