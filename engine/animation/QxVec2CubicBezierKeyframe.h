/*
 * Makes a keyframe of the two-float Bezier curve through the shared keyframe template.
 */
#pragma once

#include "animation/QxCubicBezierKeyframe.h"
#include "animation/QxVec2CubicBezier.h"

class QxVec2CubicBezierKeyframe : public QxCubicBezierKeyframe<QxVec2CubicBezier>
{
    QX_DECLARE_CLASS_TYPE(QxVec2CubicBezierKeyframe)
};
