/*
 * Instantiates the typed keyframe list for four-float keyframes under its own class type.
 */
#pragma once

#include "keyframes/QxTypedKeyframeContainer.h"
#include "keyframes/QxVec4Keyframe.h"

class QxVec4KeyframeContainer : public QxTypedKeyframeContainer<QxVec4KeyframeContainer, QxVec4Keyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec4KeyframeContainer)
};
