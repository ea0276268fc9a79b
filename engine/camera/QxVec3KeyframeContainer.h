/*
 * Registers the container of QxVec3Keyframe objects, passing itself as the class clone() must
 * create.
 */
#pragma once

#include "camera/QxTypedKeyframeContainer.h"
#include "camera/QxVec3Keyframe.h"

class QxVec3KeyframeContainer : public QxTypedKeyframeContainer<QxVec3KeyframeContainer, QxVec3Keyframe>
{
    QX_DECLARE_CLASS_TYPE(QxVec3KeyframeContainer)
};
