#pragma once

#include "foundation/QxMatrix.h"
#include "foundation/QxVector.h"

// The rotation about z that turns +y onto the planar direction (dx, dy); the direction is used as given,
// so pass a unit vector for a pure rotation. No translation.
QxMatrix<4, 4, float> qxMakeHeadingMatrix(const float direction[2]);

// The line where two planes (a, b, c, d), a*x + b*y + c*z + d = 0, meet: a point of it (with 0 for the
// coordinate along which the line runs most) and its unit direction (normal A x normal B). False, with both
// outputs zero, for parallel planes (|normal A x normal B| < 1e-6).
bool qxIntersectPlanes(const float planeA[4], const float planeB[4], QxVector<3, float>& point,
                       QxVector<3, float>& direction);
