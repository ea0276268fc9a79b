/*
 * Registers the container of QxVec2CubicBezierKeyframe objects; its inherited clone() copies each
 * keyframe, not just the reference.
 */
#pragma once

#include "camera/QxTypedKeyframeContainer.h"
#include "camera/QxVec2CubicBezierKeyframe.h"

class QxVec2CubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxVec2CubicBezierKeyframeContainer, QxVec2CubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec2CubicBezierKeyframeContainer)
};
