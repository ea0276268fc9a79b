#pragma once

#include "foundation/QxVector.h"
#include "keyframes/QxTypedKeyframe.h"

// A keyframe whose value is four floats (a colour in the animation system).
class QxVec4Keyframe : public QxTypedKeyframe<QxVec4f>
{
    QX_DECLARE_CLASS_TYPE(QxVec4Keyframe)
};
