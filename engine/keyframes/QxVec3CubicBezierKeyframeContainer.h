/*
 * Instantiates the typed keyframe list for three-float cubic Bezier keyframes under its own class
 * type.
 */
#pragma once

#include "keyframes/QxTypedKeyframeContainer.h"
#include "keyframes/QxVec3CubicBezierKeyframe.h"

class QxVec3CubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxVec3CubicBezierKeyframeContainer, QxVec3CubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec3CubicBezierKeyframeContainer)
};
