#pragma once

#include "foundation/QxQuaternion.h"
#include "keyframes/QxTypedKeyframe.h"

// A keyframe whose value is a quaternion (x, y, z, w).
class QxQuatKeyframe : public QxTypedKeyframe<QxQuatf>
{
    QX_DECLARE_CLASS_TYPE(QxQuatKeyframe)
};
