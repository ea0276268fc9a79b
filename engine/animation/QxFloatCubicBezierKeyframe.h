/*
 * Joins the generic cubic Bezier keyframe to the float curve as a class of its own.
 */
#pragma once

#include "animation/QxCubicBezierKeyframe.h"
#include "animation/QxFloatCubicBezier.h"

class QxFloatCubicBezierKeyframe : public QxCubicBezierKeyframe<QxFloatCubicBezier>
{
    QX_DECLARE_CLASS_TYPE(QxFloatCubicBezierKeyframe)
};
