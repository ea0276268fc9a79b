#pragma once

#include "camera/QxVec2CubicBezierKeyframe.h"
#include "camera/QxTypedKeyframeContainer.h"

class QxVec2CubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxVec2CubicBezierKeyframeContainer, QxVec2CubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec2CubicBezierKeyframeContainer)
};
