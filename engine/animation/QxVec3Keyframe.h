#pragma once

#include "animation/QxTypedKeyframe.h"
#include "foundation/QxVector.h"

// A keyframe whose value is three floats.
class QxVec3Keyframe : public QxTypedKeyframe<QxVec3f>
{
    QX_DECLARE_CLASS_TYPE(QxVec3Keyframe)
};
