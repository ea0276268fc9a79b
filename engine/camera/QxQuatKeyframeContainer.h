/*
 * Gives the list of QxQuatKeyframe objects a registered class of its own, which clone() creates.
 */
#pragma once

#include "camera/QxQuatKeyframe.h"
#include "camera/QxTypedKeyframeContainer.h"

class QxQuatKeyframeContainer : public QxTypedKeyframeContainer<QxQuatKeyframeContainer, QxQuatKeyframe>
{
    QX_DECLARE_CLASS_TYPE(QxQuatKeyframeContainer)
};
