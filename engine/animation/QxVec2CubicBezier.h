/*
 * Fixes the QxCubicBezier template to two floats under its own class type.
 */
#pragma once

#include "animation/QxCubicBezier.h"
#include "foundation/QxVector.h"

class QxVec2CubicBezier : public QxCubicBezier<QxVec2f>
{
    QX_DECLARE_CLASS_TYPE(QxVec2CubicBezier)
};
