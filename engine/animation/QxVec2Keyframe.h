#pragma once

#include "animation/QxTypedKeyframe.h"
#include "foundation/QxVector.h"

// A keyframe whose value is two floats.
class QxVec2Keyframe : public QxTypedKeyframe<QxVec2f>
{
    QX_DECLARE_CLASS_TYPE(QxVec2Keyframe)
};
