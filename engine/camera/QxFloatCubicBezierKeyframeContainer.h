/*
 * Instantiates the typed container for float Bezier keyframes, passing itself as the template's
 * first argument.
 */
#pragma once

#include "camera/QxFloatCubicBezierKeyframe.h"
#include "camera/QxTypedKeyframeContainer.h"

class QxFloatCubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxFloatCubicBezierKeyframeContainer, QxFloatCubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxFloatCubicBezierKeyframeContainer)
};
