#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"

// One oriented frame of a line path: where it stands, how a ribbon's cross-section is turned there (the
// orientation's z axis runs along the path, its x axis across the ribbon), and the line's width and colour.
struct QxLinePathFrame
{
    static constexpr int mscAttributeCount = 5;

    QxVec3f mPosition;
    QxQuatf mOrientation;
    // Width, then red, green, blue and alpha.
    float mAttributes[mscAttributeCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Unit direction of the path through the frame; zero at the two ends of the path.
    QxVec3f mTangent;
    // Distance along the path; never decreases from one frame to the next.
    float mDistance = 0.0f;
};
