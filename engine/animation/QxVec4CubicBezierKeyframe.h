/*
 * Makes a keyframe of the four-float Bezier curve through the shared keyframe template.
 */
#pragma once

#include "animation/QxCubicBezierKeyframe.h"
#include "animation/QxVec4CubicBezier.h"

class QxVec4CubicBezierKeyframe : public QxCubicBezierKeyframe<QxVec4CubicBezier>
{
    QX_DECLARE_CLASS_TYPE(QxVec4CubicBezierKeyframe)
};
