/*
 * A keyframe container for plain float keyframes, which hands its own class to the template base.
 */
#pragma once

#include "animation/QxFloatKeyframe.h"
#include "animation/QxTypedKeyframeContainer.h"

class QxFloatKeyframeContainer : public QxTypedKeyframeContainer<QxFloatKeyframeContainer, QxFloatKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxFloatKeyframeContainer)
};
