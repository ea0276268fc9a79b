/*
 * Instantiates the typed container for float keyframes, passing itself as first argument.
 */
#pragma once

#include "camera/QxFloatKeyframe.h"
#include "camera/QxTypedKeyframeContainer.h"

class QxFloatKeyframeContainer : public QxTypedKeyframeContainer<QxFloatKeyframeContainer, QxFloatKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxFloatKeyframeContainer)
};
