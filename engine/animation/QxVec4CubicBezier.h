/*
 * Fixes the QxCubicBezier template to four floats under its own class type.
 */
#pragma once

#include "animation/QxCubicBezier.h"
#include "foundation/QxVector.h"

class QxVec4CubicBezier : public QxCubicBezier<QxVec4f>
{
    QX_DECLARE_CLASS_TYPE(QxVec4CubicBezier)
};
