#pragma once

#include "foundation/QxReferenced.h"

namespace Qx3DModule {

// The public handle of an object that the 3D module places on the map (points, lines). Its operations
// and its place under the public spatial handle come with the 3D module; until then it is the counted
// public object that geometry events refer to.
class QxIGeometry : public QxEngine::QxReferenced
{
};

} // namespace Qx3DModule
