/*
 * Makes a container class for float keyframes on top of the shared template.
 */
#pragma once

#include "keyframes/QxFloatKeyframe.h"
#include "keyframes/QxTypedKeyframeContainer.h"

class QxFloatKeyframeContainer : public QxTypedKeyframeContainer<QxFloatKeyframeContainer, QxFloatKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxFloatKeyframeContainer)
};
