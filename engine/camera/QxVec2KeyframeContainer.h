/*
 * Registers the container of QxVec2Keyframe objects, with list and cloning inherited from the
 * template.
 */
#pragma once

#include "camera/QxVec2Keyframe.h"
#include "camera/QxTypedKeyframeContainer.h"

class QxVec2KeyframeContainer : public QxTypedKeyframeContainer<QxVec2KeyframeContainer, QxVec2Keyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec2KeyframeContainer)
};
