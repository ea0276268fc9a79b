/*
 * Makes a keyframe class that owns a float Bezier as its value.
 */
#pragma once

#include "keyframes/QxCubicBezierKeyframe.h"
#include "keyframes/QxFloatCubicBezier.h"

class QxFloatCubicBezierKeyframe : public QxCubicBezierKeyframe<QxFloatCubicBezier>
{
    QX_DECLARE_CLASS_TYPE(QxFloatCubicBezierKeyframe)
};
