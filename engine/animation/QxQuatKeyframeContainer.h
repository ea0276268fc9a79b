/*
 * A keyframe container for quaternion keyframes, which hands its own class to the template base.
 */
#pragma once

#include "animation/QxQuatKeyframe.h"
#include "animation/QxTypedKeyframeContainer.h"

class QxQuatKeyframeContainer : public QxTypedKeyframeContainer<QxQuatKeyframeContainer, QxQuatKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxQuatKeyframeContainer)
};
