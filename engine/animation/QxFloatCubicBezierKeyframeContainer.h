/*
 * A keyframe container for float cubic Bezier keyframes, which hands its own class to the template
 * base.
 */
#pragma once

#include "animation/QxFloatCubicBezierKeyframe.h"
#include "animation/QxTypedKeyframeContainer.h"

class QxFloatCubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxFloatCubicBezierKeyframeContainer, QxFloatCubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxFloatCubicBezierKeyframeContainer)
};
