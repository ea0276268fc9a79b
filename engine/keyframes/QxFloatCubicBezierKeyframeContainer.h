/*
 * Makes a container class for float Bezier keyframes, passing itself and its keyframe class to the
 * shared template.
 */
#pragma once

#include "keyframes/QxFloatCubicBezierKeyframe.h"
#include "keyframes/QxTypedKeyframeContainer.h"

class QxFloatCubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxFloatCubicBezierKeyframeContainer, QxFloatCubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxFloatCubicBezierKeyframeContainer)
};
