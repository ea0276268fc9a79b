#pragma once

#include "foundation/QxVector.h"
#include "keyframes/QxTypedKeyframe.h"

// A keyframe whose value is two floats.
class QxVec2Keyframe : public QxTypedKeyframe<QxVec2f>
{
    QX_DECLARE_CLASS_TYPE(QxVec2Keyframe)
};
