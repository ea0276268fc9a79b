/*
 * Instantiates the typed keyframe list for quaternion keyframes under a class type of its own.
 */
#pragma once

#include "keyframes/QxQuatKeyframe.h"
#include "keyframes/QxTypedKeyframeContainer.h"

class QxQuatKeyframeContainer : public QxTypedKeyframeContainer<QxQuatKeyframeContainer, QxQuatKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxQuatKeyframeContainer)
};
