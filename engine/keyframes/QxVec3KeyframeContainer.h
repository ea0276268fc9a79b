/*
 * Instantiates the typed keyframe list for three-float keyframes under its own class type.
 */
#pragma once

#include "keyframes/QxTypedKeyframeContainer.h"
#include "keyframes/QxVec3Keyframe.h"

class QxVec3KeyframeContainer : public QxTypedKeyframeContainer<QxVec3KeyframeContainer, QxVec3Keyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec3KeyframeContainer)
};
