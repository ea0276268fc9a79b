#pragma once

#include "foundation/QxVector.h"

class QxSpatial;

// What a tap hit: the nearest triangle along the view ray among the drawables of the last frame. The map side
// calls it QxEngine::QxPickHit.
struct QxPickResult
{
    // Not counted: valid during the pick notification, while the render bins hold the node.
    QxSpatial* mNode = nullptr;
    // Position of the hit render batch in the visual's model; added to the first element index of the
    // node's spatial-reference context it names the picked element.
    int mGeometryIndex = -1;
    // The hit triangle's number in that batch's geometry.
    int mPrimitiveIndex = -1;
    // World coordinates.
    QxVec3f mPoint;
};

namespace QxEngine {
using QxPickHit = ::QxPickResult;
}
