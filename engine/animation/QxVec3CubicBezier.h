/*
 * Fixes the QxCubicBezier template to three floats under its own class type.
 */
#pragma once

#include "animation/QxCubicBezier.h"
#include "foundation/QxVector.h"

class QxVec3CubicBezier : public QxCubicBezier<QxVec3f>
{
    QX_DECLARE_CLASS_TYPE(QxVec3CubicBezier)
};
