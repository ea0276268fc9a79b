/*
 * Instantiates the typed keyframe list for two-float keyframes under its own class type.
 */
#pragma once

#include "keyframes/QxTypedKeyframeContainer.h"
#include "keyframes/QxVec2Keyframe.h"

class QxVec2KeyframeContainer : public QxTypedKeyframeContainer<QxVec2KeyframeContainer, QxVec2Keyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec2KeyframeContainer)
};
