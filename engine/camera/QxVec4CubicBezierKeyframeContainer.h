/*
 * Registers the container of QxVec4CubicBezierKeyframe objects; a clone keeps their order and any
 * empty references among them.
 */
#pragma once

#include "camera/QxTypedKeyframeContainer.h"
#include "camera/QxVec4CubicBezierKeyframe.h"

class QxVec4CubicBezierKeyframeContainer
    : public QxTypedKeyframeContainer<QxVec4CubicBezierKeyframeContainer, QxVec4CubicBezierKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec4CubicBezierKeyframeContainer)
};
