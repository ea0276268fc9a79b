#pragma once

#include "foundation/QxVector.h"
#include "keyframes/QxTypedKeyframe.h"

// A keyframe whose value is three floats.
class QxVec3Keyframe : public QxTypedKeyframe<QxVec3f>
{
    QX_DECLARE_CLASS_TYPE(QxVec3Keyframe)
};
