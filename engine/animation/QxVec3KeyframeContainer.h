/*
 * Holds plain three-float keyframes, passing itself to the container template as first argument.
 */
#pragma once

#include "animation/QxTypedKeyframeContainer.h"
#include "animation/QxVec3Keyframe.h"

class QxVec3KeyframeContainer : public QxTypedKeyframeContainer<QxVec3KeyframeContainer, QxVec3Keyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec3KeyframeContainer)
};
