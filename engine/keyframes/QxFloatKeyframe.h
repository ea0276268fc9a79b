#pragma once

#include "keyframes/QxTypedKeyframe.h"

// A keyframe whose value is one float.
class QxFloatKeyframe : public QxTypedKeyframe<float>
{
    QX_DECLARE_CLASS_TYPE(QxFloatKeyframe)
};
